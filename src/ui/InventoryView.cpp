/*
 * Shows the weapons of the item database as a grid of slots, sorted by rarity, and keeps them up
 * to date. UpdateView builds the slots on its first call and redraws them on later ones, which
 * come from gained cards and from equipping. A pressed slot equips its item or says that it is
 * locked, then asks its view to redraw, because the highlight may have to leave another slot.
 * Nothing about ownership is stored here: UpdateData reads the save data and the player's weapon
 * afresh.
 */
#include "ui/InventoryView.h"

#include "combat/Weapon.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "items/ItemDatabase.h"
#include "items/ItemWeapon.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "ui/CanvasController.h"
#include "ui/UiTerms.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

CanvasController* Canvas()
{
    return GameController::instance ? GameController::instance->canvasController : nullptr;
}

} // namespace

// The rate is the time between shots, so 0.25 s shows as 4 shots a second, and a rate of zero or
// less shows 0 instead of dividing by it. Damage of 12.5 shows as 12 and 13.5 as 14.
std::string InventoryViewSlot::StatsText(const Item& item)
{
    const auto* weapon = dynamic_cast<const ItemWeapon*>(&item);
    if (!weapon)
        return {};
    // One hit before the Damage upgrade (its card shows that factor; whole, halves to even, as every shown
    // number), and shots a second.
    const double perSecond = weapon->rate > 0.0f ? 1.0 / weapon->rate : 0.0;
    return platform::Localization::Format(platform::Localization::Translate(terms::kInventoryStats),
                                          static_cast<int>(std::nearbyint(weapon->damage)),
                                          platform::Localization::Decimal(perSecond, 1));
}

void InventoryViewSlot::Initialize(const Item* item)
{
    _item = item;
    UpdateData();
}

void InventoryViewSlot::UpdateData()
{
    if (!_item)
        return;
    const ItemSaveData data = _item->GetItemSaveData();
    if (back)
        back->color = _item->RarityColor();
    if (rarityText)
        rarityText->SetText(RarityName(_item->ItemRarity()));
    if (titleText)
        titleText->SetText(_item->DisplayName());
    if (iconImage) {
        iconImage->sprite = _item->ItemIcon();
        // A black tint leaves only the outline of an item the player does not have yet.
        iconImage->color = data.IsAvailable ? platform::Vector4(1, 1, 1, 1) : platform::Vector4(0, 0, 0, 1);
    }
    const int cost = _item->ItemCost();
    // An item that costs no cards shows a full bar and no text, which also avoids dividing by
    // zero; 3 cards of 12 fill a quarter.
    if (progressFill)
        progressFill->SetFillAmount(cost == 0 ? 1.0f : static_cast<float>(data.CurrCards) / cost);
    if (progressText)
        progressText->SetText(cost == 0 ? std::string()
                                        : platform::Localization::Format(
                                              platform::Localization::Translate(terms::kInventoryProgress),
                                              data.CurrCards, cost));
    if (statsText)
        statsText->SetText(StatsText(*_item));
    // The weapon in hand wears the highlight and the EQUIPPED mark.
    PlayerController* player =
        GameController::instance ? GameController::instance->playerController : nullptr;
    // Compares the item objects themselves, so a slot lights up only if the weapon was made from
    // the very item it shows.
    _inHand = player && player->EquipedWeapon() &&
              static_cast<const Item*>(player->EquipedWeapon()->Item()) == _item;
    if (selectShine)
        selectShine->gameObject().SetActive(_inHand);
    if (equippedMark)
        equippedMark->SetActive(_inHand);
}

void InventoryViewSlot::ButtonSelect()
{
    if (!_item)
        return;
    if (_item->GetItemSaveData().IsAvailable) {
        // Equipping (and storing the choice) is the player's: PlayerController::EquipWeapon.
        _item->AddToPlayer();
        if (_view)
            _view->UpdateView(); // the highlight moves to the weapon now in hand
    } else if (CanvasController* canvas = Canvas()) {
        canvas->ShowMessage(platform::Localization::Translate(terms::kInventoryLocked), "");
    }
}

void InventoryView::Start()
{
    UpdateView();
    if (PlayerManager::instance) {
        PlayerManager::instance->OnGainedCards.Add(this, &InventoryView::GainedCards);
        _subscribed = true;
    }
}

void InventoryView::OnDestroy()
{
    // Removes the handler only if Start added it, and the manager may already be gone by now.
    if (_subscribed && PlayerManager::instance)
        PlayerManager::instance->OnGainedCards.Remove(this, &InventoryView::GainedCards);
    _subscribed = false;
}

void InventoryView::GainedCards(const std::vector<Card>&)
{
    UpdateView();
}

void InventoryView::UpdateView()
{
    // The flag lets the build run once, so the controller's database, slotTemplate and slotGrid
    // must be set before the first call.
    if (!_isInitialized) {
        _isInitialized = true;
        const ItemDatabase* database =
            GameController::instance ? GameController::instance->ItemDatabase : nullptr;
        if (database)
            _items.assign(database->Items().begin(), database->Items().end());
        // A stable sort keeps the database order among items of equal rarity.
        std::stable_sort(_items.begin(), _items.end(),
                         [](const Item* a, const Item* b) { return a->ItemRarity() < b->ItemRarity(); });
        for (const Item* item : _items) {
            if (item->ItemType() != ItemType::Weapon || !slotTemplate || !slotGrid)
                continue;
            InventoryViewSlot* slot = slotTemplate(*slotGrid);
            if (!slot)
                continue;
            slot->_view = this;
            slot->Initialize(item);
            _slots.push_back(slot);
        }
        // Initialize has just drawn each new slot, so the redraw below is not needed this time.
        return;
    }
    for (InventoryViewSlot* slot : _slots)
        slot->UpdateData();
}

void InventoryView::ButtonSetActive()
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("ClickButton");
    CanvasController* canvas = Canvas();
    if (!canvas)
        return;
    // Works as a toggle: from the inventory it goes back to the menu, from any other layout it
    // opens the inventory.
    canvas->ShowLayout(canvas->CurrentLayout() != LayoutType::Inventory ? LayoutType::Inventory
                                                                        : LayoutType::Menu);
}

} // namespace game
