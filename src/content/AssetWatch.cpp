#include "content/AssetWatch.h"

#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "content/ModelFiles.h"
#include "flow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/DataReader.h"
#include "platform/data/Localization.h"
#include "platform/pool/ObjectPool.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/CanvasController.h"
#include "ui/LevelCompletePanel.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace game {

namespace {

constexpr float kNoteSeconds = 8.0f;     ///< [Units: s of real time] a note stays on screen
constexpr float kIdleMenuSeconds = 0.5f; ///< [Units: s of real time] the menu stays idle before a reload

struct Note {
    std::string text;
    float until = 0.0f; ///< [Units: s of real time]
};

struct Pending {
    std::unique_ptr<GameData> data; ///< the last good read of every data file
    std::set<std::string> files;    ///< the changed files whose contents wait for the next level start
    bool layouts = false;           ///< layouts.json waits to be tried at once
    bool models = false;            ///< reloaded model files wait
    bool language = false;          ///< the language was read again: texts are set at the next level start
    std::map<std::string, std::string> errors; ///< standing load errors by kind ("data", "models", ...)
    std::vector<Note> notes;
};

Pending& Waiting()
{
    static Pending p;
    return p;
}

void SetError(const std::string& kind, const std::string& message)
{
    platform::Log::Error("assets: {}", message);
    Waiting().errors[kind] = message;
}

void ClearError(const std::string& kind)
{
    Waiting().errors.erase(kind);
}

void AddNote(const std::string& text)
{
    platform::Log::Info("assets: {}", text);
    Waiting().notes.push_back({text, platform::Time::unscaledTime() + kNoteSeconds});
}

// Moves what `file` holds from the fresh read into the running data.
void SwapIn(const std::string& file, GameData& running, GameData& fresh)
{
    if (file == "enemies.json") {
        running.enemies.Data = std::move(fresh.enemies.Data); // the scene sets the templates
    } else if (file == "levels.json") {
        running.levels = std::move(fresh.levels);
        // The part templates carry their data: rebuilt at their fixed home for the new track.
        std::vector<platform::Template>& parts = Templates().levelParts;
        parts.clear();
        for (const LevelPartData& d : running.levels)
            parts.push_back(MakeLevelPartTemplate(d));
    } else if (file == "pickups.json") {
        running.pickups = fresh.pickups;
        running.toiletLoot = fresh.toiletLoot;
        running.bossLoot = fresh.bossLoot;
    } else if (file == "player.json") {
        running.player = fresh.player;
    } else if (file == "brains.json") {
        running.brains = std::move(fresh.brains); // shared: an enemy still holding the old one keeps it
    } else if (file == "upgrades.json") {
        running.upgrades = std::move(fresh.upgrades);
    } else if (file == "curves.json") {
        running.curves = std::move(fresh.curves);
    } else if (file == "quests.json") {
        running.quests = std::move(fresh.quests); // progress is in the save store, keyed by name
    } else if (file == "layouts.json") {
        running.layouts = std::move(fresh.layouts);
    }
}

// A screen's panels, by name, in order: the watch swaps animations only where these stay the same.
bool SamePanels(const LayoutsData& a, const LayoutsData& b)
{
    if (a.layouts.size() != b.layouts.size())
        return false;
    for (const LayoutData& la : a.layouts) {
        const LayoutData* lb = b.Find(la.layoutType);
        if (!lb || lb->parts.size() != la.parts.size())
            return false;
        for (size_t i = 0; i < la.parts.size(); ++i)
            if (la.parts[i].panel != lb->parts[i].panel)
                return false;
    }
    return true;
}

// The menu with nothing on top of it: a fresh scene there looks as the menu did and loses nothing.
bool MenuIsIdle()
{
    const GameController* game = GameController::instance;
    if (!game || game->CurrentGameState() != GameState::Menu || !game->canvasController)
        return false;
    CanvasController& cc = *game->canvasController;
    if (cc.CurrentLayout() != LayoutType::Menu || cc.IsLoseShown())
        return false;
    if (const Layout* menu = cc.FindLayout(LayoutType::Menu); menu && menu->IsAnimating())
        return false;
    return !(cc.levelCompletePanel && cc.levelCompletePanel->IsShown());
}

} // namespace

