#pragma once
// A soft dark disc on the ground under its object: the cheap shadow of characters and pickups. It sits at
// `groundHeight` below the object and fades as the object rises above it.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {

class BlobShadow final : public Component {
public:
    float radius = 0.5f;       ///< [Units: m]
    float opacity = 0.45f;     ///< [Limit: 0..1] darkness at the centre
    float groundHeight = 0.0f; ///< [Units: m] world y of the ground the disc lies on
    float fadeHeight = 3.0f; ///< [Units: m] height above the ground at which the disc is gone; 0: never fades
    Vector3 offset{0.0f};    ///< [Units: m] world-space shift of the disc's centre from the object

    int registryIndex = -1; ///< place in the render world's list (bookkeeping)

private:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
