#pragma once
// The window's watch over the assets: once a second it looks at the modification times of the files
// under assets/data, assets/models and assets/ui. A changed model file or enemies.json is loaded at once
// and takes effect at the next level start; changed sprites show at once. A change that fails to load
// keeps the old version and puts the loader's message on the screen. Headless runs, screenshots, the
// simulator and the browser build never watch files.

#include "platform/core/Component.h"

#include <filesystem>
#include <map>
#include <string>

namespace game {

class AssetWatch final : public platform::Component {
public:
    float interval = 1.0f; ///< [Units: s of real time] between two looks at the files

    /// Puts the reloads waiting for a level start into effect; the game scene's builder calls it first.
    static void ApplyPendingReloads();

private:
    void Awake() override;
    void Update() override;
    void Scan(bool report);
    void Report(const std::string& message);

    float _nextScan = 0.0f;
    int _lastState = -1; ///< the game state seen last frame

    std::map<std::string, std::filesystem::file_time_type> _stamps;
};

} // namespace game
