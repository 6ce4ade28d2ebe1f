#pragma once
// The child side of a simulated run: a component beside the bot that keeps a tally of each level (damage
// taken, enemies, the economy when it started, chests opened) and, when the bot reports the level's end,
// writes one LevelRow line followed by ",<resident KiB>" to the row stream (a file descriptor the
// simulator handed down).

#include "sim/LevelRow.h"

#include "economy/PlayerManager.h"
#include "platform/core/Component.h"

#include <string_view>
#include <vector>

namespace game {
class AICharacter;
class GameController;
class Bot;
} // namespace game

namespace game::sim {

/// A test-only fault a child game injects on purpose, to prove the simulator survives it. Report writes
/// a sanitizer's report line to standard error and exits with 1, the status of a lost run.
enum class Fault { None, Crash, Hang, Report };

/// "crash", "hang" or "report" (empty for None).
const char* FaultName(Fault fault);
/// The fault of that name; false for any other text.
bool ParseFault(std::string_view name, Fault& fault);

/// What is known when a level starts and what accumulates during it.
struct LevelTally {
    int counter = 0;
    int part = 0;
    float startTime = 0.0f; ///< [Units: s] game time of the start
    int moneyBefore = 0;
    int upgradeLevelsBefore = 0;
    int playerLevelBefore = 0;
    int upgradesBought = 0; ///< in the menu visit before the level (since the previous level's end)
    int chestsOpened = 0;   ///< since the previous level's end, counted as the game opens them
    int chestsBefore = 0;   ///< chests waiting at the previous level's end (at the run's start for the first)
    float lastHp = 0.0f;
    double damageTaken = 0.0;
    double healthLeft = 0.0;
    std::vector<AICharacter*> seen; ///< every enemy that was in the level (they live until the scene goes)
};

/// Reads the game as it stands now (economy, player, weapon, cards) and the level's tally into one row.
/// The one place every column is filled (the tally's start values are taken by LevelRowWriter::Begin).
LevelRow CollectLevelRow(const LevelTally& tally, const char* result);
/// Upgrade levels owned, summed over the tracks (0 without a progression manager).
int OwnedUpgradeLevels();
/// Chests waiting to be opened, all kinds.
int ChestCount();
/// The cheapest upgrade level the menu would sell now (0 when every track is at its maximum).
int NextUpgradePrice();
/// The weapons whose cards have reached their cost, in the item database's order, ';'-separated.
std::string UnlockedWeapons();

class LevelRowWriter final : public platform::Component {
public:
    int fd = -1;               ///< the row stream; -1 writes nothing
    Fault fault = Fault::None; ///< injected when the second level starts

    /// Called by the bot at the end of every level it plays.
    void OnLevelEnd(const char* result);

private:
    void Update() override;
    void OnDestroy() override;
    void Begin();
    void Sample(GameController& gc); ///< health lost and enemies seen, this frame
    void OnOpenBox(BoxType type, int left);
    /// The run's starting point, taken at the first frame: what the first level's menu visit changes.
    void TakeBaseline();

    LevelTally _tally;
    bool _inLevel = false;
    bool _ended = false; ///< a lost level ended the run: no more rows
    bool _baseline = false;
    int _levelsStarted = 0;
    int _upgradeLevelsAtEnd = 0; ///< at the previous level's end (the run's start before the first)
    int _chestsAtEnd = 0;
    int _chestsOpened = 0;              ///< opened since the previous level's end
    PlayerManager* _progress = nullptr; ///< whose box openings are counted
};

/// Puts a row writer beside `bot` and hooks it to the bot's level reports.
LevelRowWriter* AttachLevelRows(Bot& bot, int fd, Fault fault);

} // namespace game::sim
