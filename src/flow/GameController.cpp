#include "flow/GameController.h"

#include "session/EventConstants.h"
#include "session/EventManager.h"
#include "session/IGameViews.h"

#include "ads/AdManager.h"
#include "ai/AICharacter.h"
#include "analytics/AppMetricaWrapper.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/EnemyManager.h"
#include "flow/LevelGenerator.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/sdk/AdSdk.h"
#include "platform/tween/Tween.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <limits>

namespace game {

GameController* GameController::instance = nullptr;
bool GameController::_isDead = false;

namespace {

// The cast starts a little above the player's chest while its direction is taken from 1 m up, so the sight
// line tilts slightly down toward low targets: that is how the sight rule has always been tuned.
constexpr float kCastOriginHeight = 1.35f;
constexpr float kCastDirectionHeight = 1.0f;
constexpr float kCastRadius = 0.2f;
constexpr float kStartGateSeconds = 2.0f;

void PlayPlaylist(std::string_view name)
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlayPlaylist(name);
}

/// The money balance, or 0 without a money currency (the summary never throws for a scene without one).
int MoneyBalance(const CurrencyManager* wallet)
{
    if (wallet)
        for (const Currency& c : wallet->currencies)
            if (c.currencyType == CurrencyType::Money)
                return c.currValue;
    return 0;
}

} // namespace

const char* GameController::LevelTypeLabel(int levelCounter)
{
    return (levelCounter + 1) % 5 == 0 ? "boss" : "normal";
}

void GameController::Awake()
{
    if (platform::AdSdk* ads = platform::Ads::Current())
        ads->SetCreativeDebuggerEnabled(false);
    platform::App::SetTargetFrameRate(targetFPS);
    instance = this;
    IGameSession::Install(this);
    IEconomyHost::Install(this);
    IItemHost::Install(this);
    IEnemyRegistry::Install(this);
    IEnemyFinder::Install(this);
    // The wrapper binds its cached counters (and TimeGame) to the running engine on first use and clears
    // them then; bind now so a TimeGame set before the first report is not wiped by that report.
    (void)AppMetricaWrapper::LevelNumber();
    // Others set the time scale too (the social SDK sets 1 when the app shows again, at the end of a frame):
    // a pause outlasts them. Last of the frame's end, so the next frame starts still frozen.
    if (platform::Engine* engine = platform::Engine::Current())
        _pauseHook = engine->AddHook(
            platform::Phase::EndOfFrame, [this] { HoldPause(); }, 1 << 20);
    _enemyList.clear();
    _enemyList.reserve(64);
    _candidates.reserve(64);
}

void GameController::Start()
{
    platform::App::SetScreenNeverSleeps(true);
    InitializeQueue();
    CheckHaveLastLevel();
    SetNewGameState(GameState::Menu);
}

void GameController::OnDestroy()
{
    if (platform::Engine* engine = platform::Engine::Current(); engine && _pauseHook >= 0)
        engine->RemoveHook(_pauseHook);
    _pauseHook = -1;
    if (PlayerManager::instance)
        PlayerManager::instance->OnGainedExperienceEvent.Remove(this, &GameController::GainedExperience);
    // A scene going away while paused must not leave the next one frozen.
    if (_isPaused) {
        _isPaused = false;
        platform::Time::SetTimeScale(_resumeTimeScale);
    }
    if (instance == this)
        instance = nullptr;
    if (IGameSession::Current() == this)
        IGameSession::Install(nullptr);
    if (IEconomyHost::Current() == this)
        IEconomyHost::Install(nullptr);
    if (IItemHost::Current() == this)
        IItemHost::Install(nullptr);
    if (IEnemyRegistry::Current() == this)
        IEnemyRegistry::Install(nullptr);
    if (IEnemyFinder::Current() == this)
        IEnemyFinder::Install(nullptr);
}