DataReloadTime ReloadTimeOf(const std::string& file)
{
    for (const char* wired : {"items.json", "ads.json", "physics.json", "models.json"})
        if (file == wired)
            return DataReloadTime::Restart;
    return file == "layouts.json" ? DataReloadTime::AtOnce : DataReloadTime::NextLevel;
}

bool AssetWatch::Wanted(bool headless, bool screenshot)
{
#ifdef __EMSCRIPTEN__
    (void)headless;
    (void)screenshot;
    return false; // the page's files are packed: nothing to watch
#else
    return !headless && !screenshot;
#endif
}

AssetWatch* AssetWatch::StartIfWanted(bool headless, bool screenshot)
{
    if (!Wanted(headless, screenshot))
        return nullptr;
    return platform::GameObject::Create("AssetWatch")->AddComponent<AssetWatch>();
}

void AssetWatch::DataFilesChanged(const std::vector<std::string>& changed)
{
    if (changed.empty())
        return;
    Pending& p = Waiting();
    std::vector<std::string> files;
    for (const std::string& file : changed) {
        if (!file.starts_with("localisation/")) {
            files.push_back(file);
            continue;
        }
        // The language's own loader keeps the old table when the new one fails.
        std::string error;
        if (!platform::Localization::LoadLanguage(platform::Localization::CurrentLanguage(), error)) {
            SetError("localisation", error);
        } else {
            ClearError("localisation");
            p.language = true;
            platform::Log::Info("assets: {} reloaded", platform::DataFileName(file));
        }
    }
    if (files.empty())
        return;
    auto fresh = std::make_unique<GameData>();
    std::string error;
    if (!ReadGameData(*fresh, &Data(), error)) {
        SetError("data", error);
        return;
    }
    const bool levels = std::find(files.begin(), files.end(), "levels.json") != files.end();
    // The level parts' files are named in models.json, read at start-up only: another set of parts needs a
    // restart. The running grounds must span the new lengths, as start-up checks.
    const bool partsKept = fresh->models == Data().models;
    if (levels && partsKept && !GroundsFit(fresh->levels, error)) {
        SetError("data", error);
        return;
    }
    ClearError("data");
    // Every read holds every file as it is now: the newest one serves all the changes waiting.
    for (const std::string& file : files) {
        const DataReloadTime time =
            file == "levels.json" && !partsKept ? DataReloadTime::Restart : ReloadTimeOf(file);
        switch (time) {
        case DataReloadTime::Restart:
            AddNote(platform::DataFileName(file) + " loaded: it takes effect after a restart");
            break;
        case DataReloadTime::AtOnce:
            p.layouts = true;
            platform::Log::Info("assets: {} reloaded", platform::DataFileName(file));
            break;
        case DataReloadTime::NextLevel:
            p.files.insert(file);
            platform::Log::Info("assets: {} reloaded: it takes effect at the next level start",
                                platform::DataFileName(file));
            break;
        }
    }
    if (!p.files.empty() || p.layouts)
        p.data = std::move(fresh);
    // A reloaded ground file is checked against the parts it will be drawn on.
    CheckGroundsAgainst(p.data && p.files.contains("levels.json") ? &p.data->levels : nullptr);
}

bool AssetWatch::ReloadWaiting()
{
    const Pending& p = Waiting();
    return !p.files.empty() || p.models || p.language;
}

