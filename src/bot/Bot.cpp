#include "bot/Bot.h"

#include "ai/AICharacter.h"
#include "combat/Weapon.h"
#include "content/GameData.h"
#include "content/GameLayers.h"
#include "content/GameScene.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "items/InventoryView.h"
#include "items/ItemDatabase.h"
#include "items/ItemWeapon.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"
#include "ui/CanvasController.h"
#include "ui/LevelCompletePanel.h"
#include "ui/SaveSetAsideNotice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace game {

using namespace platform;

namespace {

/// VmRSS of /proc/self/status in KiB; -1 where there is none.
long ResidentKib()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

InputState& Input()
{
    return Engine::Current()->input;
}

constexpr float kGiveUpSeconds = 240.0f; ///< [Units: s] of game time in one level

// The canvas is 1080 x 1920 reference units scaled to the screen's height.
float CanvasScale()
{
    return static_cast<float>(Input().screenHeight) / 1920.0f;
}

} // namespace

void Bot::Tap(Vector2 screen)
{
    Input().PushPointer({1, PointerPhase::Down, screen});
    Input().PushPointer({1, PointerPhase::Up, screen});
}

void Bot::Steer(Vector2 direction)
{
    float len = glm::length(direction);
    if (len < 1e-3f) {
        if (_holding)
            Input().PushPointer({0, PointerPhase::Up, _stickOrigin});
        _holding = false;
        return;
    }
    const bool justDown = !_holding;
    if (!_holding) {
        _stickOrigin = {static_cast<float>(Input().screenWidth) * 0.5f,
                        static_cast<float>(Input().screenHeight) * 0.22f};
        Input().PushPointer({0, PointerPhase::Down, _stickOrigin});
        _holding = true;
    }
    // The thumb leans most of the way to the rim: any lean is full speed, only the direction counts.
    // A thumb that rests on the stick sends no moves: only a new position is an event.
    Vector2 at = _stickOrigin + direction / len * (140.0f * CanvasScale());
    if (at != _lastMove || justDown) {
        Input().PushPointer({0, PointerPhase::Move, at});
        _lastMove = at;
    }
}

Vector2 Bot::PathTo(Vector3 from, Vector3 to) const
{
    Vector3 d = to - from;
    d.y = 0.0f;
    float len = glm::length(d);
    if (len < 0.3f)
        return {0, 0};
    d /= len;
    // Cover ahead: lean to the side with more room, as a player steering round it would.
    RaycastHit hit;
    LayerMask mask = Layers::GetMask(layers::kObstacle);
    if (Physics::SphereCast(from + Vector3(0, 0.8f, 0), 0.4f, d, hit, std::min(len, 3.0f), mask,
                            QueryTriggerInteraction::Ignore)) {
        // Straight down the road is clear (the passage beside a side wall): take it.
        RaycastHit ahead;
        if (d.z > 0.0f && !Physics::SphereCast(from + Vector3(0, 0.8f, 0), 0.4f, Vector3(0, 0, 1), ahead,
                                               std::min(len, 3.0f), mask, QueryTriggerInteraction::Ignore))
            return {0, 1};
        float obstacleX = hit.collider ? hit.collider->transform().position().x : hit.point.x;
        float side = from.x > obstacleX ? 1.0f : -1.0f;
        if (std::abs(from.x) > 2.8f)
            side = from.x > 0 ? -1.0f : 1.0f;
        return glm::normalize(Vector2(side * 1.2f, 0.4f));
    }
    return {d.x, d.z};
}

void Bot::Report(const char* result)
{
    // The health seen in play: the return to the menu heals the character before this line is printed.
    PlayerController* player =
        GameController::instance ? GameController::instance->playerController : nullptr;
    int killed = 0;
    for (AICharacter* e : _seen)
        killed += e->IsDead() ? 1 : 0;
    std::printf("level %d counter %d part %d seconds %.1f killed %d health %d result %s %s", _startLevel + 1,
                _startLevel, _startPart, Time::time() - _startTime, killed,
                player && player->IsDead() ? 0 : static_cast<int>(std::ceil(_hpInLevel)), result,
                ProgressText().c_str());
    if (reportRss)
        std::printf(" rss_kib %ld", ResidentKib());
    std::printf("\n");
    std::fflush(stdout);
    if (onReport)
        onReport(result);
}

