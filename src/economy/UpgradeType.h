#pragma once
// The upgrade tracks; their value names are written into save keys and analytics.

namespace game {

enum class UpgradeType : int { Health = 0, Damage = 1, Income = 2 };

/// "Health", "Damage" or "Income".
const char* UpgradeTypeName(UpgradeType type);

} // namespace game
