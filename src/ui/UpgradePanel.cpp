/*
 * Shows each upgrade track's level, effect and price, and sells the next level. Start takes the
 * config from PlayerManager, lights the indicators already bought and writes the prices; Dress
 * then sets effect texts and colours for a given balance. Update compares the wallet's money with
 * the last dressed amount and calls Dress again only on a difference. A press enters through
 * ButtonUpgrade, which does the checks, and goes on to BuyUpgrade, which does none of its own.
 * Levels are zero-based indices into the cost and value tables, so AtMaximum has to be asked
 * before a cost is read.
 */
#include "ui/UpgradePanel.h"

#include "session/EventManager.h"

#include "analytics/AppMetricaWrapper.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "platform/audio/AudioManager.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UiTerms.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace game {

namespace {

void Play(const char* group)
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound(group);
}

// The last cost entry is never charged: with five costs, level 3 can still buy (5 <= 4 is false)
// and level 4 is the maximum (5 <= 5). An empty table counts as maximum from level 0. A false
// result therefore also guarantees that Costs[level] exists for a level of 0 or more.
bool AtMaximum(const Upgrade& upgrade, int level)
{
    return static_cast<int>(upgrade.Costs.size()) <= level + 1;
}

/// The track's value at `level`, the table's nearest entry outside it (0 for an empty table).
float ValueAt(const Upgrade& upgrade, int level)
{
    if (upgrade.Value.empty())
        return 0.0f;
    const int last = static_cast<int>(upgrade.Value.size()) - 1;
    // With five values, level 7 reads entry 4 and level -1 reads entry 0.
    return upgrade.Value[static_cast<size_t>(std::clamp(level, 0, last))];
}

/// Health in whole points (halves to even, as every shown number); factors with one or two decimals.
std::string ShownValue(UpgradeType type, float value)
{
    // In the default rounding mode 112.5 shows as 112 and 113.5 as 114.
    if (type == UpgradeType::Health)
        return std::to_string(static_cast<int>(std::nearbyint(value)));
    return platform::Localization::Decimal(value, 2, 1);
}

// Null while there is no game controller or it has no currency manager, so callers test the
// result.
CurrencyManager* Wallet()
{
    return GameController::instance ? GameController::instance->currencyManager : nullptr;
}

} // namespace

std::string UpgradePanel::EffectText(const Upgrade& upgrade, int level)
{
    const bool last = AtMaximum(upgrade, level);
    std::string_view term;
    switch (upgrade.Type) {
    case UpgradeType::Health:
        term = last ? terms::kUpgradeEffectHealthMax : terms::kUpgradeEffectHealth;
        break;
    case UpgradeType::Damage:
        term = last ? terms::kUpgradeEffectDamageMax : terms::kUpgradeEffectDamage;
        break;
    case UpgradeType::Income:
        term = last ? terms::kUpgradeEffectIncomeMax : terms::kUpgradeEffectIncome;
        break;
    }
    const std::string now = ShownValue(upgrade.Type, ValueAt(upgrade, level));
    const std::string pattern = platform::Localization::Translate(term);
    // The maximum patterns take one value; the others also need the value at level + 1.
    if (last)
        return platform::Localization::Format(pattern, now);
    return platform::Localization::Format(pattern, now,
                                          ShownValue(upgrade.Type, ValueAt(upgrade, level + 1)));
}

bool UpgradePanel::LooksUnaffordable(UpgradeType type) const
{
    // The second bound matters before the first Dress, when the flag list is still empty; the
    // answer is then false, as it is for a type without a button.
    for (size_t i = 0; i < _upgradeButtons.size() && i < _unaffordable.size(); ++i)
        if (_upgradeButtons[i].type == type)
            return _unaffordable[i];
    return false;
}

void UpgradePanel::Start()
{
    if (!PlayerManager::instance)
        return;
    _upgradeConfig = &PlayerManager::instance->UpgradeConfig;
    for (UpgradePanelUI& button : _upgradeButtons) {
        const int level = _upgradeConfig->GetUpgrade(button.type).CurrLevel();
        // Level 2 lights indicators 0 and 1; a row shorter than the level is simply filled.
        for (int i = 0; i < level && i < static_cast<int>(button.indicators.size()); ++i) {
            button.indicators[static_cast<size_t>(i)]->sprite = _upgradedIndicatorSprite;
            button.indicators[static_cast<size_t>(i)]->color = upgradedIndicatorColor;
        }
        ShowCost(button, level);
    }
    CurrencyManager* wallet = Wallet();
    // Without a wallet the cards are dressed for 0 money; Update corrects them once a wallet with
    // another balance appears.
    Dress(wallet ? wallet->GetCurrency(CurrencyType::Money).currValue : 0);
}

