#include "flow/CameraMoveController.h"

#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace game {

void CameraMoveController::Start()
{
    _lastPosition = transform().position();
    if (GameController::instance) {
        GameController::instance->OnChangedGameState.Add(this, &CameraMoveController::GameStateChanged);
        _subscribed = true;
    }
}

void CameraMoveController::OnDestroy()
{
    if (_subscribed && GameController::instance)
        GameController::instance->OnChangedGameState.Remove(this, &CameraMoveController::GameStateChanged);
    _subscribed = false;
}

void CameraMoveController::GameStateChanged(GameState state)
{
    // Only the entry into play swings the camera; the menu leaves it in the play pose after the first level.
    if (state != GameState::Game || transform().childCount() == 0)
        return;
    platform::Transform& camera = *transform().GetChild(0);
    platform::Tweens::CreateSequence()
        .Append(platform::Tweens::LocalMove(camera, PlayPosition(), kSwingSeconds))
        .Join(platform::Tweens::LocalRotate(camera, PlayEuler(), kSwingSeconds))
        .SetTarget(platform::TweenTarget(camera));
}

void CameraMoveController::LateUpdate()
{
    if (!target)
        return;
    _targetPosition = platform::Vector3(0.0f, 0.0f, target->position().z);
    if (LevelGenerator::instance) {
        // The clamp is relative to the generator; the track runs along world z from the generator's origin.
        const platform::Vector2 clamp = LevelGenerator::instance->CameraClamp();
        const float baseZ = LevelGenerator::instance->transform().position().z;
        const float lo = baseZ + clamp.x + clampOffset.x;
        const float hi = baseZ + clamp.y + clampOffset.y;
        _targetPosition.z = std::clamp(_targetPosition.z, std::min(lo, hi), std::max(lo, hi));
    }
    const float k = std::clamp(platform::Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
    transform().SetPosition(platform::Lerp(transform().position(), _targetPosition, k));
    _lastPosition = transform().position();
}

void CameraLookAhead::Update()
{
    LateUpdate();
}

void CameraLookAhead::LateUpdate()
{
    // Updated in both phases so the rig reads this frame's point whichever of the two runs first.
    if (target)
        transform().SetPosition(target->position() + platform::Vector3(0.0f, 0.0f, ahead));
}

} // namespace game
