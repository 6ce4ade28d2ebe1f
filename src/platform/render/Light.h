#pragma once
// The scene's directional light: it shines along its object's forward. The renderer uses the first
// enabled light; with none, surfaces get the ambient light only.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {

class Light final : public Component {
public:
    Vector4 color{1.0f, 0.95f, 0.85f, 1.0f}; ///< warm white
    /// [Limit: >= 0] multiplies the colour; with the default ambient a face square to the light comes out
    /// Near its own colour
    float intensity = 0.65f;

    /// The first enabled light in the running engine, or null.
    static Light* main();
    /// The unit direction the light travels in (its object's forward).
    Vector3 direction() const;

private:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