void AssetWatch::ApplyPendingReloads()
{
    Pending& p = Waiting();
    bool any = p.language;
    if (p.data) {
        std::set<std::string> files = std::move(p.files);
        if (p.layouts)
            files.insert("layouts.json");
        for (const std::string& file : files) {
            SwapIn(file, Data(), *p.data);
            platform::Log::Info("assets: {} in use", platform::DataFileName(file));
        }
        any = any || !files.empty();
    }
    CheckGroundsAgainst(nullptr);
    p.data.reset();
    p.files.clear();
    p.layouts = false;
    p.language = false;
    p.models = false;
    if (UseReloadedModelFiles()) {
        any = true;
        platform::Log::Info("assets: model files in use");
    }
    // Resting instances were built from the old data and looks: the pools build new ones. (The scene
    // that held the ones in use has gone.)
    if (any)
        if (platform::ObjectPool* pool = platform::ObjectPool::Current())
            pool->Clear();
}

std::string AssetWatch::ShownText()
{
    Pending& p = Waiting();
    const float now = platform::Time::unscaledTime();
    std::erase_if(p.notes, [now](const Note& n) { return n.until <= now; });
    std::string text;
    for (const auto& [kind, message] : p.errors)
        text += (text.empty() ? "" : "\n") + message;
    for (const Note& n : p.notes)
        text += (text.empty() ? "" : "\n") + n.text;
    return text;
}

void AssetWatch::Reset()
{
    CheckGroundsAgainst(nullptr);
    Waiting() = Pending{};
    (void)UseReloadedModelFiles();
}

void AssetWatch::Awake()
{
    gameObject().DontDestroyOnLoad();
    Scan(false);
    _nextScan = platform::Time::unscaledTime() + interval;
}

void AssetWatch::OnDestroy()
{
    if (platform::IsAlive(_pill))
        platform::GameObject::Destroy(&_pillRect->gameObject());
}

void AssetWatch::Update()
{
    if (platform::Time::unscaledTime() >= _nextScan) {
        _nextScan = platform::Time::unscaledTime() + interval;
        Scan(true);
    }
    TryLayoutsNow();
    ShowPill();
    // The next level starts from a fresh scene once the menu has settled (a win's panel closed, no chest
    // open); a loss's restart loads one anyway.
    if (!ReloadWaiting() || !MenuIsIdle()) {
        _idleSince = -1.0f;
        return;
    }
    const float now = platform::Time::unscaledTime();
    if (_idleSince < 0.0f)
        _idleSince = now;
    if (now - _idleSince < kIdleMenuSeconds)
        return;
    _idleSince = -1.0f;
    platform::Log::Info("assets: the level starts again with the reloaded files");
    platform::SceneManager::LoadScene(0);
}

void AssetWatch::TryLayoutsNow()
{
    Pending& p = Waiting();
    if (!p.layouts || !p.data)
        return;
    const GameController* game = GameController::instance;
    if (!game || !game->canvasController)
        return;
    GameData& running = Data();
    if (!SamePanels(running.layouts, p.data->layouts)) {
        // Other panels need the screens built again: that is the next level start's fresh scene.
        p.layouts = false;
        p.files.insert("layouts.json");
        platform::Log::Info("assets: {} names other panels: it takes effect at the next level start",
                            platform::DataFileName("layouts.json"));
        return;
    }
    CanvasController& cc = *game->canvasController;
    for (const Layout& l : cc.layouts)
        if (l.IsAnimating())
            return; // a screen is switching: after it
    for (Layout& l : cc.layouts) {
        const LayoutData* fresh = p.data->layouts.Find(l.layoutType);
        if (!fresh)
            continue;
        for (size_t i = 0; i < l.layoutParts.size() && i < fresh->parts.size(); ++i) {
            LayoutPart& part = l.layoutParts[i];
            part.showAnimation = fresh->parts[i].showAnimation;
            part.hideAnimation = fresh->parts[i].hideAnimation;
            part.InitializeAnimations(l);
        }
    }
    running.layouts = p.data->layouts; // the animations are shared
    p.layouts = false;
    if (p.files.empty())
        p.data.reset();
    platform::Log::Info("assets: {} in use", platform::DataFileName("layouts.json"));
}

