#pragma once
// The menu's upgrade buttons: one per track, with a row of level indicators and the next level's price.
// A press buys the next level with money and tells the player through OnUpgradeEvent.

#include "economy/UpgradeType.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/InplaceFunction.h"
#include "platform/math/Math.h"

#include <vector>

namespace platform {
class Image;
class Text;
struct Sprite;
} // namespace platform

namespace game {

class UpgradeConfig;

struct UpgradePanelUI {
    UpgradeType type = UpgradeType::Health;
    std::vector<platform::Image*> indicators; ///< one per purchasable level, in order
    platform::Text* costText = nullptr;       ///< the next level's price, or "max. "
};

class UpgradePanel final : public platform::Component {
public:
    static platform::Event<UpgradeType> OnUpgradeEvent; ///< after every purchase, with the track bought

    std::vector<UpgradePanelUI> _upgradeButtons;
    const platform::Sprite* _upgradedIndicatorSprite = nullptr;
    platform::Vector4 upgradedIndicatorColor{1.0f}; ///< the bought indicator's tint
    /// Plays the purchase effect on the button bought (may be empty).
    platform::InplaceFunction<void(UpgradeType), 32> _fx;

    /// The button of track `typeId`: buys its next level when affordable and not at the maximum.
    void ButtonUpgrade(int typeId);

protected:
    void Start() override;

private:
    /// Spends, stores and announces one level of `type`: the one place an upgrade is bought.
    void BuyUpgrade(UpgradePanelUI& button, int level, int price);
    void ShowCost(UpgradePanelUI& button, int level) const;

    const UpgradeConfig* _upgradeConfig = nullptr;
};

} // namespace game
