/*
 * Blends the light's rotation, intensity and colour between a play and a menu setting in each
 * LateUpdate, by the amount the camera rig reports; without a rig the light keeps its last state.
 */
#include "flow/MenuLighting.h"

#include "flow/CameraMoveController.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/render/Light.h"

#include <algorithm>

namespace game {

void MenuLighting::Awake()
{
    _light = GetComponent<platform::Light>();
    FP_ASSERT(_light, "MenuLighting belongs on the object of the light it turns");
}

void MenuLighting::LateUpdate()
{
    if (rig)
        Apply(rig->MenuAmount());
}

void MenuLighting::Apply(float menuAmount)
{
    // Clamped so that an amount outside 0..1 cannot push colour or intensity past either setting.
    const float a = std::clamp(menuAmount, 0.0f, 1.0f);
    transform().SetRotation(platform::Slerp(platform::Euler(playEuler), platform::Euler(menuEuler), a));
    if (!_light)
        return;
    _light->intensity = platform::Lerp(playIntensity, menuIntensity, a);
    _light->color = platform::Lerp(playColor, menuColor, a);
}

} // namespace game
