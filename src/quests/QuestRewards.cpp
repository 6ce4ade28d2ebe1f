#include "quests/QuestRewards.h"

#include "items/Item.h"

namespace game {

std::string CardSaveKey(std::string_view itemName)
{
    return "Card_W:" + std::string(itemName);
}

void AddQuestCards(const Item& item, int count)
{
    if (count <= 0 || item.ItemType() != ItemType::Weapon)
        return; // resources carry no cards
    item.AddCards(count);
}

} // namespace game