std::string Bot::ProgressText() const
{
    GameController* game = GameController::instance;
    PlayerManager* progress = PlayerManager::instance;
    if (!game || !progress)
        return {};
    const int money =
        game->currencyManager ? game->currencyManager->GetCurrency(CurrencyType::Money).currValue : 0;
    std::string upgrades;
    for (UpgradeType type : {UpgradeType::Health, UpgradeType::Damage, UpgradeType::Income})
        upgrades += (upgrades.empty() ? "" : "/") +
                    std::to_string(progress->UpgradeConfig.GetUpgrade(type).CurrLevel());
    std::string cards;
    if (game->ItemDatabase)
        for (const Item* item : game->ItemDatabase->Items())
            if (item->ItemType() == ItemType::Weapon && item->ItemCost() > 0)
                cards += (cards.empty() ? "" : ",") + item->ItemName() + ":" +
                         std::to_string(item->GetItemSaveData().CurrCards) + "/" +
                         std::to_string(item->ItemCost());
    Weapon* inHand = game->playerController ? game->playerController->EquipedWeapon() : nullptr;
    char line[160];
    std::snprintf(line, sizeof line, "money %d plevel %d xp %d chests %d boxes %d/%d upgrades %s weapon ",
                  money, progress->CurrLevel(), progress->CurrExperience(), _chestsOpened,
                  progress->CountOfSimpleBox(), progress->CountOfAdBox(), upgrades.c_str());
    return line + std::string(inHand && inHand->Item() ? inHand->Item()->ItemName() : "none") + " cards " +
           cards;
}

void Bot::TapButton(Button* button)
{
    if (!button)
        return;
    Vector3 at = button->transform().position();
    Tap({at.x, at.y});
    _tapCooldown = 20;
}

const Item* Bot::BestWeapon() const
{
    GameController* game = GameController::instance;
    if (!game || !game->ItemDatabase)
        return nullptr;
    const ItemWeapon* best = nullptr;
    for (const Item* item : game->ItemDatabase->Items()) {
        if (item->ItemType() != ItemType::Weapon || !item->GetItemSaveData().IsAvailable)
            continue;
        const auto* weapon = static_cast<const ItemWeapon*>(item);
        if (!best || weapon->damage / weapon->rate > best->damage / best->rate)
            best = weapon;
    }
    return best;
}

