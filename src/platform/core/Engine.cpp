/*
 * Runs the per-thread engine: it sets up and tears down the current instance, drives one frame
 * through its fixed order of steps and hook phases, and swaps scenes between frames. Frame calls
 * the scene and routine scheduler directly and reaches everything else through hook lists, which
 * RunHooks walks by index. Hooks and scene loads requested in the middle of a frame are parked and
 * applied later, so running code doesn't lose its footing. The static front doors at the end
 * forward to the thread's current engine, except the stop request, which the whole process shares.
 */
#include "platform/core/Engine.h"

#include "platform/core/Assert.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
thread_local Engine* t_current = nullptr;
}

Engine* Engine::Current()
{
    return t_current;
}

void ServiceMissing(const char* sentence, const char* file, int line)
{
    AssertFailed("the service is installed", sentence, file, line);
}

// The new engine becomes current at once and remembers the one it displaced, so engines can nest
// on a thread.
Engine::Engine(const EngineConfig& config)
    : random(config.seed), routines(time), scene(objects), _config(config)
{
    _previous = t_current;
    t_current = this;
    logger.SetLevel(config.logLevel);
    logger.SetStderr(config.logToStderr);
}

Engine::~Engine()
{
    Engine* saved = t_current;
    // Teardown runs with this engine current, so object and service code that uses the static
    // front doors reaches it and not another engine.
    t_current = this;
    scene.DestroyAll();
    routines.StopAll();
    // Services go in reverse order: later ones may use earlier ones while they shut down.
    while (!_services.empty())
        _services.pop_back();
    // Catches routines started while the services were shutting down.
    routines.StopAll();
    t_current = saved == this ? _previous : saved;
}

int Engine::AddHook(Phase phase, HookFn fn, int order)
{
    const int id = _nextHookId++;
    Hook h{id, order, std::move(fn)};
    const int p = static_cast<int>(phase);
    if (_runningPhase == p) {
        // The list is being walked: adding now could move the hook that is running. Merge after the walk.
        _pendingHooks.push_back({p, std::move(h)});
        return id;
    }
    InsertHook(p, std::move(h));
    return id;
}

void Engine::InsertHook(int phase, Hook h)
{
    auto& list = _hooks[phase];
    // upper_bound lands after equal orders, which keeps adding order: a new 0 in a list of 0, 0, 5
    // goes in at index 2.
    auto it =
        std::upper_bound(list.begin(), list.end(), h.order, [](int o, const Hook& x) { return o < x.order; });
    list.insert(it, std::move(h));
}

void Engine::RemoveHook(int id)
{
    for (int p = 0; p < static_cast<int>(Phase::Count); ++p) {
        auto& list = _hooks[p];
        if (p == _runningPhase) {
            // RunHooks is walking this list by index, so the hook is only flagged here; RunHooks
            // skips it and erases it after the walk.
            for (Hook& h : list)
                if (h.id == id)
                    h.removed = true;
        } else {
            std::erase_if(list, [id](const Hook& h) { return h.id == id; });
        }
    }
    // Covers a hook added and removed during the same run of its phase, before it reached the
    // list.
    std::erase_if(_pendingHooks, [id](const auto& ph) { return ph.second.id == id; });
}

void Engine::RunHooks(Phase phase)
{
    const int p = static_cast<int>(phase);
    auto& list = _hooks[p];
    // Hooks can trigger another phase, for example by building a scene, so the outer phase is
    // restored afterwards and pending hooks merge only once the outermost walk ends.
    const int outer = _runningPhase;
    _runningPhase = p;
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].removed)
            list[i].fn();
    _runningPhase = outer;
    std::erase_if(list, [](const Hook& h) { return h.removed; });
    if (!_pendingHooks.empty() && outer < 0) {
        auto pending = std::move(_pendingHooks);
        _pendingHooks.clear();
        for (auto& [ph, h] : pending)
            InsertHook(ph, std::move(h));
    }
}

