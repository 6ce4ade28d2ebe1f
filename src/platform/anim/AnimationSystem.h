#pragma once
// Runs the animation phase of every frame: every Animator advances (in creation order), then the
// animation events they passed are delivered, then every RigBuilder solves its layers. Created and
// hooked into the engine's Animation phase by the first Animator or RigBuilder that wakes.

#include "platform/core/Engine.h"

#include <vector>

namespace platform {

class Animator;
class RigBuilder;

class AnimationSystem final : public EngineService {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem() override;

    /// Creates the engine's animation system and hooks it into the frame; once per engine (the app or the
    /// test fixture that owns the engine calls it).
    static AnimationSystem& Install(Engine& engine);
    /// The running engine's animation system; asserts that it is installed.
    static AnimationSystem& Get();
    /// The running engine's animation system, or null when none is installed.
    static AnimationSystem* Current();

    /// One animation phase: animators advance by `deltaTime` (or `unscaledDeltaTime` when they ask for
    /// it) seconds, events are delivered, rigs solve. The hook calls it with the frame's clocks.
    void Step(float deltaTime, float unscaledDeltaTime);

    int AnimatorCount() const { return _animatorCount; }
    int RigBuilderCount() const { return _rigCount; }

private:
    friend class Animator;
    friend class RigBuilder;
    struct PendingEvent {
        Animator* animator;
        int clip;
        int event;
    };
    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(RigBuilder* r);
    void Remove(RigBuilder* r);
    /// Called by animators while they advance; delivered once every animator has advanced.
    void QueueEvent(Animator* a, int clip, int event);
    template <class T> static void Compact(std::vector<T*>& list);

    Engine& _engine;
    int _hook = 0;
    std::vector<Animator*> _animators; ///< null where removed; compacted between steps
    std::vector<RigBuilder*> _rigs;
    std::vector<PendingEvent> _events;
    int _animatorCount = 0;
    int _rigCount = 0;
    bool _stepping = false;
    bool _dirty = false;
};

} // namespace platform