bool Bot::PlayMenu()
{
    GameController* game = GameController::instance;
    CanvasController* canvas = game->canvasController;
    PlayerManager* progress = PlayerManager::instance;
    if (!canvas || !progress)
        return false;
    if (_simpleBoxesSeen > progress->CountOfSimpleBox())
        _chestsOpened += _simpleBoxesSeen - progress->CountOfSimpleBox();
    _simpleBoxesSeen = progress->CountOfSimpleBox();
    if (_adBoxesSeen > progress->CountOfAdBox())
        _chestsOpened += _adBoxesSeen - progress->CountOfAdBox();
    _adBoxesSeen = progress->CountOfAdBox();
    const Layout* shown = canvas->FindLayout(canvas->CurrentLayout());
    if (shown && shown->IsAnimating())
        return true; // wait for the screen to settle, as a player would
    EconomyUiHandles& ui = SceneHandles().economy;
    const Item* best = BestWeapon();
    Weapon* inHand = game->playerController ? game->playerController->EquipedWeapon() : nullptr;
    const bool wantsWeapon = best && (!inHand || inHand->Item() != best);
    switch (canvas->CurrentLayout()) {
    case LayoutType::BoxOpen:
        if (lootDelayFrames > 0 && ++_lootLooks < lootDelayFrames)
            return true; // watching the chest burst, the card come out (screenshots)
        _lootLooks = 0;
        TapButton(ui.lootTapButton); // deal the next card, show the grid, finish it, close
        return true;
    case LayoutType::Inventory:
        if (wantsWeapon && ui.inventoryView)
            for (InventoryViewSlot* slot : ui.inventoryView->Slots())
                if (slot->GetItem() == best) {
                    TapButton(slot->GetComponent<Button>());
                    return true;
                }
        TapButton(ui.inventoryBackButton);
        return true;
    case LayoutType::Menu:
        break;
    default:
        return false;
    }
    if (++_menuActions > 60)
        return false; // never dither in the menu for ever
    // Open simple chests once their button has popped in.
    if (progress->CountOfSimpleBox() > 0 && ui.simpleBoxButton &&
        ui.simpleBoxButton->transform().localScale().x > 0.9f) {
        TapButton(ui.simpleBoxButton);
        return true;
    }
    // An advertisement chest: tap it once per visit to the menu; the video plays, and when its reward
    // arrives the chest opens into the loot view. With no video ready nothing happens, as for a player.
    if (progress->CountOfAdBox() > 0 && !_adChestTried && ui.adBoxButton &&
        ui.adBoxButton->transform().localScale().x > 0.9f) {
        _adChestTried = true;
        TapButton(ui.adBoxButton);
        return true;
    }
    // Buy the cheapest upgrade the money covers.
    const int money = game->currencyManager->GetCurrency(CurrencyType::Money).currValue;
    int cheapest = -1, cheapestPrice = 0;
    for (const Upgrade& track : progress->UpgradeConfig.upgrades) {
        const int level = track.CurrLevel();
        if (level + 1 >= static_cast<int>(track.Costs.size()))
            continue;
        const int price = track.Costs[static_cast<size_t>(level)];
        if (price <= money && (cheapest < 0 || price < cheapestPrice)) {
            cheapest = static_cast<int>(track.Type);
            cheapestPrice = price;
        }
    }
    if (cheapest >= 0) {
        TapButton(ui.upgradeButtons[static_cast<size_t>(cheapest)]);
        return true;
    }
    if (wantsWeapon) {
        TapButton(ui.inventoryButton);
        return true;
    }
    return false;
}

bool Bot::_runLost = false;
int Bot::_runPlayed = 0;

bool Bot::CountPlayed()
{
    ++_runPlayed;
    if (levelsToPlay < 0 || _runPlayed < levelsToPlay)
        return false;
    _done = true;
    App::Quit();
    return true;
}

void Bot::Finish(const char* result)
{
    Steer({0, 0});
    Report(result);
    _lost = true;
    _done = true;
    App::Quit();
}

