#pragma once
// The windowed loop: SDL events into the engine, one engine frame, the renderer and the inspector in the
// Render phase, the swap, then the frame cap. With --screenshot it runs at a fixed 1/60 s without waiting
// and writes the last frame to a PNG.

#include "platform/app/Application.h"

#include <cstdint>
#include <functional>

namespace platform {

class AppWindow;

/// How a windowed run ended.
struct WindowRunResult {
    int64_t frames = 0; ///< frames run
    int exitCode = 0;   ///< 0, or 1 when the screenshot could not be made
};

/// Runs frames in the open `window` until --frames or --seconds is reached, the game asks to quit, the
/// window is closed, `stopRequested()` turns true or the game's shouldQuit says so. Frames are capped at
/// AppState::targetFrameRate (the display's rate, else 60, when it is -1) unless --fixed-dt or
/// --screenshot is given; the screen saver follows AppState::screenNeverSleeps.
WindowRunResult RunWindowLoop(Engine& engine, AppWindow& window, const AppOptions& options,
                              const GameHooks& hooks, const std::function<bool()>& stopRequested);

} // namespace platform
