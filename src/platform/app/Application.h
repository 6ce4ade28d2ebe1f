#pragma once
// The application around the engine: the command line, the data directory, the log file, and the loops
// that run frames (headless here; the windowed loop in WindowLoop.h). Exit codes: 0 success, 1 a run-time
// failure (no GL context, no screenshot), 2 bad arguments or bad data.

#include "platform/core/Engine.h"

#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace platform {

/// The common command line.
struct AppOptions {
    bool headless = false;
    int frames = -1;       ///< stop after this many frames; -1: no limit
    double seconds = -1.0; ///< stop after this much game time; -1: no limit
    bool fixedDt = false;  ///< every frame advances exactly 1/60 s, as fast as the machine goes
    float timeScale = 1.0f;
    uint32_t seed = 1;
    bool seedGiven = false;
    std::string dataDir;                ///< resolved: never empty after parsing
    LogLevel logLevel = LogLevel::Info; ///< the log file's level; also the terminal's when given
    bool logLevelGiven = false;         ///< --log-level was given: the terminal shows that level too
    bool noDisplayRun = false;          ///< a window was wanted, but there is no display: the fallback run
    std::string screenshot; ///< render offscreen at a fixed 1/60 s, write a PNG of frame `frames`, exit
    int windowWidth = 540;
    int windowHeight = 960;
    std::string scene;       ///< a named scene instead of the game ("test")
    std::string record;      ///< write every frame's input here (InputRecording.h)
    std::string replay;      ///< play a recording's input instead of the real one (and its seed and screen)
    bool traceSaves = false; ///< print every committed save to standard error
    bool stats = false;      ///< at exit, print frame times, draw calls and peak memory on standard output
    /// --network up|down: what the device answers when asked for a network, for the whole run; unset: the
    /// device itself. A replay plays back the recorded network instead, whatever this says.
    std::optional<bool> network;
};

/// What the game plugs into the application.
struct GameHooks {
    std::function<void(CLI::App&)> addOptions; ///< the game's own flags
    /// Once the command line is parsed, before anything starts: the game's defaults that hang on its own
    /// flags (the bot plays with the network up unless --network says otherwise).
    std::function<void(AppOptions&)> afterParse;
    /// Registers scenes and services; a non-zero result ends the run with that exit code.
    std::function<int(Engine&, const AppOptions&)> setUp;
    /// Asked after every frame; true ends the run.
    std::function<bool(Engine&)> shouldQuit;
    /// With --screenshot: asked after every frame until it first answers true; --frames then counts from
    /// that frame (empty: from the start). Lets the game aim a screenshot at a moment of play.
    std::function<bool(Engine&)> screenshotMoment;
    /// Before each frame, with the frame's real delta: may replace it; false ends the run (set by the
    /// application itself for replays).
    std::function<bool(Engine&, float& dt)> beforeFrame;
    /// With no display for the window asked for: may turn `options` into the game's own headless run and
    /// return the line that says so; an empty answer keeps the engine's short run (LaunchPlan.h).
    std::function<std::string(AppOptions&)> noDisplayRun;
    /// After the last frame; the result is the exit code.
    std::function<int(Engine&, const AppOptions&)> finish;
};

/// Parses the command line into `out`. Returns -1 to go on, else the exit code (0 for --help/--version,
/// 2 with usage on standard error for bad arguments).
int ParseCommandLine(int argc, char** argv, AppOptions& out, const GameHooks& hooks);
/// Parses, sets up and runs; returns the process exit code. Picks the loop (LaunchPlan.h): --headless or
/// no display runs headless (the latter the game's run or a short one, saying so on standard error). The
/// log file takes lines from --log-level (default info) up; the terminal shows warnings and errors only,
/// or the --log-level given. --screenshot renders on SDL's
/// offscreen driver, otherwise a window. The Inspector (every run) and the Renderer (windowed runs) are
/// engine services before `hooks.setUp` runs.
int RunApplication(int argc, char** argv, const GameHooks& hooks);
/// The headless loop: frames until a limit, a quit request or a signal. Returns the frames run.
int64_t RunHeadlessLoop(Engine& engine, const AppOptions& options, const GameHooks& hooks);

} // namespace platform
