/*
 * Measures each level a bot plays and writes it as one CSV line to a file descriptor. Update
 * notices play beginning, opens a tally and samples health and enemies every frame; the bot's
 * report closes the level through OnLevelEnd, which turns the tally into a row. Totals taken at
 * one level's end are the baseline for the next, so upgrades and chests from the menu visit
 * between them land in the following row. After a result other than "win" nothing more is
 * recorded.
 */
#include "sim/LevelRows.h"

#include "bot/Bot.h"

#include "ai/AICharacter.h"
#include "combat/Weapon.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/EnemyManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "items/ItemDatabase.h"
#include "items/ItemWeapon.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace game::sim {

namespace {

int Money()
{
    GameController* gc = GameController::instance;
    if (!gc || !gc->currencyManager || !gc->currencyManager->IsInitialized())
        return 0;
    return gc->currencyManager->GetCurrency(CurrencyType::Money).currValue;
}

/// VmRSS of /proc/self/status; 0 where there is none.
long ResidentKib()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

void WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text: if 60 of 100 bytes go out, the next pass sends
        // the remaining 40.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return; // the simulator went away: nothing left to tell
        done += static_cast<size_t>(n);
    }
}

} // namespace

const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::Crash:
        return "crash";
    case Fault::Hang:
        return "hang";
    case Fault::Report:
        return "report";
    case Fault::None:
        break;
    }
    return "";
}

// Accepts just the three names FaultName gives to real faults; on false, `fault` keeps its old
// value.
bool ParseFault(std::string_view name, Fault& fault)
{
    for (Fault f : {Fault::Crash, Fault::Hang, Fault::Report})
        if (name == FaultName(f)) {
            fault = f;
            return true;
        }
    return false;
}

int NextUpgradePrice()
{
    PlayerManager* pm = PlayerManager::instance;
    if (!pm)
        return 0;
    int best = 0;
    for (const Upgrade& u : pm->UpgradeConfig.upgrades) {
        // The upgrade panel's rule: the table's last level is the maximum and has no price.
        const int level = u.CurrLevel();
        // With five costs, levels 0 to 3 are priced by Costs[level] and level 4 is skipped.
        if (level < 0 || level + 1 >= static_cast<int>(u.Costs.size()))
            continue;
        const int price = u.Costs[static_cast<size_t>(level)];
        if (best == 0 || price < best)
            best = price;
    }
    return best;
}

std::string UnlockedWeapons()
{
    GameController* gc = GameController::instance;
    std::string names;
    if (gc && gc->ItemDatabase)
        for (const Item* item : gc->ItemDatabase->Items())
            if (item->ItemType() == ItemType::Weapon && item->GetItemSaveData().IsAvailable)
                names += (names.empty() ? "" : ";") + item->ItemName();
    return names;
}

int OwnedUpgradeLevels()
{
    PlayerManager* pm = PlayerManager::instance;
    int sum = 0;
    if (pm)
        for (const Upgrade& u : pm->UpgradeConfig.upgrades)
            sum += u.CurrLevel();
    return sum;
}

int ChestCount()
{
    PlayerManager* pm = PlayerManager::instance;
    return pm ? pm->CountOfSimpleBox() + pm->CountOfAdBox() : 0;
}

LevelRow CollectLevelRow(const LevelTally& tally, const char* result)
{
    LevelRow row;
    row.seed = platform::Engine::Current() ? platform::Engine::Current()->config().seed : 0;
    row.level = tally.counter + 1;
    row.counter = tally.counter;
    row.part = tally.part;
    row.boss = EnemyManager::IsBossLevel(tally.counter);
    row.seconds = platform::Time::time() - tally.startTime;
    row.enemies = static_cast<int>(tally.seen.size());
    // Deaths are counted from the pointers Sample gathered, whether or not the enemy list still
    // holds them, so those characters must still exist here.
    for (AICharacter* e : tally.seen)
        row.killed += e->IsDead() ? 1 : 0;
    row.damageTaken = tally.damageTaken;
    row.healthLeft = tally.healthLeft;
    row.result = result;
    row.moneyBefore = tally.moneyBefore;
    row.moneyAfter = Money();
    row.upgradesBought = tally.upgradesBought;
    row.upgradeLevels = OwnedUpgradeLevels();
    row.nextUpgradePrice = NextUpgradePrice();
    PlayerManager* pm = PlayerManager::instance;
    row.playerLevel = pm ? pm->CurrLevel() : 0;
    // Chests change only by earning and opening: what waits now, less what waited, plus what was opened.
    row.chestsOpened = tally.chestsOpened;
    // If 2 chests waited before, 1 was opened and 4 wait now, 4 - 2 + 1 = 3 were earned.
    row.chestsEarned = std::max(0, ChestCount() - tally.chestsBefore + tally.chestsOpened);
    row.unlocked = UnlockedWeapons();
    row.rssKib = ResidentKib();
    GameController* gc = GameController::instance;
    if (gc && gc->playerController)
        if (Weapon* w = gc->playerController->EquipedWeapon(); w && w->Item())
            row.weapon = w->Item()->ItemName();
    return row;
}

