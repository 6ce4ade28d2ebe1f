/*
 * Advances the engine's clock state at the start of a frame and hands its values to game code,
 * clamping the scaled delta but not the unscaled one.
 */
#include "platform/core/Time.h"

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"

#include <algorithm>

namespace platform {

void TimeState::BeginFrame(float realDelta)
{
    realDelta = std::max(realDelta, 0.0f);
    frameCount++;
    unscaledDeltaTime = realDelta;
    unscaledTime += realDelta;
    // Clamped first, scaled second: a 2 s hitch at scale 0.5 gives 1/6 s with the default limit of
    // 1/3 s.
    deltaTime = std::min(realDelta, maximumDeltaTime) * timeScale;
    time += deltaTime;
}

TimeState& Time::State()
{
    Engine* e = Engine::Current();
    FP_ASSERT(e != nullptr, "Time is read with no engine running");
    return e->time;
}

float Time::deltaTime()
{
    const TimeState& t = State();
    // Inside a fixed step the scale only decides between the full step and zero; 0.5 still yields
    // the full step.
    return t.inFixedStep ? t.fixedDeltaTime * (t.timeScale > 0.0f ? 1.0f : 0.0f) : t.deltaTime;
}
float Time::unscaledDeltaTime()
{
    return State().unscaledDeltaTime;
}
float Time::time()
{
    return static_cast<float>(State().time);
}
double Time::timeAsDouble()
{
    return State().time;
}
float Time::unscaledTime()
{
    return static_cast<float>(State().unscaledTime);
}
double Time::unscaledTimeAsDouble()
{
    return State().unscaledTime;
}
float Time::fixedDeltaTime()
{
    return State().fixedDeltaTime;
}
float Time::timeScale()
{
    return State().timeScale;
}
void Time::SetTimeScale(float scale)
{
    State().timeScale = std::max(scale, 0.0f);
}
int64_t Time::frameCount()
{
    return State().frameCount;
}

} // namespace platform
