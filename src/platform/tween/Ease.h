#pragma once
// Easing curves for tweens: map the linear progress t in [0, 1] to the eased progress. Back and Elastic
// curves leave [0, 1] on the way (that is their overshoot); every curve gives 0 at t = 0 and 1 at t = 1.

namespace platform {

/// The easing curves, after Penner's equations. OutQuad is the tweens' default.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack, ///< overshoot 1.70158
    OutBack,
    InOutBack, ///< overshoot 1.70158 * 1.525
    InBounce,
    OutBounce, ///< bounces with the 7.5625 / 2.75 constants
    InOutBounce,
    InElastic, ///< amplitude 1, period 0.3
    OutElastic,
    InOutElastic, ///< amplitude 1, period 0.45
};

/// The eased progress of `ease` at t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);
/// The curve's name as written in code ("OutBounce"), for the inspector and logs.
const char* EaseName(Ease ease);

} // namespace platform