void Bot::Update()
{
    // The scene reloaded by the restart tap: its controller has reported the lost level at its start-up,
    // which ran before this first update. The run is over.
    if (_runLost && !_deathReported) {
        if (!_done) {
            _done = true;
            App::Quit();
        }
        return;
    }
    // An ad over the game: the thumb leaves the stick and waits for the reward, then closes the ad.
    if (!_done && adWatcher.Update()) {
        Steer({0, 0});
        return;
    }
    GameController* game = GameController::instance;
    LevelGenerator* track = LevelGenerator::instance;
    if (_done || !game || !track || !game->playerController)
        return;
    PlayerController& player = *game->playerController;
    bool inGame = game->CurrentGameState() == GameState::Game;

    if (inGame && !_wasInGame) {
        _menuActions = 0;
        _adChestTried = false;
        _startLevel = track->CurLevel();
        _startPart = track->GetIndexCurLevel();
        _startTime = Time::time();
        _noTargetTime = 0.0f;
        _seen.clear();
        _held = {0, 0};
        _nextLook = Time::time() + reactionTime; // the first look at the new level takes a moment too
        _lastLookTime = Time::time();
        _lastLookPos = player.transform().position();
        _lastHp = player.CurrHp();
        _hpInLevel = player.CurrHp();
        _blockedLooks = 0;
        _progressPos = _lastLookPos;
        _progressTime = Time::time();
        _backOffLooks = 0;
    }
    if (!inGame && _wasInGame) {
        Steer({0, 0});
        Report("win");
        ++_finished;
        _menuWait = menuDelayFrames;
        if (keepGoing ? CountPlayed() : levelsToPlay >= 0 && _finished >= levelsToPlay) {
            _done = true;
            App::Quit();
            return;
        }
    }
    _wasInGame = inGame;

    if (!inGame) {
        if (_tapCooldown > 0) {
            --_tapCooldown;
            return;
        }
        // A won level's results: a look, then a tap anywhere on them (their middle) for the menu.
        if (LevelCompletePanel* results = SceneHandles().levelCompletePanel; results && results->IsShown()) {
            if (_resultsWait < 0)
                _resultsWait = resultsDelayFrames;
            if (_resultsWait-- == 0) {
                _resultsWait = -1;
                // No pause after this tap: the menu's own show animation is what the next look waits for.
                const Vector3 at = results->button->transform().position();
                Tap({at.x, at.y});
            }
            return;
        }
        if (_menuWait > 0) {
            --_menuWait;
            return;
        }
        if (SaveSetAsideNotice* notice = SceneHandles().saveNotice; notice && notice->IsShown()) {
            TapButton(notice->okButton); // read, closed: the player's first tap of the launch
            return;
        }
        if (PlayMenu())
            return;
        if (game->IsCanStart()) {
            // UI objects sit at window pixels: tap the middle of the button (its pivot is its centre).
            Button* start = SceneHandles().startButton;
            Vector3 at =
                start ? start->transform().position()
                      : Vector3(static_cast<float>(Input().screenWidth) * 0.5f, 330.0f * CanvasScale(), 0);
            Tap({at.x, at.y});
            _tapCooldown = 20;
        }
        return;
    }

    if (player.IsDead()) {
        if (!_deathReported) {
            Steer({0, 0});
            Report("lose");
            _deathReported = true;
            if (keepGoing && CountPlayed())
                return;
            _restartWait = restartDelayFrames;
            return;
        }
        Button* restart = SceneHandles().restartButton;
        if (--_restartWait == 0) {
            if (!restart || !restart->gameObject().activeInHierarchy()) {
                Finish("lose");
                return;
            }
            Vector3 at = restart->transform().position();
            Tap({at.x, at.y});
            if (!keepGoing)
                _runLost = true; // the reload destroys this bot; the next one ends the run
        } else if (_restartWait < -300) {
            _lost = true; // the reload never came: end the run here
            _done = true;
            App::Quit();
        }
        return;
    }

    // Paused by the pause button: look at the panel for a while, then go on with Resume.
    if (game->IsPaused()) {
        if (--_pauseWait <= 0) {
            TapButton(SceneHandles().resumeButton);
            _pauseWait = 20; // a tap that missed is tried again
        }
        return;
    }
    if (pauseAt >= 0.0f && !_pausedOnce && Time::time() - _startTime >= pauseAt) {
        _pausedOnce = true;
        Steer({0, 0}); // the thumb leaves the stick to reach the button
        TapButton(SceneHandles().pauseButton);
        _pauseWait = pauseFrames;
        return;
    }

    // A level that drags on this long means the bot is stuck: end the run as a failure, never hang.
    if (Time::time() - _startTime > kGiveUpSeconds) {
        if (keepGoing && GameController::instance) {
            // A soak run goes on: give the level up the way a player would, by starting the scene again.
            Steer({0, 0});
            Report("timeout");
            if (CountPlayed())
                return;
            _done = true;
            GameController::instance->OnRestart();
            return;
        }
        Finish("timeout");
        return;
    }

    _hpInLevel = player.CurrHp();
    for (AICharacter* e : game->EnemyList())
        if (std::find(_seen.begin(), _seen.end(), e) == _seen.end())
            _seen.push_back(e);

    _noTargetTime = player.CurrentTarget() ? 0.0f : _noTargetTime + Time::deltaTime();
    if (Time::time() >= _nextLook) {
        _held = Decide(player);
        _nextLook = Time::time() + reactionTime + _rng.Range(-reactionSpread, reactionSpread);
    }
    Steer(_held);
}

