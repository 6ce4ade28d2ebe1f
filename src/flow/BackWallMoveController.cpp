/*
 * Eases the wall toward a point behind its target after the frame's updates, drawing x and y to 0.
 */
#include "flow/BackWallMoveController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace game {

void BackWallMoveController::Start()
{
    _lastPosition = transform().position();
}

void BackWallMoveController::LateUpdate()
{
    if (!target)
        return;
    _targetPosition = platform::Vector3(0.0f, 0.0f, target->position().z - backOffset);
    if (_lastPosition.z > _targetPosition.z)
        _targetPosition = platform::Vector3(0.0f, 0.0f, _lastPosition.z);
    // A 0.5 s frame at speed 4 gives 2, cut to 1: the wall lands on its goal instead of
    // overshooting.
    const float k = std::clamp(platform::Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
    transform().SetPosition(platform::Lerp(transform().position(), _targetPosition, k));
    _lastPosition = transform().position();
}

} // namespace game
