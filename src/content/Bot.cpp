#include "content/Bot.h"

#include "ai/AICharacter.h"
#include "content/GameData.h"
#include "content/GameLayers.h"
#include "content/GameScene.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cstdio>

namespace game {

using namespace platform;

namespace {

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
    if (!_holding) {
        _stickOrigin = {static_cast<float>(Input().screenWidth) * 0.5f,
                        static_cast<float>(Input().screenHeight) * 0.22f};
        Input().PushPointer({0, PointerPhase::Down, _stickOrigin});
        _holding = true;
    }
    // The thumb leans most of the way to the rim: any lean is full speed, only the direction counts.
    Vector2 offset = direction / len * (140.0f * CanvasScale());
    Input().PushPointer({0, PointerPhase::Move, _stickOrigin + offset});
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
    PlayerController* player =
        GameController::instance ? GameController::instance->playerController : nullptr;
    int killed = 0;
    for (AICharacter* e : _seen)
        killed += e->IsDead() ? 1 : 0;
    std::printf("level %d counter %d part %d seconds %.1f killed %d health %d result %s\n", _startLevel + 1,
                _startLevel, _startPart, Time::time() - _startTime, killed,
                player ? static_cast<int>(player->CurrHp()) : 0, result);
    std::fflush(stdout);
}

void Bot::Update()
{
    GameController* game = GameController::instance;
    LevelGenerator* track = LevelGenerator::instance;
    if (_done || !game || !track || !game->playerController)
        return;
    PlayerController& player = *game->playerController;
    bool inGame = game->CurrentGameState() == GameState::Game;

    if (inGame && !_wasInGame) {
        _startLevel = track->CurLevel();
        _startPart = track->GetIndexCurLevel();
        _startTime = Time::time();
        _noTargetTime = 0.0f;
        _seen.clear();
    }
    if (!inGame && _wasInGame) {
        Steer({0, 0});
        Report("win");
        ++_finished;
        if (levelsToPlay >= 0 && _finished >= levelsToPlay) {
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
        Steer({0, 0});
        Report("lose");
        _lost = true;
        _done = true;
        App::Quit();
        return;
    }

    // A level that drags on this long means the bot is stuck: end the run as a failure, never hang.
    if (Time::time() - _startTime > kGiveUpSeconds) {
        Steer({0, 0});
        Report("timeout");
        _lost = true;
        _done = true;
        App::Quit();
        return;
    }

    for (AICharacter* e : game->EnemyList())
        if (std::find(_seen.begin(), _seen.end(), e) == _seen.end())
            _seen.push_back(e);

    Vector3 p = player.transform().position();
    AICharacter* nearest = nullptr;
    float best = 1e9f;
    for (AICharacter* e : game->EnemyList()) {
        if (e->IsDead())
            continue;
        float d = glm::length(e->transform().position() - p);
        if (d < best) {
            best = d;
            nearest = e;
        }
    }
    LevelPart* part = track->CurrentPart();
    if (nearest) {
        Vector3 e = nearest->transform().position();
        Vector3 away = p - e;
        away.y = 0.0f;
        float keep = keepAway + (nearest->Height() > 2.5f ? 2.0f : 0.0f);
        // No target for a while (an enemy hidden behind cover or out of range): go and find one.
        _noTargetTime = player.CurrentTarget() ? 0.0f : _noTargetTime + Time::deltaTime();
        if (_noTargetTime > 2.0f && best >= keep) {
            Steer(PathTo(p, e));
        } else if (best < keep && glm::length(away) > 1e-3f) {
            Vector2 dir = Vector2(away.x, away.z) / glm::length(away);
            // Backing into a side wall: slide along it instead.
            if (std::abs(p.x) > 3.2f)
                dir.x = p.x > 0 ? -0.7f : 0.7f;
            Steer(dir);
        } else if (best > closeIn) {
            Steer(PathTo(p, e));
        } else {
            Steer({0, 0});
        }
        return;
    }
    if (part && game->EnemyList().empty() && part->AllEnemiesIsSpawned()) {
        Vector3 door = part->transform().position() + Vector3(0, 0, part->Length() + 1.5f);
        Steer(PathTo(p, door));
        return;
    }
    Steer({0, 0});
}

} // namespace game