void Engine::Frame(float realDelta)
{
    FP_ASSERT(t_current == this, "Engine::Frame on an engine that is not the current one");
    time.BeginFrame(realDelta);

    // 1. fixed steps
    time.fixedAccumulator += time.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding error from delaying a step that is due. With a step of
    // 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the next frame.
    while (time.fixedAccumulator + 1e-9 >= time.fixedDeltaTime && steps < time.maxFixedStepsPerFrame) {
        time.fixedAccumulator -= time.fixedDeltaTime;
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = true;
        scene.RunFixedUpdates();
        RunHooks(Phase::FixedStep);
        time.inFixedStep = false;
        ++steps;
    }
    if (steps == time.maxFixedStepsPerFrame && time.fixedAccumulator > time.fixedDeltaTime)
        time.fixedAccumulator = 0.0; // too far behind: drop the rest rather than spiral

    // 2. input
    input.BeginFrame();
    RunHooks(Phase::Input);
    // 3. Start, then Update
    scene.RunStarts();
    scene.RunUpdates();
    // 4. routines waiting on frames, time or conditions
    routines.RunFrameWaits();
    // 5. tweens and delayed calls
    RunHooks(Phase::Tweens);
    // 6. animation and rigs
    RunHooks(Phase::Animation);
    // 7. LateUpdate
    scene.RunLateUpdates();
    // 8. render
    RunHooks(Phase::Render);
    // 9. end of frame
    routines.RunEndOfFrame();
    RunHooks(Phase::EndOfFrame);
    // 10. deferred destroys, then a pending scene load
    scene.FlushDestroys();
    LoadPendingScene();
}

void Engine::SetFocus(bool hasFocus)
{
    if (_hasFocus == hasFocus)
        return;
    _hasFocus = hasFocus;
    scene.BroadcastFocus(hasFocus);
}

void Engine::RegisterScene(int buildIndex, SceneBuilder builder)
{
    for (auto& [index, b] : _sceneBuilders) {
        if (index == buildIndex) {
            b = std::move(builder);
            return;
        }
    }
    _sceneBuilders.emplace_back(buildIndex, std::move(builder));
}

void Engine::BuildScene(int buildIndex)
{
    for (auto& [index, b] : _sceneBuilders) {
        if (index == buildIndex) {
            // Set before the builder runs, so code in it that asks for the active scene gets the
            // new index.
            _activeScene = buildIndex;
            b();
            RunHooks(Phase::SceneLoaded);
            return;
        }
    }
    Log::Error("no scene with build index {}", buildIndex);
}

void Engine::LoadPendingScene()
{
    if (_pendingScene < 0)
        return;
    int index = _pendingScene;
    // Cleared before anything is destroyed or built, so a load requested during either one
    // survives until the end of the next frame.
    _pendingScene = -1;
    scene.DestroyForLoad();
    ++_sceneLoads;
    BuildScene(index);
}

// Only records the index; a later call in the same frame replaces it.
void SceneManager::LoadScene(int buildIndex)
{
    Engine* e = Engine::Current();
    FP_ASSERT(e != nullptr, "LoadScene with no engine running");
    e->RequestSceneLoad(buildIndex);
}

void App::SetTargetFrameRate(int fps)
{
    Engine::Current()->app.targetFrameRate = fps;
}
int App::targetFrameRate()
{
    return Engine::Current()->app.targetFrameRate;
}
void App::SetScreenNeverSleeps(bool on)
{
    Engine::Current()->app.screenNeverSleeps = on;
}
void App::Quit()
{
    Engine::Current()->app.quitRequested = true;
}
bool App::IsHeadless()
{
    return Engine::Current()->app.headless;
}

namespace {
std::atomic<bool> g_stopRequested{false};
// A lock-based atomic could deadlock if the signal interrupted the thread holding the lock.
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the stop request");
} // namespace

void App::RequestStop() noexcept
{
    g_stopRequested.store(true);
}
bool App::IsStopRequested() noexcept
{
    return g_stopRequested.load();
}
void App::ClearStopRequest() noexcept
{
    g_stopRequested.store(false);
}

// Gives -1 both with no engine on this thread and before a scene has been built.
int SceneManager::GetActiveSceneBuildIndex()
{
    Engine* e = Engine::Current();
    return e ? e->ActiveSceneIndex() : -1;
}

GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent)
{
    Engine* e = Engine::Current();
    FP_ASSERT(e != nullptr, "Instantiate with no engine running");
    return e->scene.Instantiate(tmpl, position, rotation, parent);
}

} // namespace platform
