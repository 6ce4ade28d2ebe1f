#pragma once
// The rewarded-ad scene (--scene rewarded): the game scene plus this component, which asks the game
// controller for a rewarded "OpenBox" ad as soon as the menu is up and an ad has loaded, the way the ad
// chest's button does, and prints the outcome. With --bot the bot watches it through the overlay.

#include "platform/core/Component.h"

namespace game {

class RewardedAdDemo final : public platform::Component {
public:
    int requests = 1; ///< rewarded ads to ask for in this run

    int Paid() const { return _paid; }
    int Failed() const { return _failed; }
    int Asked() const { return _asked; }

private:
    void Update() override;

    int _asked = 0;
    int _paid = 0;
    int _failed = 0;
    bool _pending = false;
};

} // namespace game
