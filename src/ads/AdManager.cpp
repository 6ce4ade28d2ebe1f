#include "ads/AdManager.h"

#include "analytics/AppMetricaWrapper.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/save/Settings.h"

namespace game {

AdManager* AdManager::Instance = nullptr;

void AdManager::Awake()
{
    if (Instance && Instance->IsAlive() && Instance != this) {
        platform::GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (!gameObject().transform().parent())
        gameObject().DontDestroyOnLoad();
}

void AdManager::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

bool AdManager::IsAdOn()
{
    return platform::StoredSettings::GetInt("IsAdOn", 1) == 1;
}

void AdManager::SetIsAdOn(bool value)
{
    platform::StoredSettings::SetInt("IsAdOn", value ? 1 : 0);
}

void AdManager::SetAdOff()
{
    if (IsAdOn())
        SetIsAdOn(false);
}

bool AdManager::IsRewardReady() const
{
    // No ad network wrapper is attached yet, so no rewarded ad is ever loaded.
    return false;
}

void AdManager::TryShowReward(const std::string& placement, int levelNumber, const std::string& levelName,
                              int levelRandom, std::string_view levelType, AdCallback onFinish,
                              AdCallback onFall)
{
    (void)levelNumber;
    (void)levelName;
    (void)levelRandom;
    (void)levelType;
    (void)onFinish;
    const bool ready = IsRewardReady();
    // Reachability is not reported by the platform yet: the connection flag reads 0.
    const int connection = 0;
    AppMetricaWrapper::VideoAdsAvailable("Rewarded", placement, ready ? "success" : "not_available",
                                         connection);
    if (!ready) {
        if (onFall)
            onFall(placement);
        return;
    }
    platform::Log::Warning("Rewarded ad for \"{}\" is ready but no ad network can show it", placement);
}

} // namespace game
