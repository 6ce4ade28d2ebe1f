#pragma once
// The scene-wide look: ambient light from the sky and the ground, distance fog and the optional sky
// gradient. One per engine; game code reaches it through RenderSettings::Current().

#include "platform/math/Math.h"

namespace platform {

struct RenderSettings {
    Vector4 ambientSkyColor{0.50f, 0.54f, 0.62f, 1.0f};    ///< light on surfaces facing up
    Vector4 ambientGroundColor{0.36f, 0.34f, 0.32f, 1.0f}; ///< light on surfaces facing down
    bool fog = true;
    Vector4 fogColor{0.918f, 0.965f, 1.0f, 1.0f}; ///< #EAF6FF, the horizon
    float fogStart = 30.0f;                       ///< [Units: m] from the camera; no fog nearer
    float fogEnd = 90.0f;                         ///< [Units: m] full fog colour; [Limit: > fogStart]
    /// Draws the background as a gradient from the camera's background colour overhead to
    /// `skyHorizonColor` at the horizon instead of clearing to one colour.
    bool skyGradient = false;
    Vector4 skyHorizonColor{0.918f, 0.965f, 1.0f, 1.0f};

    /// The running engine's settings.
    static RenderSettings& Current();
};

} // namespace platform
