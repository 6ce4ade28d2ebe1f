#pragma once
// The economy's screens and widgets, built in code: the currency counter, the experience bar, the upgrade
// panel, the chest widget, the inventory button (on the menu), the loot view (the BoxOpen screen) and the
// inventory (the Inventory screen). Each builder fills the parent it is given.

#include <array>
#include <vector>

namespace platform {
class Button;
class RectTransform;
class Transform;
struct Template;
} // namespace platform

namespace game {

class BoxView;
class ChestOpening;
class CurrencyCounter;
class ExperienceBar;
class InventoryView;
class LootView;
class NewWeaponBadge;
class UpgradePanel;

/// What the bot (and tests) steer the economy's UI by.
struct EconomyUiHandles {
    CurrencyCounter* currencyCounter = nullptr;
    ExperienceBar* experienceBar = nullptr;
    UpgradePanel* upgradePanel = nullptr;
    std::array<platform::Button*, 3> upgradeButtons{}; ///< by UpgradeType
    BoxView* boxView = nullptr;
    platform::Button* simpleBoxButton = nullptr;
    platform::Button* adBoxButton = nullptr;
    LootView* lootView = nullptr;
    platform::Button* lootTapButton = nullptr; ///< the whole BoxOpen screen
    ChestOpening* chestOpening = nullptr;      ///< draws the loot view's openings
    InventoryView* inventoryView = nullptr;
    platform::Button* inventoryButton = nullptr; ///< on the menu
    NewWeaponBadge* newWeaponBadge = nullptr;    ///< on the inventory button
    platform::Button* inventoryBackButton = nullptr;
};

/// The money counter: a coin and the number.
CurrencyCounter* BuildCurrencyCounter(platform::RectTransform* parent);
/// The experience bar with "Lvl {0}.", the two fill layers, the "+{0}xp" pop-ups and the next box's icon.
ExperienceBar* BuildExperienceBar(platform::RectTransform* parent, platform::RectTransform*& rewardIcon);
/// Three upgrade buttons (Health, Damage, Income) with level indicators and prices.
UpgradePanel* BuildUpgradePanel(platform::RectTransform* parent, std::array<platform::Button*, 3>& buttons);
/// The chest widget: a simple and an advertisement box button with count badges; `canvas` parents the
/// flying boxes.
BoxView* BuildChestWidget(platform::RectTransform* parent, platform::Transform* canvas,
                          platform::Button*& simpleButton, platform::Button*& adButton);
/// The loot view over the whole BoxOpen screen with the chest moment that draws it; `tapButton` is the
/// screen-wide tap.
LootView* BuildLootView(platform::RectTransform* screen, platform::Button*& tapButton,
                        ChestOpening*& opening);
/// The inventory's slot grid and its back button on the Inventory screen.
InventoryView* BuildInventoryView(platform::RectTransform* screen, platform::Button*& backButton);
/// The menu's inventory button with its NEW badge (wire the badge's opening and canvas).
platform::Button* BuildInventoryButton(platform::RectTransform* parent, InventoryView* view,
                                       NewWeaponBadge*& badge);

/// The pooled flying box image and the "+{0}xp" label.
const platform::Template& FlyingBoxTemplate();
const platform::Template& XpLabelTemplate();

} // namespace game
