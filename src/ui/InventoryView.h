#pragma once
// The inventory screen: a slot per weapon with its picture, name, rarity colour, damage and fire rate, and
// card progress; the weapon in hand is marked EQUIPPED. Unlocked weapons equip on tap; locked ones show a
// black silhouette and say so.

#include "items/Item.h"
#include "platform/core/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class GameObject;
class Image;
class Text;
class Transform;
} // namespace platform

namespace game {

class InventoryView;

class InventoryViewSlot final : public platform::Component {
public:
    platform::Image* selectShine = nullptr; ///< highlight of the weapon in hand
    platform::Image* back = nullptr;        ///< rarity colour
    platform::Text* rarityText = nullptr;   ///< the rarity's name, so it is never told by colour alone
    platform::Image* iconImage = nullptr;   ///< white when unlocked, black when locked
    platform::Text* titleText = nullptr;
    platform::Image* progressFill = nullptr;      ///< cards / cost
    platform::Text* progressText = nullptr;       ///< "{0}/{1}", empty for a free weapon
    platform::Text* statsText = nullptr;          ///< damage of one hit and shots a second
    platform::GameObject* equippedMark = nullptr; ///< "EQUIPPED", shown on the weapon in hand only

    void Initialize(const Item* item);
    void UpdateData();
    /// The slot's tap: equips an unlocked weapon, else "The weapon is not open yet".
    void ButtonSelect();
    /// "DMG {0} · {1}/s" for a weapon: one hit's damage (whole) and shots a second (one decimal at most).
    static std::string StatsText(const Item& item);
    const Item* GetItem() const { return _item; }
    /// Whether the slot shows its item as the weapon in hand (as of the last UpdateData).
    bool ShowsEquipped() const { return _inHand; }

private:
    friend class InventoryView;
    const Item* _item = nullptr;
    InventoryView* _view = nullptr;
    bool _inHand = false;
};

class InventoryView final : public platform::Component {
public:
    /// Builds one slot under the grid (the slot template).
    std::function<InventoryViewSlot*(platform::Transform& grid)> slotTemplate;
    platform::Transform* slotGrid = nullptr;

    /// The menu's inventory button: toggles between this screen and the menu.
    void ButtonSetActive();
    void UpdateView();
    const std::vector<InventoryViewSlot*>& Slots() const { return _slots; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void GainedCards(const std::vector<Card>& cards);

    std::vector<const Item*> _items;
    std::vector<InventoryViewSlot*> _slots;
    bool _isInitialized = false;
    bool _subscribed = false;
};

} // namespace game