void LevelRowWriter::Begin()
{
    LevelGenerator* track = LevelGenerator::instance;
    PlayerController* player = GameController::instance->playerController;
    _tally = LevelTally{};
    _tally.counter = track ? track->CurLevel() : 0;
    _tally.part = track ? track->GetIndexCurLevel() : 0;
    _tally.startTime = platform::Time::time();
    _tally.moneyBefore = Money();
    _tally.upgradeLevelsBefore = OwnedUpgradeLevels();
    PlayerManager* pm = PlayerManager::instance;
    _tally.playerLevelBefore = pm ? pm->CurrLevel() : 0;
    // Owning 7 upgrade levels at the last level's end and 9 now means 2 were bought in the menu.
    _tally.upgradesBought = std::max(0, _tally.upgradeLevelsBefore - _upgradeLevelsAtEnd);
    // Uses the count from the previous level's end, not the present one, because chests opened in
    // the menu have already left the present count and are added back in CollectLevelRow.
    _tally.chestsBefore = _chestsAtEnd;
    _tally.lastHp = player ? player->CurrHp() : 0.0f;
    _tally.healthLeft = _tally.lastHp;
    _inLevel = true;

    // The fault strikes as the second level starts, when the first level has already been closed
    // and its row handed to the descriptor.
    if (++_levelsStarted == 2 && fault != Fault::None) {
        if (fault == Fault::Crash)
            std::abort();
        if (fault == Fault::Report) {
            std::fprintf(stderr, "==%d==ERROR: LeakSanitizer: detected memory leaks (an injected report)\n",
                         static_cast<int>(getpid()));
            // _Exit runs no exit handlers and need not flush streams, so the report is pushed out
            // first.
            std::fflush(stderr);
            std::_Exit(1);
        }
        for (;;) // a hang: the simulator's time limit has to end it
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Without this first snapshot, upgrades and chests already owned at start-up would count as gained
// before the first level.
void LevelRowWriter::TakeBaseline()
{
    _baseline = true;
    _upgradeLevelsAtEnd = OwnedUpgradeLevels();
    _chestsAtEnd = ChestCount();
    _chestsOpened = 0;
}

void LevelRowWriter::OnOpenBox(BoxType, int)
{
    ++_chestsOpened;
}

void LevelRowWriter::OnDestroy()
{
    // Unsubscribes only while the remembered manager is still the live one; otherwise the pointer
    // may refer to a destroyed object and is just dropped.
    if (_progress && PlayerManager::instance == _progress)
        _progress->OnOpenBoxEvent.Remove(this, &LevelRowWriter::OnOpenBox);
    _progress = nullptr;
}

void LevelRowWriter::Update()
{
    GameController* gc = GameController::instance;
    if (_ended || !gc || !gc->playerController)
        return;
    // Must come before Begin, which subtracts these totals.
    if (!_baseline)
        TakeBaseline();
    // Retried each frame until the manager exists; the remembered pointer then keeps the handler
    // from being added twice.
    if (!_progress && PlayerManager::instance) {
        _progress = PlayerManager::instance;
        _progress->OnOpenBoxEvent.Add(this, &LevelRowWriter::OnOpenBox);
    }
    bool inGame = gc->CurrentGameState() == GameState::Game;
    if (inGame && !_inLevel)
        Begin();
    // The frame that opens a tally is sampled too, so enemies present at the start are recorded at
    // once.
    if (_inLevel && inGame)
        Sample(*gc);
}

void LevelRowWriter::Sample(GameController& gc)
{
    PlayerController& player = *gc.playerController;
    // Clamping at 0 leaves overkill out: a blow taking health from 10 to -15 counts as 10 damage.
    float hp = std::max(player.CurrHp(), 0.0f);
    // Only drops add up, and healing just raises the reference. Health going 100, 70, 90, 60 gives
    // 30 + 30 = 60 damage taken, with 60 left.
    if (hp < _tally.lastHp)
        _tally.damageTaken += _tally.lastHp - hp;
    _tally.lastHp = hp;
    _tally.healthLeft = hp;
    // Enemies are only ever added during a level, once each, so ones that appear later are
    // included and ones that leave the list stay counted.
    for (AICharacter* e : gc.EnemyList())
        if (std::find(_tally.seen.begin(), _tally.seen.end(), e) == _tally.seen.end())
            _tally.seen.push_back(e);
}

void LevelRowWriter::OnLevelEnd(const char* result)
{
    // A second report for the same level finds _inLevel cleared and writes no extra row.
    if (_ended || !_inLevel)
        return;
    // A death is reported in the frame it happens, before this component's own update saw the blow.
    GameController* gc = GameController::instance;
    // Sampling twice in one frame is harmless: with health unchanged since the last sample, no
    // damage is added.
    if (gc && gc->playerController && gc->CurrentGameState() == GameState::Game)
        Sample(*gc);
    // Copied before the counter is reset below, because the earned-chest sum needs it.
    _tally.chestsOpened = _chestsOpened;
    LevelRow row = CollectLevelRow(_tally, result);
    _inLevel = false;
    _upgradeLevelsAtEnd = OwnedUpgradeLevels();
    _chestsAtEnd = ChestCount();
    _chestsOpened = 0;
    if (row.result != "win")
        _ended = true;
    // The row, then the resident memory (which is not part of levels.csv: it is not repeatable).
    if (fd >= 0)
        WriteAll(fd, ToCsv(row) + "," + std::to_string(row.rssKib) + "\n");
}

LevelRowWriter* AttachLevelRows(Bot& bot, int fd, Fault fault)
{
    auto* writer = bot.gameObject().AddComponent<LevelRowWriter>();
    writer->fd = fd;
    writer->fault = fault;
    // The callback holds a bare pointer to the writer, which sits on the bot's own object.
    // Assigning it replaces whatever report handler the bot had.
    bot.onReport = [writer](const char* result) { writer->OnLevelEnd(result); };
    return writer;
}

} // namespace game::sim
