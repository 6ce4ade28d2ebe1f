/*
 * Waits once, then builds a single endlessly looping sequence on the button's transform and keeps
 * its handle for Pulse.
 */
#include "ui/UIButtonAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

namespace game {

void UIButtonAnimation::Start()
{
    StartCoroutine(Run());
}

platform::Routine UIButtonAnimation::Run()
{
    co_await platform::WaitForSeconds(startDelay);
    platform::Transform& t = transform();
    const float s = t.localScale().x; // taken as uniform
    _sequence = platform::Tweens::CreateSequence();
    // Both targets are absolute, so loops cannot drift: scale 1.5 with factor 0.2 shrinks to 1.2
    // and returns to 1.5.
    _sequence.Append(platform::Tweens::Scale(t, s - s * scaleFactor, kSqueezeSeconds))
        .AppendInterval(kHoldSeconds)
        .Append(platform::Tweens::Scale(t, s, kBounceSeconds).SetEase(platform::Ease::OutBounce))
        .AppendInterval(delay)
        .SetLoops(-1, platform::LoopType::Restart)
        .SetTarget(t);
}

} // namespace game
