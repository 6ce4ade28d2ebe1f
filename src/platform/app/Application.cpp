#include "platform/app/Application.h"

#include "platform/app/AppSession.h"
#include "platform/app/DataDir.h"
#include "platform/app/EnginePanels.h"
#include "platform/app/EngineServices.h"
#include "platform/app/InputRecording.h"
#include "platform/app/Inspector.h"
#include "platform/app/LaunchPlan.h"
#include "platform/app/RunStats.h"
#include "platform/app/Window.h"
#include "platform/app/WindowLoop.h"
#if defined(__EMSCRIPTEN__)
#include "platform/app/WebPage.h"
#endif
#include "platform/save/SaveStore.h"
#include "platform/sdk/Reachability.h"
#include "platform/ui/UiSystem.h"

#if FP_HAVE_RENDER
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#endif

#include "platform/data/DataHash.h"
#include "platform/data/DataReader.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

#ifndef FP_VERSION
// Fallback for builds that do not define the version. It has to be a string literal, because it is
// appended to a std::string for --version.
#define FP_VERSION "0.1.0"
#endif

namespace platform {

namespace {
#if !defined(__EMSCRIPTEN__)
/// Set once the frame loop has ended: a stop signal during the shutdown that follows needs no watchdog.
std::atomic<bool> g_loopEnded{false};
#endif

void OnStopSignal(int)
{
    App::RequestStop();
#if !defined(__EMSCRIPTEN__)
    // The loop ends the run before its next frame, and long loops inside a frame look at the request too.
    // A frame stuck where nothing looks (a hang) would keep the game running for good: after a second the
    // alarm ends it, keeping what the save store has committed.
    if (!g_loopEnded.load())
        alarm(1);
#endif
}

#if !defined(__EMSCRIPTEN__)
void OnStopTimeout(int)
{
    static const char kMessage[] = "flushpoint: a frame did not end within a second of the stop signal; "
                                   "stopped in it\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(1);
}
#endif

bool ParseWindowSize(const std::string& text, int& w, int& h)
{
    int a = 0, b = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192)
        return false;
    w = a;
    h = b;
    return true;
}
/// Two lines per save, written straight to the unbuffered standard error from the writer thread:
/// "saving <key> <value>" just before the write and "save <key> <value>" once it committed. A killed process
/// has then reported what can be in the file: the last committed value, or the one it was writing.
void TraceSaves(Engine& engine)
{
    if (SaveStore* store = engine.GetService<SaveStore>())
        store->SetWriteObserver([](std::string_view key, int64_t value, bool committed) {
            std::fprintf(stderr, "%s %.*s %lld\n", committed ? "save" : "saving",
                         static_cast<int>(key.size()), key.data(), static_cast<long long>(value));
        });
}
/// The run without a display: the game's own (a bot game, say) or the engine's short one, and a line saying
/// which.
void FallBackToHeadless(AppOptions& options, const GameHooks& hooks)
{
    options.noDisplayRun = true;
    std::string says = hooks.noDisplayRun ? hooks.noDisplayRun(options) : std::string();
    if (says.empty()) {
        ApplyNoDisplayFallback(options);
        says = NoDisplayMessage();
    }
    options.headless = true;
    std::fprintf(stderr, "flushpoint: %s\n", says.c_str());
}

} // namespace

