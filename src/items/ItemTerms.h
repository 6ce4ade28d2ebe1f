#pragma once
// The localisation terms of the item model: each rarity's name. ui/UiTerms.h lists them with the screens'
// terms, so the check that every term has its English text covers them too.

#include <string_view>

namespace game::terms {

// Item rarities (loot cards and inventory slots)
inline constexpr std::string_view kRarityCommon = "RARITY_COMMON";
inline constexpr std::string_view kRarityRare = "RARITY_RARE";
inline constexpr std::string_view kRarityMythical = "RARITY_MYTHICAL";
inline constexpr std::string_view kRarityLegendary = "RARITY_LEGENDARY";

} // namespace game::terms