Vector2 Bot::Decide(PlayerController& player)
{
    GameController* game = GameController::instance;
    Vector3 p = player.transform().position();
    // The stick was held but the character hardly moved (a wall, the back wall, a crowd): sidestep for a
    // few looks, toward the middle of the road.
    const float looked = Time::time() - _lastLookTime;
    const float moved = glm::length(Vector2(p.x - _lastLookPos.x, p.z - _lastLookPos.z));
    // Wedged for seconds whatever the thumb tried: back off toward the middle of the road for a few
    // looks and come at it again from there.
    // (Only on the way out: in a fight standing still is the plan.)
    if (glm::length(Vector2(p.x - _progressPos.x, p.z - _progressPos.z)) > 1.0f ||
        !game->EnemyList().empty()) {
        _progressPos = p;
        _progressTime = Time::time();
    } else if (Time::time() - _progressTime > 4.0f && _backOffLooks == 0) {
        _backOffLooks = 5;
        _progressTime = Time::time();
    }
    if (_backOffLooks > 0) {
        --_backOffLooks;
        _lastLookTime = Time::time();
        _lastLookPos = p;
        _lastHp = player.CurrHp();
        return glm::normalize(Vector2(p.x > 0.0f ? -0.8f : 0.8f, -1.0f));
    }
    if (glm::length(_held) > 0.5f && looked > 0.05f && moved < 0.5f * looked) {
        if (_sidestepped) {
            // The sidestep itself was stopped (a wall behind, a body toward the middle): take the other
            // side from now on and try the way ahead again instead of pressing into the same corner.
            if (moved < 0.01f && !_sideFlipped) {
                _sidestep = -_sidestep;
                _sideFlipped = true;
            }
            _blockedLooks = 0;
        } else {
            _blockedLooks = 3;
            if (!_sideFlipped)
                _sidestep = p.x > 0.0f ? -1.0f : 1.0f;
        }
        // Not a centimetre for several looks: lift the thumb off the stick and put it down afresh.
        if (moved < 0.01f && ++_frozenLooks >= 3) {
            _frozenLooks = 0;
            _lastLookTime = Time::time();
            return {0, 0};
        }
    } else {
        _frozenLooks = 0;
        if (!_sidestepped)
            _sideFlipped = false;
    }
    _sidestepped = false;
    const bool struck = player.CurrHp() < _lastHp;
    _lastLookTime = Time::time();
    _lastLookPos = p;
    _lastHp = player.CurrHp();

    AICharacter* nearest = nullptr;
    float best = 1e9f;
    for (AICharacter* e : game->EnemyList()) {
        if (e->IsDead())
            continue;
        Vector3 at = e->transform().position();
        float d = glm::length(at - p);
        // Under the thumb: behind the character and not yet close, unless it has just struck.
        bool noticed = at.z >= p.z - blindBehind || d < feelRadius || (struck && d < 3.5f);
        if (noticed && d < best) {
            best = d;
            nearest = e;
        }
    }
    LevelPart* part = LevelGenerator::instance->CurrentPart();
    if (nearest) {
        Vector3 e = nearest->transform().position();
        Vector3 away = p - e;
        away.y = 0.0f;
        float keep = (keepAway + (nearest->Height() > 2.5f ? 1.2f : 0.0f)) *
                     (1.0f + _rng.Range(-distanceError, distanceError));
        if (_blockedLooks > 0 && best < keep + 1.0f) {
            --_blockedLooks;
            _sidestepped = true;
            return glm::normalize(Vector2(_sidestep, 0.35f));
        }
        _blockedLooks = 0;
        // No target for a while (an enemy hidden behind cover or out of range): go and find one.
        if (_noTargetTime > 2.0f && best >= keep)
            return PathTo(p, e);
        if (best < keep && glm::length(away) > 1e-3f) {
            Vector2 dir = Vector2(away.x, away.z) / glm::length(away);
            // Backing into a side wall: slide along it instead.
            if (std::abs(p.x) > 3.2f)
                dir.x = p.x > 0 ? -0.7f : 0.7f;
            return dir;
        }
        if (best > closeIn)
            return PathTo(p, e);
        return {0, 0};
    }
    if (part && game->EnemyList().empty() && part->AllEnemiesIsSpawned()) {
        // Caught on a corner on the way out: step back toward the middle of the road, then try again.
        if (_blockedLooks > 0) {
            --_blockedLooks;
            _sidestepped = true;
            return glm::normalize(Vector2(_sidestep, -0.3f));
        }
        Vector3 door = part->transform().position() + Vector3(0, 0, part->Length() + 1.5f);
        return PathTo(p, door);
    }
    _blockedLooks = 0;
    return {0, 0};
}

} // namespace game