void GameController::InitializeQueue()
{
    if (currencyManager)
        currencyManager->Initialize();
    if (IGameViews* views = IGameViews::Current())
        views->Initialize();
    if (levelGenerator)
        levelGenerator->Initialize();
    if (playerController)
        playerController->Initialize();
    if (PlayerManager::instance)
        PlayerManager::instance->OnGainedExperienceEvent.Add(this, &GameController::GainedExperience);

    if (AppMetricaWrapper::LevelCount() == 0) {
        // First launches only: keep the start button shut for 2 s of real time so the menu has settled.
        platform::ObjectHandle self = handle();
        platform::Tweens::DelayedCall(
            kStartGateSeconds,
            [this, self] {
                if (platform::IsAlive(self))
                    _isCanStart = true;
            },
            true)
            .SetTarget(platform::TweenTarget(this, gameObject().handle()));
    } else {
        _isCanStart = true;
    }
}

void GameController::CheckHaveLastLevel()
{
    const std::string last = AppMetricaWrapper::LastLevelStarted();
    if (last.empty())
        return;
    AppMetricaWrapper::TimeGame =
        InterruptedLevelSeconds(AppMetricaWrapper::LevelStartTime(), AppMetricaWrapper::LevelExitTime());
    const int curLevel = levelGenerator ? levelGenerator->CurLevel() : 0;
    const int isRandom = levelGenerator ? levelGenerator->IsRandom : 0;
    AppMetricaWrapper::LevelFinish(last, isRandom, LevelTypeLabel(curLevel), _isDead ? "lose" : "game_close");
}

void GameController::SetNewGameState(GameState newGameState)
{
    if (newGameState == _currentGameState)
        return;
    const int curLevel = levelGenerator ? levelGenerator->CurLevel() : 0;
    const int isRandom = levelGenerator ? levelGenerator->IsRandom : 0;
    if (newGameState == GameState::Game) {
        const float now = platform::Time::time();
        const int32_t startSecond = TruncateSeconds(now);
        AppMetricaWrapper::SetLevelStartTime(startSecond);
        // Both times count from this launch, so an exit time left by an earlier run means nothing next to
        // this start. Move it up to the start; Update keeps it near the present while the level runs.
        AppMetricaWrapper::SetLevelExitTime(startSecond);
        _aliveSecond = startSecond;
        _time = now;
        PlayPlaylist("Game");
        AppMetricaWrapper::SetLevelCount(AppMetricaWrapper::LevelCount() + 1);
        _isDead = false;
        const int total = levelGenerator ? levelGenerator->TotalCountLevel() : 0;
        if (curLevel >= total * AppMetricaWrapper::LevelLoop())
            AppMetricaWrapper::SetLevelLoop(AppMetricaWrapper::LevelLoop() + 1);
        _levelKills = 0;
        _levelExperience = 0;
        _levelMoneyStart = MoneyBalance(currencyManager);
        _levelEndTime = -1.0f;
        const int index = levelGenerator ? levelGenerator->GetIndexCurLevel() : 0;
        AppMetricaWrapper::LevelStart(std::to_string(index + 1), isRandom, LevelTypeLabel(curLevel));
    } else if (newGameState == GameState::Menu) {
        PlayPlaylist("Menu");
        const std::string last = AppMetricaWrapper::LastLevelStarted();
        if (!last.empty()) {
            AppMetricaWrapper::TimeGame = platform::Time::time() - _time;
            AppMetricaWrapper::LevelFinish(last, isRandom, LevelTypeLabel(curLevel), "win");
            AppMetricaWrapper::SetLevelNumber(AppMetricaWrapper::LevelNumber() + 1);
        }
    }
    _currentGameState = newGameState;
    OnChangedGameState.Raise(newGameState);
}

void GameController::EndLevel()
{
    ++_level;
    if (_currentGameState == GameState::Game) {
        const LevelSummary summary = CurrentLevelSummary();
        _levelEndTime = platform::Time::time();
        OnLevelCompleteEvent.Raise(summary);
    }
    SetNewGameState(GameState::Menu);
    EventManager::Raise(GameEvents::LEVEL_WON);
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("Victory", {}, 1.0f, 0.0f);
}

