#pragma once
// Adds the engine layer's services to a fresh engine, in the order they depend on each other: saves and
// settings, the network monitor, the SDKs (analytics, social, ads), tweens, the object pool, physics,
// navigation, animation and audio. Used by the application and by test fixtures that want the whole engine.

#include "platform/core/Engine.h"

#include <functional>
#include <string>

namespace platform {

struct ServicesConfig {
    std::string dataDir;          ///< where save.db lives; empty: an in-memory store (tests, simulations)
    bool openAudioDevice = false; ///< windowed runs play sound; headless records requests only
    /// Whether the device has a network, asked at most once a frame (NetworkMonitor); empty: always up, so
    /// that tests and simulations do not hang on the machine's network. The application passes the device.
    std::function<bool()> network = {};
};

/// Installs every service. False, with `error` set to a sentence for the player, when the save database
/// cannot be opened at all (a set-aside corrupt file is not an error: it is logged and the game starts
/// fresh).
bool InstallEngineServices(Engine& engine, const ServicesConfig& config, std::string& error);

} // namespace platform
