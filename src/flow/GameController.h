#pragma once
// Game flow: the root controller of one scene (state, level start and finish reports, the live enemy list
// and the nearest-visible-enemy query), the level track and its parts, and the camera followers. It reaches
// the other subsystems only through their public operations.

#include "session/GameState.h"
#include "session/IGameSession.h"

#include "ai/IEnemyRegistry.h"
#include "economy/IEconomyHost.h"
#include "items/IItemHost.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/InplaceFunction.h"
#include "platform/physics/PhysicsTypes.h"
#include "player/IEnemyFinder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class AICharacter;
class CanvasController;
class CurrencyManager;
class EnemyManager;
class ItemDatabase;
class LevelGenerator;
class PlayerController;

/// What one won level earned: the level-complete panel shows it.
struct LevelSummary {
    int kills = 0;        ///< enemies killed while the level ran
    int coins = 0;        ///< money credited while the level ran (the balance's rise)
    int experience = 0;   ///< experience gained while the level ran
    float seconds = 0.0f; ///< [Units: s] game time from the start to the finish; pauses do not count
};

/// Ray of the last visibility cast: origin and (unnormalised) direction.
struct CastRay {
    platform::Vector3 origin{0.0f};
    platform::Vector3 direction{0.0f, 0.0f, 1.0f};
};

