#pragma once
// The camera rig: slides along z after its target, clamped to the current part; its first child (the
// camera) swings from the menu pose to the play pose when play first starts.

#include "flow/GameState.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Transform;
}

namespace game {

/// Follows the player along the track within the current part's z range.
class CameraMoveController final : public platform::Component {
public:
    platform::Transform* target = nullptr; ///< what to follow (the player)
    float lerpSpeed = 4.0f;                ///< [Units: 1/s] interpolation factor per second
    platform::Vector2 clampOffset{0.0f};   ///< [Units: m] added to the part's start (x) and end (y) z

    static constexpr float kSwingSeconds = 1.5f; ///< [Units: s] menu pose to play pose
    /// The camera child's play pose: local position and Euler angles [degrees].
    static platform::Vector3 PlayPosition() { return {0.0f, 13.0f, -11.0f}; }
    static platform::Vector3 PlayEuler() { return {45.0f, 0.0f, 0.0f}; }

    platform::Vector3 TargetPosition() const { return _targetPosition; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void GameStateChanged(GameState state);

    platform::Vector3 _targetPosition{0.0f};
    platform::Vector3 _lastPosition{0.0f};
    bool _subscribed = false;
};

/// A point on the track a fixed distance ahead of its target, turning with nothing: the rig follows it so
/// the character sits in the lower third of the portrait view with the track and the door ahead of it.
class CameraLookAhead final : public platform::Component {
public:
    platform::Transform* target = nullptr; ///< what to lead (the player)
    float ahead = 3.5f;                    ///< [Units: m] along +z ahead of the target

protected:
    void Update() override;
    void LateUpdate() override;
};

} // namespace game