void GameController::ButtonStartGame()
{
    if (_isCanStart)
        SetNewGameState(GameState::Game);
}

void GameController::TryShowReward(const std::string& placement, RewardCallback onFinish,
                                   RewardCallback onFall)
{
    AdManager* ads = AdManager::Instance;
    if (!ads) {
        platform::Log::Warning("No ad manager in the scene: the rewarded ad for \"{}\" cannot be shown",
                               placement);
        if (onFall)
            onFall(placement);
        return;
    }
    const int curLevel = levelGenerator ? levelGenerator->CurLevel() : 0;
    const int isRandom = levelGenerator ? levelGenerator->IsRandom : 0;
    ads->TryShowReward(placement, curLevel + 1, std::to_string(curLevel + 1), isRandom,
                       (_level + 1) % 5 == 0 ? "boss" : "normal", std::move(onFinish), std::move(onFall));
}

const EnemyConfig::EnemyValues* GameController::CurrentEnemyValues() const
{
    return EnemyManager && EnemyManager->enemyConfig ? EnemyManager->GetEnemyValues() : nullptr;
}

IPlayerCharacter* GameController::Player() const
{
    return playerController;
}

IWeaponCarrier* GameController::Carrier() const
{
    return playerController;
}

void GameController::GoNextPart()
{
    if (LevelGenerator::instance)
        LevelGenerator::instance->GoNextPart();
}

void GameController::OnDead()
{
    if (_isDead)
        return;
    _isDead = true;
    if (IGameViews* views = IGameViews::Current())
        views->ShowLose();
}

LevelSummary GameController::CurrentLevelSummary() const
{
    LevelSummary s;
    s.kills = _levelKills;
    const int money = MoneyBalance(currencyManager);
    s.coins = std::max(0, money - _levelMoneyStart);
    s.experience = _levelExperience;
    const float end = _levelEndTime >= 0.0f ? _levelEndTime : platform::Time::time();
    s.seconds = std::max(0.0f, end - _time);
    return s;
}

void GameController::GainedExperience(int amount)
{
    if (_currentGameState == GameState::Game)
        _levelExperience += amount;
}

void GameController::Pause()
{
    if (_isPaused || _currentGameState != GameState::Game || _isDead)
        return;
    if (playerController && playerController->IsDead())
        return;
    _isPaused = true;
    // Paused while the app is away (the social SDK has frozen time already): come back at full speed.
    _resumeTimeScale = platform::Time::timeScale() > 0.0f ? platform::Time::timeScale() : 1.0f;
    platform::Time::SetTimeScale(0.0f);
    OnPauseChangedEvent.Raise(true);
}

void GameController::Resume()
{
    if (!_isPaused)
        return;
    _isPaused = false;
    platform::Time::SetTimeScale(_resumeTimeScale);
    OnPauseChangedEvent.Raise(false);
}

void GameController::HoldPause()
{
    if (_isPaused && platform::Time::timeScale() != 0.0f)
        platform::Time::SetTimeScale(0.0f);
}

void GameController::OnRestart()
{
    platform::SceneManager::LoadScene(0);
}

float GameController::InterruptedLevelSeconds(int32_t startSecond, int32_t exitSecond)
{
    // Unset (-1) or stale values give an exit before the start: the time played is unknown, report 0.
    if (startSecond < 0 || exitSecond <= startSecond)
        return 0.0f;
    return static_cast<float>(exitSecond - startSecond);
}

void GameController::Update()
{
    if (_currentGameState != GameState::Game)
        return;
    // A killed process never hears of its focus loss: store the last whole second the level was seen
    // running, so the report at the next launch is at most a second short. One write per second of play.
    const int32_t second = TruncateSeconds(platform::Time::time());
    if (second != _aliveSecond) {
        _aliveSecond = second;
        AppMetricaWrapper::SetLevelExitTime(second);
    }
}