/// The game's root: initialises the controllers in order, owns the game state, reports levels to analytics,
/// keeps the live enemies and answers which one the player can see. One per scene, reached as `instance`
/// from above the flow; the folders below reach it as their IGameSession, IEconomyHost and IItemHost, the
/// enemies as their IEnemyRegistry and the player's character as its IEnemyFinder.
class GameController final : public platform::Component,
                             public IGameSession,
                             public IEconomyHost,
                             public IItemHost,
                             public IEnemyRegistry,
                             public IEnemyFinder {
public:
    // Scene references and settings (set by the scene builder before the first frame).
    game::ItemDatabase* ItemDatabase = nullptr; ///< shared item catalogue; may be null until items exist
    int targetFPS = 60;                         ///< [frames/s] frame-rate cap applied at creation
    /// Parent of transient spawns (bullets, effects, pickups)
    platform::Transform* garbageContainer = nullptr;
    CanvasController* canvasController = nullptr; ///< UI root
    PlayerController* playerController = nullptr; ///< the player character
    LevelGenerator* levelGenerator = nullptr;     ///< the level track
    CurrencyManager* currencyManager = nullptr;   ///< money and diamonds
    game::EnemyManager* EnemyManager = nullptr;   ///< enemy templates and the stat table
    platform::LayerMask enemyCastMask = platform::kDefaultRaycastLayers; ///< layers the visibility cast hits

    /// The controller of the running scene; set at creation, cleared when it is destroyed.
    static GameController* instance;

    /// Raised by EndLevel with what the level earned, just before the state returns to the menu; the
    /// analytics and saves of the win are not moved by it.
    platform::Event<const LevelSummary&> OnLevelCompleteEvent;
    /// Raised when play stops (true) or goes on again (false).
    platform::Event<bool> OnPauseChangedEvent;

    int Level() const { return _level; }            ///< levels ended since the scene loaded
    bool IsCanStart() const { return _isCanStart; } ///< the start button's gate is open
    GameState CurrentGameState() const override { return _currentGameState; }
    platform::Transform* TransientParent() const override { return garbageContainer; }
    IPlayerCharacter* Player() const override;
    void GoNextPart() override;
    CurrencyManager* Wallet() const override { return currencyManager; }
    const game::ItemDatabase* Items() const override { return ItemDatabase; }
    IWeaponCarrier* Carrier() const override;
    /// Live enemies, registration order
    const std::vector<AICharacter*>& EnemyList() const { return _enemyList; }

    /// The nearest enemy the player can see (one 0.2 m sphere cast per candidate), or null. Ties go to the
    /// later enemy in the list; `attackRange` [Units: m] is also the cast length. Does not allocate.
    AICharacter* GetNearestEnemy(float attackRange) override;
    /// Appends an enemy (no duplicate check); called when the enemy has finished its start-up.
    void AddEnemy(AICharacter* enemy) override;
    /// Removes the enemy's first occurrence; when none are left and the part has spawned all, opens its door.
    void RemoveEnemy(AICharacter* enemy) override;
    const EnemyConfig::EnemyValues* CurrentEnemyValues() const override;
    /// Ends the running level: counts it, returns to the menu (reporting "win") and plays "Victory".
    void EndLevel();
    /// The menu's start button: starts the level when the gate is open, else does nothing.
    void ButtonStartGame();
    /// Asks the ad manager for a rewarded ad with this level's context. `onFinish(placement)` runs once the
    /// ad closed after paying its reward, `onFall(placement)` when it did not pay or failed to show, or at
    /// once when no ad is ready (or no ad manager exists). Either may be empty; at most one of them runs.
    void TryShowReward(const std::string& placement, RewardCallback onFinish, RewardCallback onFall) override;
    /// Stops the running level: the time scale goes to 0 until Resume, whatever else sets it meanwhile (a
    /// focus change). Only in play and while the character lives; otherwise, or when paused, nothing.
    void Pause();
    /// Goes on with the paused level at the time scale it had before the pause; nothing when not paused.
    void Resume();
    bool IsPaused() const { return _isPaused; }
    /// The earnings of the level now running (or of the last one ended, until the next starts).
    LevelSummary CurrentLevelSummary() const;

    /// Called every frame while the player's health is 0: the first call shows the lose panel.
    void OnDead() override;
    /// Reloads the game scene (build index 0); the interrupted level is reported by the next controller.
    void OnRestart();

    /// "boss" when (levelCounter + 1) is divisible by 5, else "normal".
    static const char* LevelTypeLabel(int levelCounter);
    /// True when the player died in the level now running; survives a scene reload within the process.
    static bool IsDeadFlag() { return _isDead; }
    /// [Units: s] the reported length of a level left unfinished by the previous run: exit - start (whole
    /// seconds since that launch), or 0 when the start is unset or the exit is not after it. Never negative.
    static float InterruptedLevelSeconds(int32_t startSecond, int32_t exitSecond);

    /// Hit of the last visibility cast
    const platform::RaycastHit& LastEnemyHit() const { return _enemyHit; }
    const CastRay& LastPlayerRay() const { return _playerRay; } ///< ray of the last visibility cast

protected:
    void Awake() override;
    void Start() override;
    /// While a level runs, refreshes the stored exit time once per whole second of engine time.
    void Update() override;
    void OnDestroy() override;
    /// A focus loss stores the exit time and, in play, pauses: the level waits for the player's return.
    void OnApplicationFocus(bool hasFocus) override;

private:
    void InitializeQueue();
    void SetNewGameState(GameState newGameState);
    void CheckHaveLastLevel();
    /// One visibility cast toward `enemy`; true when it strikes a collider under an ITargetable.
    bool CastSeesTargetable(AICharacter& enemy, float attackRange);

    struct Candidate {
        float distance; ///< [Units: m] from the player
        int index;      ///< place in the enemy list
    };

    int _level = 0;
    GameState _currentGameState = GameState::None;
    std::vector<AICharacter*> _enemyList;
    platform::RaycastHit _enemyHit;
    CastRay _playerRay;
    float _time = 0.0f;        ///< [Units: s] engine time at which the running level began
    int32_t _aliveSecond = -1; ///< [Units: s] the exit time last stored while the level runs
    static bool _isDead;
    bool _isCanStart = false;
    platform::Vector3 _startPosRay{0.0f};
    std::vector<Candidate> _candidates; ///< scratch of the nearest-enemy query (capacity kept)
    bool _isPaused = false;
    float _resumeTimeScale = 1.0f; ///< the time scale to go back to at Resume
    int _pauseHook = -1;           ///< the engine's end-of-frame hook that holds a pause; -1: none
    int _levelKills = 0;           ///< enemies removed dead while the level runs
    int _levelMoneyStart = 0;      ///< the money balance when the level started
    int _levelExperience = 0;      ///< experience gained while the level runs
    float _levelEndTime = -1.0f;   ///< [Units: s] engine time at the last level's end; -1 while it runs
    void GainedExperience(int amount);
    void HoldPause();
};

} // namespace game
