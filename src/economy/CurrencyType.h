#pragma once
// The kinds of currency; their value names are written into save keys.

namespace game {

enum class CurrencyType : int { Money = 0, Diamond = 1 };

/// "Money" or "Diamond".
const char* CurrencyTypeName(CurrencyType type);

} // namespace game
