#pragma once
// The sun between play and the menu: play lights the track from over the camera's shoulder, which leaves
// the character's face in shadow when the menu camera looks at it from the front. The menu turns the sun
// round to light the face and turns it back for play, in step with the camera's swing.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Light;
}

namespace game {

class CameraMoveController;

/// Blends the light on its object between its play and menu directions by the camera rig's menu amount.
class MenuLighting final : public platform::Component {
public:
    const CameraMoveController* rig = nullptr;        ///< whose MenuAmount() blends the light
    platform::Vector3 playEuler{50.0f, -35.0f, 0.0f}; ///< [Units: degrees] the direction the light travels
    float playIntensity = 0.65f;                      ///< [Limit: >= 0]
    platform::Vector4 playColor{1.0f, 0.95f, 0.85f, 1.0f}; ///< warm white
    /// [Units: degrees] from above and in front of the character, over the menu camera's right shoulder:
    /// the face gets about 0.7 of the light, which with the ambient shows the skin's own colour
    platform::Vector3 menuEuler{30.0f, 160.0f, 0.0f};
    /// Less warm than play's: on the face the ambient and the light add up to about 1 in each channel.
    platform::Vector4 menuColor{1.0f, 0.97f, 0.92f, 1.0f};
    float menuIntensity =
        0.8f; ///< [Limit: >= 0] a little more: the road, lit at a lower angle, keeps its tone

    /// Sets the light for a menu amount (0 play, 1 menu).
    void Apply(float menuAmount);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    platform::Light* _light = nullptr;
};

} // namespace game
