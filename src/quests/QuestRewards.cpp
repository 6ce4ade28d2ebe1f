#include "quests/QuestRewards.h"

#include "items/Item.h"
#include "platform/save/SaveStore.h"

namespace game {

std::string CardSaveKey(std::string_view itemName)
{
    return "Card_W:" + std::string(itemName);
}

void AddQuestCards(const Item& item, int count)
{
    if (count <= 0 || item.ItemType() != ItemType::Weapon)
        return; // resources carry no cards
    const std::string key = CardSaveKey(item.ItemName());
    platform::Saves::SaveInt(key, platform::Saves::LoadInt(key, 0) + count);
}

} // namespace game
