#pragma once
// The wallet: integer balances in the save store ("Curr{type}"), each announcing its changes.

#include "economy/CurrencyType.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

#include <limits>
#include <string>
#include <vector>

namespace game {

/// One currency's balance; every change is saved at once and raised as (old, new, set).
class Currency {
public:
    /// The largest balance (2^30 - 1): a saved balance above it reads as it, and every change stops there,
    /// so earning on from the top never wraps round to a negative balance.
    static constexpr int kMaxBalance = std::numeric_limits<int>::max() / 2;

    std::string name;                                       ///< label for authors only
    platform::Event<int, int, bool> OnChangedCurrencyEvent; ///< (oldMoneyValue, newMoneyValue, set)
    CurrencyType currencyType = CurrencyType::Money;
    int currValue = 0;

    /// "Curr" + the type's name, e.g. "CurrMoney".
    std::string SaveKey() const;
    /// Assigns the balance (held within +-kMaxBalance), raises (value, value, true), then saves.
    void SetValue(int value);
    /// Adds `value` (the sum stops at kMaxBalance), saves, then raises (old, new, false).
    void AddCurrency(int value);
    /// Subtracts `value` without a check of its own (the difference stops at -kMaxBalance), saves, then
    /// raises (old, new, false).
    void SpendCurrency(int value);
    /// Whether the balance covers `amount`.
    bool IsEnoughCurrency(int amount) const { return currValue >= amount; }
};

/// Owns the currencies; initialised first by the game controller.
class CurrencyManager final : public platform::Component {
public:
    CurrencyType debugType = CurrencyType::Money; ///< editor-only selector
    std::vector<Currency> currencies;             ///< load order; one entry per type expected
    /// Raised with the currency's type when IsEnoughCurrency finds a balance short (the canvas says so).
    platform::Event<CurrencyType> OnNotEnoughCurrencyEvent;

    bool IsInitialized() const { return _isInitialized; }
    /// Loads every balance (default 0) and writes it back.
    void Initialize();
    /// The first entry of `currencyType`; throws std::out_of_range "Currency with type {0} was not found."
    Currency& GetCurrency(CurrencyType currencyType);
    void AddCurrency(CurrencyType currencyType, int value);
    void SpendCurrency(CurrencyType currencyType, int value);
    /// Whether that balance covers `amount`; raises OnNotEnoughCurrencyEvent when it does not.
    bool IsEnoughCurrency(CurrencyType currencyType, int amount);

private:
    bool _isInitialized = false;
};

} // namespace game