void UpgradePanel::Update()
{
    CurrencyManager* wallet = Wallet();
    if (!wallet || !_upgradeConfig)
        return;
    const int money = wallet->GetCurrency(CurrencyType::Money).currValue;
    if (money != _dressedMoney)
        Dress(money);
}

void UpgradePanel::Dress(int money)
{
    if (!_upgradeConfig)
        return;
    _dressedMoney = money;
    // Resets to one flag per button, so indices match _upgradeButtons even if that list has
    // changed size.
    _unaffordable.assign(_upgradeButtons.size(), false);
    for (size_t i = 0; i < _upgradeButtons.size(); ++i) {
        UpgradePanelUI& button = _upgradeButtons[i];
        const Upgrade& upgrade = _upgradeConfig->GetUpgrade(button.type);
        const int level = upgrade.CurrLevel();
        if (button.effectText)
            button.effectText->SetText(EffectText(upgrade, level));
        // At the last level nothing is for sale: the card keeps its colour and reads "max. ".
        const bool unaffordable =
            !AtMaximum(upgrade, level) && money < upgrade.Costs[static_cast<size_t>(level)];
        _unaffordable[i] = unaffordable;
        if (button.back)
            button.back->color = unaffordable ? unaffordableBackColor : button.backColor;
        if (button.costText)
            button.costText->color = unaffordable ? unaffordableCostColor : costColor;
    }
}

void UpgradePanel::ShowCost(UpgradePanelUI& button, int level) const
{
    if (!button.costText || !_upgradeConfig)
        return;
    const Upgrade& upgrade = _upgradeConfig->GetUpgrade(button.type);
    if (AtMaximum(upgrade, level))
        button.costText->SetText(platform::Localization::Translate(terms::kUpgradeMax));
    else
        button.costText->SetText(std::to_string(upgrade.Costs[static_cast<size_t>(level)]));
}

void UpgradePanel::ButtonUpgrade(int typeId)
{
    // Covers a panel whose Start ran before PlayerManager existed and so left the config unset.
    if (!_upgradeConfig && PlayerManager::instance)
        _upgradeConfig = &PlayerManager::instance->UpgradeConfig;
    CurrencyManager* wallet = GameController::instance ? GameController::instance->currencyManager : nullptr;
    if (!_upgradeConfig || !wallet)
        return;
    for (UpgradePanelUI& button : _upgradeButtons) {
        if (static_cast<int>(button.type) != typeId)
            continue;
        // The click sounds before the checks, so a refused press is heard too.
        Play("ClickButton");
        const Upgrade& upgrade = _upgradeConfig->GetUpgrade(button.type);
        const int level = upgrade.CurrLevel();
        if (AtMaximum(upgrade, level) ||
            !wallet->IsEnoughCurrency(CurrencyType::Money, upgrade.Costs[static_cast<size_t>(level)]))
            return;
        BuyUpgrade(button, level, upgrade.Costs[static_cast<size_t>(level)]);
    }
}

// Expects a level below the maximum, its price, and a live controller and wallet, all checked by
// ButtonUpgrade.
void UpgradePanel::BuyUpgrade(UpgradePanelUI& button, int level, int price)
{
    Play("Upgrade");
    GameController::instance->currencyManager->SpendCurrency(CurrencyType::Money, price);
    // The current level is the index of the indicator to light: buying from level 2 lights index
    // 2, the third. A shorter row skips the effect and the purchase still goes through.
    if (level < static_cast<int>(button.indicators.size())) {
        platform::Image* indicator = button.indicators[static_cast<size_t>(level)];
        // A tween still running on this transform would overwrite the 1.3 scale set below, from
        // which the indicator shrinks back to 1.0 in 0.2 s.
        platform::Tweens::KillTweensOf(&indicator->transform());
        indicator->sprite = _upgradedIndicatorSprite;
        indicator->color = upgradedIndicatorColor;
        indicator->transform().SetLocalScale(platform::Vector3(1.3f));
        platform::Tweens::Scale(indicator->transform(), 1.0f, 0.2f);
    }
    const Upgrade& upgrade = _upgradeConfig->GetUpgrade(button.type);
    AppMetricaWrapper::BuyUpgrade(UpgradeTypeName(button.type), level + 1);
    // Stored ahead of both events, so a listener that reads this key finds the new level.
    platform::Saves::SaveInt(upgrade.SaveKey(), level + 1);
    OnUpgradeEvent.Raise(button.type);
    EventManager::Raise(GameEvents::UPGRADE_BOUGHT);
    ShowCost(button, level + 1);
    // Update reacts to money alone, so the new level's effect text needs this direct call. It
    // covers every card, since the spending may have put other tracks out of reach.
    Dress(GameController::instance->currencyManager->GetCurrency(CurrencyType::Money).currValue);
    if (_fx)
        _fx(button.type);
}

} // namespace game
