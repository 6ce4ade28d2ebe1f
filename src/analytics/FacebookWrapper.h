#pragma once
// Starts the social network's SDK when the game starts and reports the app's activation to it; freezes the
// game while the SDK says the game is hidden. Kept across scene loads; each copy a scene load makes runs
// the start-up again (with the SDK already up it only reports the activation).

#include "platform/core/Component.h"

namespace game {

class FacebookWrapper final : public platform::Component {
public:
    /// The SDK has finished initialising: on success, reports the activation and "fb_mobile_activate_app".
    void InitCallback();
    /// The game is hidden (false: time scale 0) or shown again (true: time scale 1).
    void OnHideGame(bool isGameShown);

protected:
    void Awake() override;
};

} // namespace game
