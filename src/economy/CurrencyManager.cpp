#include "economy/CurrencyManager.h"

#include "flow/GameController.h"
#include "platform/save/SaveStore.h"
#include "ui/CanvasController.h"

#include <fmt/format.h>

#include <limits>
#include <stdexcept>

namespace game {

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

void Currency::SetValue(int value)
{
    currValue = value;
    OnChangedCurrencyEvent.Raise(value, value, true);
    platform::Saves::SaveInt(SaveKey(), currValue);
}

void Currency::AddCurrency(int value)
{
    const int old = currValue;
    currValue = static_cast<int>(static_cast<unsigned>(old) + static_cast<unsigned>(value));
    platform::Saves::SaveInt(SaveKey(), currValue);
    OnChangedCurrencyEvent.Raise(old, currValue, false);
}

void Currency::SpendCurrency(int value)
{
    const int old = currValue;
    currValue = static_cast<int>(static_cast<unsigned>(old) - static_cast<unsigned>(value));
    platform::Saves::SaveInt(SaveKey(), currValue);
    OnChangedCurrencyEvent.Raise(old, currValue, false);
}

bool Currency::IsEnoughCurrency(int amount)
{
    if (currValue >= amount)
        return true;
    if (GameController::instance && GameController::instance->canvasController)
        GameController::instance->canvasController->ShowMessage("not enough money.", "");
    return false;
}

void CurrencyManager::Initialize()
{
    for (Currency& currency : currencies)
        // A negative balance (an edited or damaged save) reads as 0, with a warning.
        currency.SetValue(
            platform::Saves::LoadIntInRange(currency.SaveKey(), 0, 0, std::numeric_limits<int>::max()));
    _isInitialized = true;
}

Currency& CurrencyManager::GetCurrency(CurrencyType currencyType)
{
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
    return GetCurrency(currencyType).IsEnoughCurrency(amount);
}

} // namespace game