void GameController::OnApplicationFocus(bool hasFocus)
{
    if (hasFocus)
        return;
    AppMetricaWrapper::SetLevelExitTime(TruncateSeconds(platform::Time::time()));
    Pause();
}

void GameController::AddEnemy(AICharacter* enemy)
{
    _enemyList.push_back(enemy);
}

void GameController::RemoveEnemy(AICharacter* enemy)
{
    if (_currentGameState == GameState::Game)
        ++_levelKills;
    for (auto it = _enemyList.begin(); it != _enemyList.end(); ++it) {
        if (*it == enemy) {
            _enemyList.erase(it);
            break;
        }
    }
    if (_enemyList.empty() && levelGenerator && levelGenerator->CurrPartIsEmpty())
        levelGenerator->CompletePart();
}

bool GameController::CastSeesTargetable(AICharacter& enemy, float attackRange)
{
    const platform::Vector3 playerPos = playerController->transform().position();
    const platform::Vector3 up(0.0f, 1.0f, 0.0f);
    _startPosRay = playerPos + up * kCastOriginHeight;
    const platform::Vector3 aim = enemy.transform().position() + up * (enemy.Height() * 0.5f);
    _playerRay.origin = _startPosRay;
    _playerRay.direction = aim - (playerPos + up * kCastDirectionHeight);
    _enemyHit = platform::RaycastHit{};
    if (!platform::Physics::SphereCast(_playerRay.origin, kCastRadius,
                                       platform::Normalized(_playerRay.direction), _enemyHit, attackRange,
                                       enemyCastMask, platform::QueryTriggerInteraction::Ignore))
        return false;
    return _enemyHit.collider && _enemyHit.collider->gameObject().GetComponentInParent<ITargetable>();
}

AICharacter* GameController::GetNearestEnemy(float attackRange)
{
    // The rule, in list order: skip the dead; skip one inside the range that is farther than the best so far;
    // cast for every other; a cast that strikes a targetable makes that enemy the result and its distance the
    // best. Two consequences let this find the same answer with far fewer casts:
    //  - a hit on an enemy at or beyond the range sets the best beyond every in-range distance, so nothing
    //    before the last such hit can matter: look for it from the back of the list;
    //  - after it, the in-range enemies are decided by distance alone (nearest visible wins, ties to the
    //  later
    //    one): cast for them nearest first and stop at the first hit.
    if (!playerController)
        return nullptr;
    const platform::Vector3 playerPos = playerController->transform().position();
    const int count = static_cast<int>(_enemyList.size());
    int lastFar = -1;
    for (int i = count - 1; i >= 0; --i) {
        AICharacter* enemy = _enemyList[static_cast<size_t>(i)];
        if (enemy->CurrHp() <= 0.0f)
            continue;
        const float d = platform::Distance(playerPos, enemy->transform().position());
        if (d < attackRange)
            continue;
        if (CastSeesTargetable(*enemy, attackRange)) {
            lastFar = i;
            break;
        }
    }
    _candidates.clear();
    for (int i = lastFar + 1; i < count; ++i) {
        AICharacter* enemy = _enemyList[static_cast<size_t>(i)];
        if (enemy->CurrHp() <= 0.0f)
            continue;
        const float d = platform::Distance(playerPos, enemy->transform().position());
        if (d < attackRange)
            _candidates.push_back({d, i});
    }
    std::sort(_candidates.begin(), _candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.index > b.index;
    });
    for (const Candidate& c : _candidates) {
        AICharacter* enemy = _enemyList[static_cast<size_t>(c.index)];
        if (CastSeesTargetable(*enemy, attackRange))
            return enemy;
    }
    return lastFar >= 0 ? _enemyList[static_cast<size_t>(lastFar)] : nullptr;
}

} // namespace game
