#pragma once
// The whole game headless for a benchmark, built from the shipped data with the real scene builder: an
// engine like the headless game's, the first level started from the menu and filled up to a wanted count of
// live toilets on its shipped part (the part's own spawn points first, then more from the same template on
// a grid over its road), and the trick that keeps such a fight going with the count fixed.

#include "bot/Bot.h"

#include "ai/AICharacter.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/GameTemplates.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "support/BenchServices.h"

#include <memory>
#include <string>

namespace benchsupport {

using namespace platform;

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr int kScreenW = 540;
inline constexpr int kScreenH = 960;

/// The data is read once per process, as the game does (scene reloads reuse it).
inline bool EnsureData(std::string& error)
{
    static bool loaded = false;
    static std::string loadError;
    if (!loaded) {
        loaded = true;
        game::LoadGameData(loadError);
    }
    error = loadError;
    return error.empty();
}
/// An engine like the headless game's: every service with an in-memory store, the --window screen, and
/// the game scene registered as build index 0 (with the bot when asked).
struct Game {
    explicit Game(bool withBot, int botLevels = -1)
    {
        EngineConfig config;
        config.seed = 1;
        config.logToStderr = false;
        engine = std::make_unique<Engine>(config);
        benchsupport::InstallSceneServices(*engine);
        engine->app.headless = true;
        ok = InstallEngineServices(*engine, {}, error) && EnsureData(error);
        if (!ok)
            return;
        engine->input.screenWidth = kScreenW;
        engine->input.screenHeight = kScreenH;
        Camera::SetScreenSize(kScreenW, kScreenH);
        engine->RegisterScene(0, [withBot, botLevels] {
            game::BuildGameScene();
            if (withBot)
                GameObject::Create("Bot")->AddComponent<game::Bot>()->levelsToPlay = botLevels;
        });
        engine->BuildScene(0);
    }
    void Frame() { engine->Frame(kDt); }

    std::unique_ptr<Engine> engine;
    std::string error;
    bool ok = false;
};

/// Starts the first level from the menu and fills the part up to `enemies` live toilets. False when the
/// level never starts or the count cannot be reached.
inline bool StartCombat(Game& g, int enemies, std::string& error)
{
    game::GameController* gc = game::GameController::instance;
    for (int i = 0; i < 600 && gc && !gc->IsCanStart(); ++i)
        g.Frame();
    if (!gc || !gc->IsCanStart()) {
        error = "the start gate never opened";
        return false;
    }
    gc->ButtonStartGame();
    game::LevelPart* part = nullptr;
    for (int i = 0; i < 120; ++i) {
        g.Frame();
        part = game::LevelGenerator::instance ? game::LevelGenerator::instance->CurrentPart() : nullptr;
        if (gc->CurrentGameState() == game::GameState::Game && part && part->AllEnemiesIsSpawned() &&
            !gc->EnemyList().empty())
            break;
    }
    if (!part || gc->EnemyList().empty()) {
        error = "the level did not spawn its enemies";
        return false;
    }
    // Extra toilets on a grid over the road of the part, from its near end on.
    const Template& toilet = game::Templates().toilet;
    Transform& pt = part->transform();
    const int have = static_cast<int>(gc->EnemyList().size());
    for (int i = have; i < enemies; ++i) {
        int k = i - have;
        Vector3 local(-2.7f + 1.35f * static_cast<float>(k % 5), 0.0f,
                      7.0f + 2.0f * static_cast<float>(k / 5));
        Instantiate(toilet, pt.position() + local, pt.rotation(), &pt);
    }
    for (int i = 0; i < 5; ++i)
        g.Frame();
    if (static_cast<int>(gc->EnemyList().size()) != enemies) {
        error = "expected " + std::to_string(enemies) + " enemies, have " +
                std::to_string(gc->EnemyList().size());
        return false;
    }
    return true;
}

/// Between frames: strikes for 0, the wounded healed (the game benchmark's steady combat: the fight goes on
/// for ever with a fixed count).
inline void KeepFighting()
{
    for (game::AICharacter* e : game::GameController::instance->EnemyList()) {
        e->damage = Vector2(0.0f);
        if (e->CurrHp() < 0.5f * e->maxHp)
            e->SetCurrHp(e->maxHp);
    }
}

} // namespace benchsupport
