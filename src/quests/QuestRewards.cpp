#include "quests/QuestRewards.h"

#include "items/Item.h"

#include <algorithm>

namespace game {

std::string CardSaveKey(std::string_view itemName)
{
    return "Card_W:" + std::string(itemName);
}

int AddQuestCards(const Item& item, int count)
{
    if (count <= 0 || item.ItemType() != ItemType::Weapon)
        return 0; // resources carry no cards
    // As a chest's draw: never past the cards that unlock it (an unlocked weapon gains nothing, and the
    // stored count stays one the loader accepts without a warning).
    const int lacking = item.ItemCost() - item.GetItemSaveData().CurrCards;
    const int added = std::clamp(lacking, 0, count);
    if (added > 0)
        item.AddCards(added);
    return added;
}

} // namespace game
