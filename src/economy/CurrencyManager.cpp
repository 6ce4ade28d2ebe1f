#include "economy/CurrencyManager.h"

#include "platform/save/SaveStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace game {

// The text becomes part of a save key, so changing it would leave the balance stored under the old
// key unread.
const char* CurrencyTypeName(CurrencyType type)
{
    switch (type) {
    case CurrencyType::Money:
        return "Money";
    case CurrencyType::Diamond:
        return "Diamond";
    }
    return "Money";
}

std::string Currency::SaveKey() const
{
    return fmt::format("Curr{}", CurrencyTypeName(currencyType));
}

namespace {

// Every change of a balance in 64 bits, held to the bounds a saved balance is read with at the top: no
// coin value, however large, wraps the balance round.
int Saturated(long long balance)
{
    return static_cast<int>(std::clamp<long long>(balance, -Currency::kMaxBalance, Currency::kMaxBalance));
}

} // namespace

void Currency::SetValue(int value)
{
    value = Saturated(value);
    currValue = value;
    OnChangedCurrencyEvent.Raise(value, value, true);
    platform::Saves::SaveInt(SaveKey(), currValue);
}

void Currency::AddCurrency(int value)
{
    const int old = currValue;
    currValue = Saturated(static_cast<long long>(old) + value);
    platform::Saves::SaveInt(SaveKey(), currValue);
    OnChangedCurrencyEvent.Raise(old, currValue, false);
}

void Currency::SpendCurrency(int value)
{
    const int old = currValue;
    currValue = Saturated(static_cast<long long>(old) - value);
    platform::Saves::SaveInt(SaveKey(), currValue);
    OnChangedCurrencyEvent.Raise(old, currValue, false);
}

void CurrencyManager::Initialize()
{
    // A negative balance (an edited or damaged save) reads as 0, one past 2^30 as 2^30 - 1, with a warning:
    // no real play comes near it, and earning on from there stops at the same bound.
    for (Currency& currency : currencies)
        currency.SetValue(platform::Saves::LoadIntInRange(currency.SaveKey(), 0, 0, Currency::kMaxBalance));
    _isInitialized = true;
}

Currency& CurrencyManager::GetCurrency(CurrencyType currencyType)
{
    // The first match wins, so a second entry of the same type would never be reached.
    for (Currency& currency : currencies)
        if (currency.currencyType == currencyType)
            return currency;
    throw std::out_of_range(
        fmt::format("Currency with type {} was not found.", CurrencyTypeName(currencyType)));
}

void CurrencyManager::AddCurrency(CurrencyType currencyType, int value)
{
    GetCurrency(currencyType).AddCurrency(value);
}

void CurrencyManager::SpendCurrency(CurrencyType currencyType, int value)
{
    GetCurrency(currencyType).SpendCurrency(value);
}

bool CurrencyManager::IsEnoughCurrency(CurrencyType currencyType, int amount)
{
    if (GetCurrency(currencyType).IsEnoughCurrency(amount))
        return true;
    OnNotEnoughCurrencyEvent.Raise(currencyType);
    return false;
}

} // namespace game
