/*
 * Runs the frame's animation phase over lists of animator and rig pointers that it does not own.
 * Step makes three passes: animators advance and may queue events, the queue is delivered, then
 * the rigs solve. Remove only nulls a slot, so the lists can change during a pass, and the next
 * Step compacts them before it iterates.
 */
#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/anim/RigBuilder.h"
#include "platform/core/Assert.h"

#include <algorithm>

namespace platform {

AnimationSystem::AnimationSystem(Engine& engine) : _engine(engine)
{
    _animators.reserve(64);
    _rigs.reserve(16);
    _events.reserve(64);
    _hook = engine.AddHook(Phase::Animation,
                           [this] { Step(_engine.time.deltaTime, _engine.time.unscaledDeltaTime); });
}

AnimationSystem::~AnimationSystem()
{
    // The hook's lambda captures `this`, so it must not outlive the system.
    _engine.RemoveHook(_hook);
}

AnimationSystem& AnimationSystem::Install(Engine& engine)
{
    FP_ASSERT(engine.GetService<AnimationSystem>() == nullptr,
              "AnimationSystem is installed once per engine");
    if (auto* s = engine.GetService<AnimationSystem>())
        return *s;
    return engine.AddService(std::make_unique<AnimationSystem>(engine));
}

AnimationSystem& AnimationSystem::Get()
{
    return RequireService<AnimationSystem>(
        "an animator or rig is used before AnimationSystem::Install on this engine");
}

AnimationSystem* AnimationSystem::Current()
{
    return CurrentService<AnimationSystem>();
}

void AnimationSystem::Add(Animator* a)
{
    _animators.push_back(a);
    ++_animatorCount;
}

// Erasing would shift later slots under a running Step: if A in {A, B, C} removed itself at index
// 0, B would move there and be skipped.
void AnimationSystem::Remove(Animator* a)
{
    auto it = std::find(_animators.begin(), _animators.end(), a);
    if (it == _animators.end())
        return;
    *it = nullptr;
    --_animatorCount;
    _dirty = true;
    // Events still queued for `a` are nulled too, so delivery never calls a removed animator.
    for (PendingEvent& e : _events)
        if (e.animator == a)
            e.animator = nullptr;
}

void AnimationSystem::Add(RigBuilder* r)
{
    _rigs.push_back(r);
    ++_rigCount;
}

void AnimationSystem::Remove(RigBuilder* r)
{
    auto it = std::find(_rigs.begin(), _rigs.end(), r);
    if (it == _rigs.end())
        return;
    *it = nullptr;
    --_rigCount;
    _dirty = true;
}

void AnimationSystem::QueueEvent(Animator* a, int clip, int event)
{
    _events.push_back({a, clip, event});
}

template <class T> void AnimationSystem::Compact(std::vector<T*>& list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void AnimationSystem::Step(float deltaTime, float unscaledDeltaTime)
{
    // A nested call, say from an event handler, would advance animators twice and clear the queue
    // being walked.
    if (_stepping)
        return;
    _stepping = true;
    if (_dirty) {
        Compact(_animators);
        Compact(_rigs);
        _dirty = false;
    }
    // Index loops throughout: an event handler may create animators or rigs, which join next frame.
    const size_t animatorCount = _animators.size();
    for (size_t i = 0; i < animatorCount; ++i) {
        Animator* a = _animators[i];
        if (a && a->isActiveAndEnabled())
            a->Advance(a->useUnscaledTime ? unscaledDeltaTime : deltaTime);
    }
    for (size_t i = 0; i < _events.size(); ++i) {
        // Copied, because a handler that queues another event may reallocate the vector; the size
        // is reread, so that event goes out in this pass.
        PendingEvent e = _events[i];
        if (e.animator)
            e.animator->DeliverEvent(e.clip, e.event);
    }
    _events.clear();
    // Counted after delivery, so rigs that handlers added are included.
    const size_t rigCount = _rigs.size();
    for (size_t i = 0; i < rigCount; ++i) {
        RigBuilder* r = _rigs[i];
        if (r && r->isActiveAndEnabled())
            r->Solve();
    }
    _stepping = false;
}

} // namespace platform
