#pragma once
// The window's watch over the assets: once a second it looks at the modification times of the files
// under assets/data (with its localisation folder), assets/models and assets/ui.
//
// A changed data file is read again with every data file, by the loaders and checks of start-up. Loaded,
// it waits for the next level start: the watch starts the level again (a fresh scene, the pools emptied,
// the templates rebuilt from the new data) as soon as the menu is idle, after a win or at launch; a loss's
// restart does the same. Saved progress is untouched: it lives in the save store. Screen animations of
// layouts.json take effect at once when the screens' panels stay the same. items.json, ads.json,
// physics.json and models.json hold what the running game is wired to (the weapons in hand and in the
// inventory, the ad network, the layers, the model table): they are checked, and the screen says that
// they take effect after a restart; so does a levels.json with another set of parts (models.json names a
// ground file per part), and one whose lengths the ground files do not span fails with start-up's message. A
// changed model file is loaded at once and used from the next level start too; changed sprites show at once.
//
// A change that fails to load keeps the old version and puts the loader's message on the screen (a pill
// at the top that wraps the message over as many lines as it needs) until the file loads again.
// Headless runs, screenshots, the simulator and the browser build never watch files.

#include "platform/core/Component.h"
#include "platform/core/ObjectHandle.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Image;
class RectTransform;
class Text;
} // namespace platform

namespace game {

/// When a reloaded data file takes effect.
enum class DataReloadTime {
    NextLevel, ///< at the next level start
    AtOnce,    ///< at once where it can (layouts.json), else at the next level start
    Restart,   ///< after a restart: the running game is wired to it
};

/// When the data file `file` (a name under assets/data: "levels.json", "localisation/en.json") takes
/// effect once reloaded.
DataReloadTime ReloadTimeOf(const std::string& file);

class AssetWatch final : public platform::Component {
public:
    float interval = 1.0f; ///< [Units: s of real time] between two looks at the files

    /// Whether a run watches its files: a window that draws and takes no screenshot (never the browser).
    static bool Wanted(bool headless, bool screenshot);
    /// Adds the watch to the running scene (kept across scene loads) when Wanted; null otherwise.
    static AssetWatch* StartIfWanted(bool headless, bool screenshot);

    /// Reads the data files again after the files `changed` (names under assets/data). Loaded, what they
    /// hold waits for the next level start (see ReloadTimeOf) and a standing data message goes away;
    /// otherwise the running data stays and the loader's message is shown.
    static void DataFilesChanged(const std::vector<std::string>& changed);
    /// Something loaded waits for the next level start.
    static bool ReloadWaiting();
    /// Puts the reloads waiting for a level start into effect; the game scene's builder calls it first.
    static void ApplyPendingReloads();
    /// The text the watch shows now: the standing load errors, then the notes; empty when none.
    static std::string ShownText();
    /// Forgets every waiting reload, error and note (tests).
    static void Reset();

private:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Scan(bool report);
    void ShowPill();
    void TryLayoutsNow();

    float _nextScan = 0.0f;
    float _idleSince = -1.0f; ///< [Units: s of real time] when the menu was first seen idle, or -1
    std::string _pillText;    ///< what the pill shows
    platform::ObjectHandle _pill;
    platform::RectTransform* _pillRect = nullptr;
    platform::Image* _pillBack = nullptr;
    platform::Text* _pillLabel = nullptr;

    std::map<std::string, std::filesystem::file_time_type> _stamps;
};

} // namespace game
