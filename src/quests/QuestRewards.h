#pragma once
// How a quest's item reward reaches the player: as weapon cards.

#include <string>
#include <string_view>

namespace game {

class Item;

/// "Card_W:" + the item's name: where a weapon's collected cards are stored.
std::string CardSaveKey(std::string_view itemName);
/// Adds `count` cards of `item` to the player's collection, at most what it still lacks (as a chest's draw);
/// returns the cards added.
int AddQuestCards(const Item& item, int count);

} // namespace game
