#pragma once
// The running engine: clocks, random numbers, the log, the scene, routines and the services that other
// engine folders add (physics, tweens, pools, saves, audio...). One per thread at a time; tests make a
// fresh one each. Game code reaches it through the static front doors (Time, Random, Log, SceneManager).
//
// The frame, in order: fixed steps (FixedUpdate, then FixedStep hooks: physics and its callbacks), Input
// hooks, Start + Update, routines waiting on frames/time/conditions, Tweens hooks, Animation hooks,
// LateUpdate, Render hooks, end-of-frame routines, deferred destroys, then a pending scene load.

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class Phase {
    FixedStep,   ///< once per fixed step, after FixedUpdate
    Input,       ///< before Update
    Tweens,      ///< after the frame's routines
    Animation,   ///< after tweens: animators, then rig constraints
    Render,      ///< after LateUpdate
    EndOfFrame,  ///< after end-of-frame routines, before deferred destroys
    SceneLoaded, ///< after a scene load has rebuilt the scene
    Count
};

/// A service the engine owns; destroyed in reverse order of adding, after the scene's objects.
class EngineService {
public:
    virtual ~EngineService() = default;
};

/// What the game asks of the application around it; the app layer reads it each frame.
struct AppState {
    int targetFrameRate = -1;       ///< frames per second the loop is capped at; -1: the display's rate
    bool screenNeverSleeps = false; ///< keeps the screen saver off while running
    bool quitRequested = false;
    bool headless = true; ///< no window (set by the app layer)
};

struct EngineConfig {
    uint32_t seed = 1;   ///< seeds the engine's random numbers
    std::string dataDir; ///< where saves and logs go; empty: nothing written
    LogLevel logLevel = LogLevel::Info;
    bool logToStderr = true;
};

class Engine {
public:
    explicit Engine(const EngineConfig& config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine running on this thread, or null.
    static Engine* Current();

    const EngineConfig& config() const { return _config; }

    Logger logger;
    TimeState time;
    RandomGenerator random;
    ObjectRegistry objects;
    RoutineScheduler routines;
    Scene scene;
    AppState app;
    InputState input;

    /// Adds a service; the engine owns it. One per type.
    template <class T> T& AddService(std::unique_ptr<T> service)
    {
        T& ref = *service;
        _services.push_back({&TypeKey<T>::key, std::move(service)});
        return ref;
    }
    /// The service of type T, or null.
    template <class T> T* GetService() const
    {
        for (const auto& s : _services)
            if (s.key == &TypeKey<T>::key)
                return static_cast<T*>(s.service.get());
        return nullptr;
    }

    using HookFn = std::function<void()>;
    /// Calls `fn` in `phase` every frame; lower `order` first, equal orders in adding order.
    int AddHook(Phase phase, HookFn fn, int order = 0);
    void RemoveHook(int id);

    /// Runs one frame that took `realDelta` seconds of real time.
    void Frame(float realDelta);
    /// Tells the components the window or app gained or lost focus.
    void SetFocus(bool hasFocus);
    bool HasFocus() const { return _hasFocus; }
    /// Runs the end-of-frame hooks outside a frame, so that a focus loss settles (saves synced, analytics
    /// flushed) when no frame will follow for a while: a browser page that was hidden gets no frames.
    void RunEndOfFrameHooks() { RunHooks(Phase::EndOfFrame); }

    // Scenes by build index
    using SceneBuilder = std::function<void()>;
    void RegisterScene(int buildIndex, SceneBuilder builder);
    /// Builds scene `buildIndex` now (start-up).
    void BuildScene(int buildIndex);
    /// Loads `buildIndex` at the end of this frame.
    void RequestSceneLoad(int buildIndex) { _pendingScene = buildIndex; }
    int ActiveSceneIndex() const { return _activeScene; }
    int SceneLoadCount() const { return _sceneLoads; }

private:
    template <class T> struct TypeKey {
        static inline const char key = 0;
    };
    struct ServiceEntry {
        const void* key;
        std::unique_ptr<EngineService> service;
    };
    struct Hook {
        int id;
        int order;
        HookFn fn;
        bool removed = false;
    };
    void RunHooks(Phase phase);
    void InsertHook(int phase, Hook h);
    void LoadPendingScene();

    EngineConfig _config;
    Engine* _previous = nullptr;
    std::vector<ServiceEntry> _services;
    std::vector<Hook> _hooks[static_cast<int>(Phase::Count)];
    std::vector<std::pair<int, SceneBuilder>> _sceneBuilders;
    std::vector<std::pair<int, Hook>> _pendingHooks; ///< added while their phase ran
    int _runningPhase = -1;
    int _nextHookId = 1;
    int _pendingScene = -1;
    int _activeScene = -1;
    int _sceneLoads = 0;
    bool _hasFocus = true;
};

/// Reports a service that a Get() found missing: the assert handler hears `sentence` in every build, since
/// going on would use a null service.
void ServiceMissing(const char* sentence, const char* file, int line);

// The one rule of services' front doors: Current() is the running engine's service or null; Get() is a
// reference and asserts that the service is installed. Nothing installs itself on first use: Install (or
// InstallEngineServices) adds a service where the engine is set up.

/// The running engine's service of type T, or null (no engine running, or none installed).
template <class T> T* CurrentService()
{
    Engine* e = Engine::Current();
    return e ? e->GetService<T>() : nullptr;
}

/// The running engine's service of type T; `sentence` goes to the assert handler when it is not installed.
template <class T>
T& RequireService(const char* sentence, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    T* service = CurrentService<T>();
    if (!service)
        ServiceMissing(sentence, file, line);
    return *service;
}

/// Static front door to the application state.
struct App {
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();
    static void SetScreenNeverSleeps(bool on);
    static void Quit();
    static bool IsHeadless();
    /// Asks the run to stop (the application's SIGINT and SIGTERM handler calls it; async-signal-safe): the
    /// loop ends before the next frame. Process-wide, not per engine.
    static void RequestStop() noexcept;
    /// Whether a stop was asked for: a loop that may run long inside one frame ends early when it is.
    static bool IsStopRequested() noexcept;
    /// Forgets a stop request (tests).
    static void ClearStopRequest() noexcept;
};

/// Static front door to scene loads.
struct SceneManager {
    /// Loads the scene at the end of the frame: everything not kept across loads is destroyed and the
    /// scene's builder runs again.
    static void LoadScene(int buildIndex);
    static int GetActiveSceneBuildIndex();
};

/// Instantiate a template into the running engine's scene.
GameObject* Instantiate(const Template& tmpl, const Vector3& position = Vector3(0.0f),
                        const Quaternion& rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                        Transform* parent = nullptr);

} // namespace platform