int ParseCommandLine(int argc, char** argv, AppOptions& out, const GameHooks& hooks)
{
    CLI::App app{"Flushpoint: a one-thumb action game", "flushpoint"};
    app.set_version_flag("--version", std::string("flushpoint ") + FP_VERSION);
    std::string logLevel = "info";
    std::string window = "540x960";
    std::string network;
    app.add_flag("--headless", out.headless, "run without a window");
    app.add_option("--frames", out.frames, "stop after N frames")->check(CLI::Range(0, 1 << 30));
    // A range lets "nan" through (no comparison holds for it), and a time scale of nan froze the game.
    const CLI::Validator finite(
        [](std::string& text) {
            return std::isfinite(std::strtod(text.c_str(), nullptr)) ? std::string()
                                                                     : "expected a number, got " + text;
        },
        "FINITE");
    app.add_option("--seconds", out.seconds, "stop after S seconds of game time")
        ->check(finite)
        ->check(CLI::Range(0.0, 1e7));
    app.add_flag("--fixed-dt", out.fixedDt, "advance every frame by exactly 1/60 s, as fast as possible");
    app.add_option("--time-scale", out.timeScale, "game speed multiplier")
        ->check(finite)
        ->check(CLI::Range(0.0, 100.0));
    app.add_option("--seed", out.seed, "seed of the random numbers");
    app.add_option("--data-dir", out.dataDir, "where saves, logs and analytics go");
    app.add_option("--log-level", logLevel, "debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
    app.add_option("--screenshot", out.screenshot,
                   "render, write this PNG after --frames (default 30), exit");
    app.add_option("--window", window, "window size WxH (default 540x960)");
    app.add_option("--scene", out.scene, "start a named scene instead of the game (test, models, rewarded)");
    app.add_option("--record", out.record, "write the seed, the data's hash and every frame's input to FILE");
    app.add_option("--replay", out.replay, "play the input recorded in FILE (no bot), exactly as it ran")
        ->check(CLI::ExistingFile);
    app.add_option("--network", network,
                   "up or down: the device's network for the whole run (default: the device's own; a replay "
                   "plays back the recorded one)")
        ->check(CLI::IsMember({"up", "down"}));
    app.add_flag("--trace-saves", out.traceSaves,
                 "print each save to standard error as it commits: 'save <key> <value>'");
    app.add_flag("--stats", out.stats,
                 "at exit, print frame time percentiles (ms), draw calls per frame and peak memory");
    if (hooks.addOptions)
        hooks.addOptions(app);
#if defined(__EMSCRIPTEN__)
    // The page's query is the command line, and links carry parameters of their own (a portal's or a
    // campaign's): the game takes what it knows and names the rest.
    app.allow_extras();
#endif
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "flushpoint: %s\n\n%s", e.what(), app.help().c_str());
        return 2;
    }
    if (!ParseWindowSize(window, out.windowWidth, out.windowHeight)) {
        std::fprintf(stderr, "flushpoint: --window: expected WxH between 64 and 8192, got '%s'\n\n%s",
                     window.c_str(), app.help().c_str());
        return 2;
    }
#if defined(__EMSCRIPTEN__)
    if (out.headless || !out.screenshot.empty()) {
        std::fprintf(stderr,
                     "flushpoint: --headless and --screenshot are for the desktop build; the browser "
                     "build plays in its page\n\n%s",
                     app.help().c_str());
        return 2;
    }
#endif
    if (out.headless && !out.screenshot.empty()) {
        std::fprintf(stderr, "flushpoint: --screenshot renders, so it cannot run --headless\n\n%s",
                     app.help().c_str());
        return 2;
    }
#if defined(__EMSCRIPTEN__)
    if (!app.remaining().empty()) {
        std::string ignored;
        for (const std::string& word : app.remaining())
            ignored += (ignored.empty() ? "" : " ") + word;
        std::fprintf(stderr, "flushpoint: ignoring page parameters the game does not know: %s\n",
                     ignored.c_str());
    }
#endif
    out.seedGiven = app.count("--seed") > 0;
    out.logLevelGiven = app.count("--log-level") > 0;
    if (!network.empty())
        out.network = network == "up";
    TryParseLogLevel(logLevel, out.logLevel);
    if (out.dataDir.empty())
        out.dataDir = DefaultDataDir();
    if (!out.screenshot.empty() && out.frames < 0)
        out.frames = 30;
    if (hooks.afterParse)
        hooks.afterParse(out);
    return -1;
}

int64_t RunHeadlessLoop(Engine& engine, const AppOptions& options, const GameHooks& hooks)
{
    using Clock = std::chrono::steady_clock;
    const float fixed = 1.0f / 60.0f;
    auto last = Clock::now();
    int64_t frames = 0;
    RunStats* stats = engine.GetService<RunStats>();
    while (!App::IsStopRequested() && !engine.app.quitRequested) {
        if (options.frames >= 0 && frames >= options.frames)
            break;
        if (options.seconds >= 0.0 && engine.time.time >= options.seconds)
            break;
        float dt = fixed;
        if (!options.fixedDt) {
            // Real time, paced at the target frame rate (60 when the game set none). The first frame
            // takes one frame's step at once: there is no frame before it to keep apart from.
            int fps = engine.app.targetFrameRate > 0 ? engine.app.targetFrameRate : 60;
            auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (frames > 0)
                std::this_thread::sleep_until(last + step);
            auto now = Clock::now();
            dt = frames > 0 ? std::chrono::duration<float>(now - last).count()
                            : std::chrono::duration<float>(step).count();
            last = now;
        }
        if (hooks.beforeFrame && !hooks.beforeFrame(engine, dt))
            break;
        if (stats) {
            const auto start = Clock::now();
            engine.Frame(dt);
            stats->AddFrame(std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0);
        } else {
            engine.Frame(dt);
        }
        ++frames;
        if (hooks.shouldQuit && hooks.shouldQuit(engine))
            break;
    }
    return frames;
}

