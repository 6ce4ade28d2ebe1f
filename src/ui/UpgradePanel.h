#pragma once
// The menu's upgrade buttons: one per track, with what the next level gives ("HP 100 → 125"), a row of
// level indicators and the next level's price. A card whose price is out of the balance's reach looks
// disabled (it still answers a press with "not enough money."). A press buys the next level with money and
// tells the player through the economy's OnUpgradeEvent.

#include "economy/UpgradeEvents.h"
#include "economy/UpgradeType.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/InplaceFunction.h"
#include "platform/math/Math.h"

#include <string>
#include <vector>

namespace platform {
class Image;
class Text;
struct Sprite;
} // namespace platform

namespace game {

class UpgradeConfig;
struct Upgrade;

struct UpgradePanelUI {
    UpgradeType type = UpgradeType::Health;
    std::vector<platform::Image*> indicators; ///< one per purchasable level, in order
    platform::Text* costText = nullptr;       ///< the next level's price, or "max. "
    platform::Text* effectText = nullptr;     ///< the effect now and at the next level, or the last's
    platform::Image* back = nullptr;          ///< the card: backColor, or the panel's disabled colour
    platform::Vector4 backColor{1.0f};
};

class UpgradePanel final : public platform::Component {
public:
    std::vector<UpgradePanelUI> _upgradeButtons;
    const platform::Sprite* _upgradedIndicatorSprite = nullptr;
    platform::Vector4 upgradedIndicatorColor{1.0f}; ///< the bought indicator's tint
    /// Plays the purchase effect on the button bought (may be empty).
    platform::InplaceFunction<void(UpgradeType), 32> _fx;
    platform::Vector4 unaffordableBackColor{0.42f, 0.45f, 0.5f, 1.0f}; ///< a card the balance cannot pay
    platform::Vector4 costColor{1.0f};                                 ///< the price text's colours
    platform::Vector4 unaffordableCostColor{1.0f, 0.6f, 0.55f, 1.0f};

    /// The button of track `typeId`: buys its next level when affordable and not at the maximum.
    void ButtonUpgrade(int typeId);
    /// What level `level` of `upgrade` gives and what the next gives: "HP 100 → 125", "×1.15 → ×1.3"; at
    /// the last level only its own ("HP 250", "×2.0").
    static std::string EffectText(const Upgrade& upgrade, int level);
    /// Whether the button of `type` shows as one the balance cannot pay (as of the last refresh).
    bool LooksUnaffordable(UpgradeType type) const;

protected:
    void Start() override;
    /// Follows the balance: re-dresses the cards when the money changed.
    void Update() override;

private:
    /// Spends, stores and announces one level of `type`: the one place an upgrade is bought.
    void BuyUpgrade(UpgradePanelUI& button, int level, int price);
    void ShowCost(UpgradePanelUI& button, int level) const;
    /// The effect text and the affordable or disabled look of every card for `money`.
    void Dress(int money);

    const UpgradeConfig* _upgradeConfig = nullptr;
    int _dressedMoney = -1;          ///< the balance the cards were last dressed for (-1: not yet)
    std::vector<bool> _unaffordable; ///< by button, as last dressed
};

} // namespace game
