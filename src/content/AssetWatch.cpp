#include "content/AssetWatch.h"

#include "ai/EnemyConfig.h"
#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "content/ModelFiles.h"
#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/DataReader.h"
#include "platform/pool/ObjectPool.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasController.h"

#include <optional>
#include <vector>

namespace game {

namespace {

struct Pending {
    std::optional<std::vector<EnemyConfig::EnemyValues>> enemies;
};

Pending& Waiting()
{
    static Pending p;
    return p;
}

} // namespace

void AssetWatch::ApplyPendingReloads()
{
    Pending& p = Waiting();
    if (p.enemies) {
        Data().enemies.Data = std::move(*p.enemies);
        p.enemies.reset();
        platform::Log::Info("assets: assets/data/enemies.json reloaded");
    }
    if (UseReloadedModelFiles()) {
        // Resting instances of the models were built with the old looks: the pool builds new ones.
        if (platform::ObjectPool* pool = platform::ObjectPool::Current()) {
            GameTemplates& t = Templates();
            for (const platform::Template* tp :
                 {&t.toilet, &t.boss, &t.muzzleFlash, &t.impact, &t.explosion, &t.coin, &t.experience})
                pool->Clear(*tp);
            for (const std::vector<platform::Template>* list :
                 {&t.bullets, &t.leftBuildings, &t.rightBuildings})
                for (const platform::Template& tp : *list)
                    pool->Clear(tp);
        }
        platform::Log::Info("assets: model files reloaded");
    }
}

void AssetWatch::Awake()
{
    gameObject().DontDestroyOnLoad();
    Scan(false);
    _nextScan = platform::Time::unscaledTime() + interval;
}

void AssetWatch::Update()
{
    // A level ends in the menu (a win) or in a scene load (the game scene's builder applies them too).
    const GameController* game = GameController::instance;
    const int state = game ? static_cast<int>(game->CurrentGameState()) : -1;
    if (state != _lastState && game && game->CurrentGameState() == GameState::Menu)
        ApplyPendingReloads();
    _lastState = state;
    if (platform::Time::unscaledTime() < _nextScan)
        return;
    _nextScan = platform::Time::unscaledTime() + interval;
    Scan(true);
}

void AssetWatch::Report(const std::string& message)
{
    platform::Log::Error("assets: {}", message);
    GameController* game = GameController::instance;
    if (game && game->canvasController)
        game->canvasController->ShowMessage(message, "");
}

void AssetWatch::Scan(bool report)
{
    namespace fs = std::filesystem;
    bool models = false, enemies = false, sprites = false;
    for (const char* folder : {"data", "models", "ui"}) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(platform::AssetPath(folder), ec)) {
            std::error_code stampError;
            const auto stamp = e.last_write_time(stampError);
            if (stampError || !e.is_regular_file(stampError))
                continue;
            const std::string name = std::string(folder) + "/" + e.path().filename().string();
            auto [it, fresh] = _stamps.try_emplace(name, stamp);
            if (!fresh && it->second == stamp)
                continue;
            it->second = stamp;
            if (!report)
                continue;
            if (name.starts_with("models/"))
                models = true;
            else if (name == "data/enemies.json")
                enemies = true;
            else if (name.starts_with("ui/sprites."))
                sprites = true;
            else
                platform::Log::Info("assets: {} changed: it is read at the next start", name);
        }
    }
    std::string error;
    if (models) {
        bool changed = false;
        if (!ReloadChangedModelFiles(changed, error))
            Report(error);
    }
    if (enemies) {
        EnemyConfig fresh;
        if (!fresh.LoadFile(error))
            Report(error);
        else
            Waiting().enemies = std::move(fresh.Data);
    }
    if (sprites) {
        if (platform::UiSystem* ui = platform::UiSystem::Current(); ui && !ui->ReloadSprites(error))
            Report(error);
    }
}

} // namespace game
