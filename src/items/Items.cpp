#include "session/EventManager.h"

#include "items/IItemHost.h"
#include "items/ItemDatabase.h"
#include "items/ItemTerms.h"
#include "items/ItemWeapon.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cctype>

namespace game {

std::string_view RarityTerm(Rarity rarity)
{
    switch (rarity) {
    case Rarity::Common:
        return terms::kRarityCommon;
    case Rarity::Rare:
        return terms::kRarityRare;
    case Rarity::Mythical:
        return terms::kRarityMythical;
    case Rarity::Legendary:
        return terms::kRarityLegendary;
    }
    return terms::kRarityCommon;
}

std::string RarityName(Rarity rarity)
{
    return platform::Localization::Translate(RarityTerm(rarity));
}

std::string Item::NameTerm() const
{
    std::string term = "ITEM_";
    bool gap = false;
    for (char c : itemName) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            if (gap && term.size() > 5)
                term += '_';
            gap = false;
            term += static_cast<char>(std::toupper(u));
        } else {
            gap = true;
        }
    }
    return term;
}

std::string Item::DisplayName() const
{
    const std::string term = NameTerm();
    return platform::Localization::Has(term) ? platform::Localization::Translate(term) : itemName;
}

const platform::Sprite* Item::ItemIcon() const
{
    platform::UiSystem* ui = platform::UiSystem::Current();
    return ui && !itemIcon.empty() ? ui->GetSprite(itemIcon) : nullptr;
}

platform::Vector4 Item::RarityColor() const
{
    const IItemHost* host = IItemHost::Current();
    const ItemDatabase* database = host ? host->Items() : nullptr;
    if (!database)
        return platform::Vector4(1.0f);
    return database->RarityColor(itemRarity);
}

std::string ItemWeapon::SaveKey() const
{
    return std::string(KEY_SAVE_CARDS) + itemName;
}

ItemSaveData ItemWeapon::GetItemSaveData() const
{
    const std::string key = SaveKey();
    const int stored = platform::Saves::LoadInt(key, 0);
    const int cost = std::max(itemCost, 0);
    ItemSaveData data;
    data.CurrCards = std::clamp(stored, 0, cost);
    data.IsAvailable = data.CurrCards >= itemCost;
    // A negative count or one past the cost (an edited or damaged save) shows as a full or empty bar, never
    // as "12/10" or a negative draw; warned once per stored value, as this is read at every frame the
    // inventory or the bot looks.
    if (data.CurrCards != stored && _reportedCards != stored) {
        _reportedCards = stored;
        platform::Log::Warning("save: '{}' = {} lies outside 0..{} (the cards that unlock it); using {}", key,
                               stored, cost, data.CurrCards);
    }
    return data;
}

void ItemWeapon::AddCards(int value) const
{
    // From the stored count, not the shown one: cards past the cost are kept, a negative count starts at 0.
    const std::string key = SaveKey();
    platform::Saves::SaveInt(key, std::max(platform::Saves::LoadInt(key, 0), 0) + value);
}

void ItemWeapon::AddToPlayer() const
{
    const IItemHost* host = IItemHost::Current();
    if (IWeaponCarrier* carrier = host ? host->Carrier() : nullptr) {
        // Only a change of the weapon in hand counts as equipping: a tap on the one already held, or on a
        // weapon the player does not carry, gives the quests nothing.
        if (carrier->TryEquipItem(static_cast<const Item*>(this)))
            EventManager::Raise(GameEvents::WEAPON_EQUIPPED);
    }
}

const Item* ItemDatabase::GetRandomItem() const
{
    if (database.empty())
        return nullptr;
    return database[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(database.size())))];
}

const Item* ItemDatabase::GetItemById(int id) const
{
    if (id < 0 || id >= static_cast<int>(database.size()))
        return nullptr;
    return database[static_cast<size_t>(id)];
}

const Item* ItemDatabase::GetItem(std::span<const Filter> filters) const
{
    // Two passes (count, then pick) so a draw allocates nothing.
    auto passes = [&](const Item& item) {
        for (const Filter& f : filters)
            if (f && !f(item))
                return false;
        return true;
    };
    int count = 0;
    for (const Item* item : database)
        count += item && passes(*item) ? 1 : 0;
    if (count == 0)
        return nullptr;
    int pick = platform::Random::Range(0, count);
    for (const Item* item : database)
        if (item && passes(*item) && pick-- == 0)
            return item;
    return nullptr;
}

void ItemDatabase::Number()
{
    for (size_t i = 0; i < database.size(); ++i)
        if (database[i])
            database[i]->ItemId = static_cast<int>(i);
}

platform::Vector4 ItemDatabase::RarityColor(Rarity rarity) const
{
    const size_t i = static_cast<size_t>(rarity);
    return i < rarityColors.size() ? rarityColors[i] : platform::Vector4(1.0f);
}

} // namespace game
