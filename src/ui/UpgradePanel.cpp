#include "ui/UpgradePanel.h"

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
#include "quests/EventManager.h"
#include "ui/UiTerms.h"

#include <string>

namespace game {

platform::Event<UpgradeType> UpgradePanel::OnUpgradeEvent;

namespace {

void Play(const char* group)
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound(group);
}

bool AtMaximum(const Upgrade& upgrade, int level)
{
    return static_cast<int>(upgrade.Costs.size()) <= level + 1;
}

} // namespace

void UpgradePanel::Start()
{
    if (!PlayerManager::instance)
        return;
    _upgradeConfig = &PlayerManager::instance->UpgradeConfig;
    for (UpgradePanelUI& button : _upgradeButtons) {
        const int level = _upgradeConfig->GetUpgrade(button.type).CurrLevel();
        for (int i = 0; i < level && i < static_cast<int>(button.indicators.size()); ++i) {
            button.indicators[static_cast<size_t>(i)]->sprite = _upgradedIndicatorSprite;
            button.indicators[static_cast<size_t>(i)]->color = upgradedIndicatorColor;
        }
        ShowCost(button, level);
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
    if (!_upgradeConfig && PlayerManager::instance)
        _upgradeConfig = &PlayerManager::instance->UpgradeConfig;
    CurrencyManager* wallet = GameController::instance ? GameController::instance->currencyManager : nullptr;
    if (!_upgradeConfig || !wallet)
        return;
    for (UpgradePanelUI& button : _upgradeButtons) {
        if (static_cast<int>(button.type) != typeId)
            continue;
        Play("ClickButton");
        const Upgrade& upgrade = _upgradeConfig->GetUpgrade(button.type);
        const int level = upgrade.CurrLevel();
        if (AtMaximum(upgrade, level) ||
            !wallet->IsEnoughCurrency(CurrencyType::Money, upgrade.Costs[static_cast<size_t>(level)]))
            return;
        BuyUpgrade(button, level, upgrade.Costs[static_cast<size_t>(level)]);
    }
}

void UpgradePanel::BuyUpgrade(UpgradePanelUI& button, int level, int price)
{
    Play("Upgrade");
    GameController::instance->currencyManager->SpendCurrency(CurrencyType::Money, price);
    if (level < static_cast<int>(button.indicators.size())) {
        platform::Image* indicator = button.indicators[static_cast<size_t>(level)];
        platform::Tweens::KillTweensOf(&indicator->transform());
        indicator->sprite = _upgradedIndicatorSprite;
        indicator->color = upgradedIndicatorColor;
        indicator->transform().SetLocalScale(platform::Vector3(1.3f));
        platform::Tweens::Scale(indicator->transform(), 1.0f, 0.2f);
    }
    const Upgrade& upgrade = _upgradeConfig->GetUpgrade(button.type);
    AppMetricaWrapper::BuyUpgrade(UpgradeTypeName(button.type), level + 1);
    platform::Saves::SaveInt(upgrade.SaveKey(), level + 1);
    OnUpgradeEvent.Raise(button.type);
    EventManager::Raise(GameEvents::UPGRADE_BOUGHT);
    ShowCost(button, level + 1);
    if (_fx)
        _fx(button.type);
}

} // namespace game
