#pragma once
// The engine fixture with the Tweens service installed, and a float property for the generic builders.

#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "support/EngineFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace tweentest {

class TweenTest : public testsupport::EngineFixture {
protected:
    TweenTest() : tweens(platform::Tweens::Install(engine)) {}

    /// A linear tween of a plain float (no target).
    static platform::Tween TweenFloat(float& value, float to, float duration)
    {
        return platform::Tweens::To(
                   {}, [&value] { return value; }, [&value](float v) { value = v; }, to, duration)
            .SetEase(platform::Ease::Linear);
    }
    /// A callback that records `what` in the fixture's recorder.
    platform::TweenCallback Mark(const char* what)
    {
        return [this, what] { rec.Add(what); };
    }

    platform::Tweens& tweens;
};

} // namespace tweentest
