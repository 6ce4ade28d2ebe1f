#pragma once
// Game time: scaled and unscaled clocks, the clamped frame delta and the fixed step. The engine advances
// it once per frame; game code reads it through the static front door and never reads the wall clock.

#include <cstdint>

namespace platform {

/// The clock state one engine owns.
struct TimeState {
    float timeScale = 1.0f;            ///< [Limit: >= 0] multiplies the scaled clock
    float maximumDeltaTime = 1.0f / 3; ///< [Units: s] the scaled delta is clamped to this
    float fixedDeltaTime = 1.0f / 60;  ///< [Units: s] one physics step
    int maxFixedStepsPerFrame = 5;     ///< steps beyond this in one frame are dropped

    double time = 0.0;         ///< [Units: s] scaled time at the start of this frame
    double unscaledTime = 0.0; ///< [Units: s] real time since the engine started
    double fixedTime = 0.0;    ///< [Units: s] scaled time of the last fixed step
    float deltaTime = 0.0f;    ///< [Units: s] scaled, clamped delta of this frame
    float unscaledDeltaTime = 0.0f;
    int64_t frameCount = 0;   ///< frames begun since the engine started
    bool inFixedStep = false; ///< true while fixed steps run: deltaTime then reads fixedDeltaTime

    double fixedAccumulator = 0.0;

    /// Starts a frame that took `realDelta` seconds of real time.
    void BeginFrame(float realDelta);
};

/// Static front door to the running engine's clocks.
struct Time {
    static float deltaTime(); ///< scaled; the fixed step inside fixed steps
    static float unscaledDeltaTime();
    static float time(); ///< scaled seconds since start
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale); ///< [Limit: >= 0]
    static int64_t frameCount();
    static TimeState& State();
};

} // namespace platform
