#pragma once
// How a quest's item reward reaches the player: as weapon cards.

#include <string>
#include <string_view>

namespace game {

class Item;

/// "Card_W:" + the item's name: where a weapon's collected cards are stored.
std::string CardSaveKey(std::string_view itemName);
/// Adds `count` cards of `item` to the player's collection (what a chest's draw of that item adds).
void AddQuestCards(const Item& item, int count);

} // namespace game