void AssetWatch::ShowPill()
{
    const std::string text = ShownText();
    const GameController* game = GameController::instance;
    CanvasController* cc = game ? game->canvasController : nullptr;
    if (!platform::IsAlive(_pill)) {
        _pillRect = nullptr;
        _pillLabel = nullptr;
        _pillText.clear();
    }
    if (text.empty() || !cc) {
        if (_pillRect)
            _pillRect->gameObject().SetActive(false);
        return;
    }
    if (!_pillRect) {
        // Across the top of the screen under the top bar, above every screen of the canvas.
        auto* canvas = cc->gameObject().GetComponent<platform::RectTransform>();
        _pillRect = platform::CreateUiObject("AssetProblems", canvas);
        _pillRect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        _pillRect->SetPivot({0.5f, 1.0f});
        _pillRect->SetAnchoredPosition({0.0f, -250.0f});
        _pillRect->gameObject().AddComponent<platform::CanvasGroup>()->blocksRaycasts = false;
        _pillBack = _pillRect->gameObject().AddComponent<platform::Image>();
        _pillBack->sprite = platform::UiSystem::Get().GetSprite("bar");
        _pillBack->type = platform::ImageType::Sliced;
        _pillBack->raycastTarget = false;
        platform::RectTransform* line = platform::CreateUiObject("Text", _pillRect);
        line->Stretch(36.0f, 24.0f, 36.0f, 24.0f);
        _pillLabel = line->gameObject().AddComponent<platform::Text>();
        _pillLabel->fontSize = 40;
        _pillLabel->wrap = true;
        _pillLabel->richText = false; // a message quotes the file as typed
        _pillLabel->alignment = platform::TextAnchor::MiddleLeft;
        _pill = _pillRect->gameObject().handle();
    }
    _pillRect->gameObject().SetActive(true);
    _pillRect->transform().SetAsLastSibling();
    if (text == _pillText)
        return;
    _pillText = text;
    _pillBack->color = Waiting().errors.empty() ? platform::ColorFromHex(0x1E3A5A, 0.92f)
                                                : platform::ColorFromHex(0x7A1E24, 0.92f);
    // Laid out in a tall box first: the pill then takes the height of the lines it needs.
    _pillRect->SetSizeDelta({-60.0f, 1200.0f});
    _pillLabel->SetText(text);
    const float height = _pillLabel->Layout() ? _pillLabel->layoutSize().y : 120.0f;
    _pillRect->SetSizeDelta({-60.0f, std::clamp(height + 48.0f, 100.0f, 1200.0f)});
}

void AssetWatch::Scan(bool report)
{
    namespace fs = std::filesystem;
    bool models = false, sprites = false;
    std::vector<std::string> dataFiles;
    for (const char* folder : {"data", "models", "ui"}) {
        std::error_code ec;
        const fs::path base = platform::AssetPath(folder);
        for (auto it = fs::recursive_directory_iterator(base, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code stampError;
            const auto stamp = it->last_write_time(stampError);
            if (stampError || !it->is_regular_file(stampError))
                continue;
            const std::string relative = it->path().lexically_relative(base).generic_string();
            const std::string name = std::string(folder) + "/" + relative;
            auto [at, fresh] = _stamps.try_emplace(name, stamp);
            if (!fresh && at->second == stamp)
                continue;
            at->second = stamp;
            if (!report)
                continue;
            if (name.starts_with("models/"))
                models = true;
            else if (name.starts_with("data/") && name.ends_with(".json"))
                dataFiles.push_back(relative);
            else if (name.starts_with("ui/sprites."))
                sprites = true;
        }
    }
    DataFilesChanged(dataFiles);
    std::string error;
    if (models) {
        bool changed = false;
        if (!ReloadChangedModelFiles(changed, error)) {
            SetError("models", error);
        } else if (changed) {
            ClearError("models");
            Waiting().models = true;
            platform::Log::Info("assets: model files reloaded: they take effect at the next level start");
        }
    }
    if (sprites) {
        if (platform::UiSystem* ui = platform::UiSystem::Current(); ui && !ui->ReloadSprites(error))
            SetError("sprites", error);
        else
            ClearError("sprites");
    }
}

} // namespace game