namespace {

/// Parses, prepares the data directory, opens the window, installs the services and sets the game up.
/// Returns -1 when the run can start, else the exit code.
int StartSession(AppSession& session, int argc, char** argv, const GameHooks& gameHooks)
{
    AppOptions& options = session.options;
    int parsed = ParseCommandLine(argc, argv, options, gameHooks);
    if (parsed >= 0)
        return parsed;
    GameHooks& hooks = session.hooks;
    hooks = gameHooks;

    // A replay brings its own seed, screen and speed, and must meet the data it was recorded with.
    const std::string dataHash = options.record.empty() && options.replay.empty()
                                     ? std::string()
                                     : HashDataDirectory(AssetPath("data"));
    if (!options.replay.empty()) {
        Recording rec;
        std::string readError;
        if (!ReadRecording(options.replay, rec, readError)) {
            std::fprintf(stderr, "flushpoint: --replay: %s\n", readError.c_str());
            return 2;
        }
        if (rec.dataHash != dataHash) {
            std::fprintf(
                stderr,
                "flushpoint: --replay: %s was recorded with other designer data (hash %s; the data in "
                "%s hashes to %s): replay it with the data it was made with\n",
                options.replay.c_str(), rec.dataHash.c_str(), AssetPath("data").c_str(), dataHash.c_str());
            return 2;
        }
        options.seed = rec.seed;
        options.seedGiven = true;
        options.windowWidth = rec.screenW;
        options.windowHeight = rec.screenH;
        options.timeScale = rec.timeScale;
        if (options.headless)
            options.fixedDt = true; // no pacing: each frame's length comes from the recording
        session.replayer = std::make_unique<InputReplayer>(std::move(rec));
        hooks.beforeFrame = [r = session.replayer.get(), next = gameHooks.beforeFrame](Engine& e, float& dt) {
            if (next && !next(e, dt))
                return false;
            if (!r->BeforeFrame(e, dt)) {
                e.app.quitRequested = true;
                return false;
            }
            return true;
        };
    }

    std::string error;
    // Before anything in the directory is read or written: a second game there must leave it as it is.
    if (!session.dataDirLock.TryLock(options.dataDir, error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 1;
    }
    if (!PrepareDataDir(options.dataDir, error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 1;
    }
    const DisplayEnvironment env = ReadDisplayEnvironment();
    const LaunchPlan plan = PlanLaunch(options, env);
    session.windowed = plan.loop == LoopKind::Window;
    if (plan.noDisplayFallback)
        FallBackToHeadless(options, hooks);

    EngineConfig config;
    config.seed = options.seedGiven
                      ? options.seed
                      : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    config.dataDir = options.dataDir;
    config.logLevel = options.logLevel;
    session.engine = std::make_unique<Engine>(config);
    Engine& engine = *session.engine;
    // The terminal is for what needs the reader: the file keeps the whole story.
    engine.logger.SetStderrLevel(options.logLevelGiven ? options.logLevel : LogLevel::Warning);
    engine.logger.OpenFile(DataPath(options.dataDir, "flushpoint.log"));
    engine.time.timeScale = options.timeScale;

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#if !defined(__EMSCRIPTEN__)
    std::signal(SIGALRM, OnStopTimeout);
#endif

    AppWindow& window = session.window;
    if (session.windowed) {
        WindowSettings settings;
        settings.width = options.windowWidth;
        settings.height = options.windowHeight;
        if (plan.useOffscreenDriver)
            settings.videoDriver = "offscreen";
        WindowStatus status = window.Open(settings);
        switch (JudgeWindowOpen(options, env, status, window.IsOffscreen())) {
        case OpenOutcome::Run:
            Log::Info("window: {} driver, {}", window.VideoDriver(), window.ContextVersion());
            break;
        case OpenOutcome::FallBackHeadless:
            window.Close();
            session.windowed = false;
            FallBackToHeadless(options, hooks);
            break;
        case OpenOutcome::Fail:
            std::fprintf(stderr, "flushpoint: %s\n", window.Error().c_str());
            return 1;
        }
    }
    engine.app.headless = !session.windowed;
    ServicesConfig services;
    services.dataDir = options.dataDir;
    services.openAudioDevice = session.windowed && options.screenshot.empty();
    if (options.network)
        services.network = [up = *options.network] { return up; };
    else
        services.network = Reachability::AnyInterfaceUp;
    if (!InstallEngineServices(engine, services, error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 1;
    }
    if (options.traceSaves)
        TraceSaves(engine);
    if (options.stats)
        engine.AddService(std::make_unique<RunStats>());
    AddEnginePanels(engine, engine.AddService(std::make_unique<Inspector>()));
#if FP_HAVE_RENDER
    // Before the renderer, so that the world outlives it (services go in reverse order).
    RenderWorld::Install(engine);
#endif
    if (session.windowed) {
#if FP_HAVE_RENDER
        Renderer& renderer = engine.AddService(std::make_unique<Renderer>());
        if (!renderer.Initialize()) {
            std::fprintf(stderr, "flushpoint: the renderer cannot start on %s (details in the log)\n",
                         window.ContextVersion().c_str());
            return 1;
        }
#endif
    } else {
        // Headless runs still have a screen for the UI's layout and the camera's aspect: the --window size.
        engine.input.screenWidth = options.windowWidth;
        engine.input.screenHeight = options.windowHeight;
#if FP_HAVE_RENDER
        Camera::SetScreenSize(options.windowWidth, options.windowHeight);
#endif
    }
    // After the renderer, which it draws its overlay into.
    UiSystem::Install(engine);

    if (!options.record.empty() && !session.recorder.Start(engine, options.record, dataHash, error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 1;
    }
    if (session.replayer) {
        const std::string start = InstallStateHash(engine);
        if (!session.replayer->StartState().empty() && session.replayer->StartState() != start) {
            std::fprintf(stderr,
                         "flushpoint: --replay: %s began on an install with other saves or analytics than %s "
                         "has now: replay it into a data directory as the recorded run's was at its start "
                         "(for a run from a fresh install: a new, empty --data-dir)\n",
                         options.replay.c_str(), options.dataDir.c_str());
            return 2;
        }
        session.replayer->Attach(engine);
    }
    if (hooks.setUp) {
        int rc = hooks.setUp(engine, options);
        if (rc != 0)
            return rc;
    }
    return -1;
}

/// After the last frame: the recording closed, the focus loss that saves everything, the game's finish.
/// Returns the run's exit code.
int EndSession(AppSession& session, int loopStatus)
{
    Engine& engine = *session.engine;
    session.recorder.Finish();
    if (session.replayer)
        session.replayer->Detach();
    // Leaving the loop is the app going away: components hear the focus loss first, as on a phone, so that
    // exit times are stored and saves and analytics reach the disk.
    engine.SetFocus(false);
    int finished = session.hooks.finish ? session.hooks.finish(engine, session.options) : 0;
    // The sync that losing focus asks for starts now, its wait on the disk under the teardown of the scene
    // that follows, instead of after it (no end-of-frame comes to queue it).
    if (SaveStore* store = engine.GetService<SaveStore>())
        store->RequestSync();
    if (const RunStats* stats = engine.GetService<RunStats>()) {
        std::fputs(stats->Report(PeakMemoryKib()).c_str(), stdout);
        std::fflush(stdout);
    }
    if (session.replayer && session.replayer->DivergedAt() > 0) {
        std::fprintf(stderr, "flushpoint: --replay: the run went its own way at frame %lld (see the log)\n",
                     static_cast<long long>(session.replayer->DivergedAt()));
        return 1;
    }
    if (session.replayer && session.replayer->Truncated()) {
        std::fprintf(stderr,
                     "flushpoint: --replay: %s is cut short (it has no end line: the recording run was "
                     "killed, or the file truncated); its %lld whole frames replayed as recorded\n",
                     session.options.replay.c_str(), static_cast<long long>(session.replayer->FrameCount()));
        return 1;
    }
    return loopStatus != 0 ? loopStatus : finished;
}

} // namespace

#if !defined(__EMSCRIPTEN__)
int RunApplication(int argc, char** argv, const GameHooks& gameHooks)
{
    AppSession session;
    int rc = StartSession(session, argc, argv, gameHooks);
    if (rc >= 0)
        return rc;
    int loopStatus = 0;
    if (session.windowed)
        loopStatus = RunWindowLoop(*session.engine, session.window, session.options, session.hooks, [] {
                         return App::IsStopRequested();
                     }).exitCode;
    else
        RunHeadlessLoop(*session.engine, session.options, session.hooks);
    // The loop saw the stop: the shutdown that saves everything may take its time.
    g_loopEnded.store(true);
    alarm(0);
    return EndSession(session, loopStatus);
}
#else
// The browser paces the frames: one animation-frame callback is one Step() of the windowed run, and main()
// returns into the browser's event loop while the session lives on (WebPage.h).
int RunApplication(int argc, char** argv, const GameHooks& gameHooks)
{
    auto session = std::make_unique<AppSession>();
    int rc = StartSession(*session, argc, argv, gameHooks);
    if (rc >= 0) {
        WebPage::RunEnded(rc);
        return rc;
    }
    if (!session->windowed) {
        std::fprintf(stderr, "flushpoint: the browser build runs in its page's canvas only\n");
        WebPage::RunEnded(2);
        return 2;
    }
    WebPage::Run(std::move(session), [](AppSession& s, int loopStatus) { return EndSession(s, loopStatus); });
    return 0;
}
#endif

} // namespace platform
