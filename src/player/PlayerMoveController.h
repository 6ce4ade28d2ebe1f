#pragma once
// Steering of the player's character from the joystick, turning toward the target, the locomotion
// animation parameters and the scripted carry-through at the end of a level part.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Animator;
class CharacterController;
class Joystick;
class Transform;
} // namespace platform

namespace game {

/// Moves the character with a character controller and feeds "Move", "Move X", "Move Y".
class PlayerMoveController final : public platform::Component {
public:
    bool canControl = true;                 ///< stick input and movement apply only while set
    float speed = 5.0f;                     ///< [Units: m/s]
    float rotateSpeed = 35.0f;              ///< [Units: 1/s] turning interpolation factor per second
    bool useGravity = false;                ///< whether vertical velocity moves the character
    float gravity = 10.0f;                  ///< [Units: m/s²] downward acceleration
    float jumpForce = 0.0f;                 ///< [Units: m/s] vertical velocity added by Jump
    platform::Joystick* joystick = nullptr; ///< horizontal and vertical values in -1..1 (may be null)

    /// [Units: degrees] angle still to turn toward the rotate target, measured before this frame's turn;
    /// 360 when there is none.
    float ToTargetAngle() const { return _toTargetAngle; }
    /// What to face (null: face the stick direction).
    void SetRotateTarget(platform::Transform* target) { _rotateTarget = target; }
    /// Carries the character to (position.x, 0, position.z) over `duration` s (Linear), turning to Euler
    /// `rotation` [degrees] in half of it; then control returns and the next part begins.
    void MoveTo(platform::Vector3 position, platform::Vector3 rotation, float duration);
    /// Stops movement for good and switches the animator off (the ragdoll takes over).
    void DisableControl();
    /// Adds jumpForce to the vertical velocity when grounded.
    void Jump();
    /// Receiver of the walk animation's step events; does nothing.
    void OnStep() {}

    platform::Vector3 Inputs() const { return _inputs; }
    float MoveVelocity() const { return _moveVelocity; } ///< [Units: m/s] measured over the last step

protected:
    void Start() override;
    void Update() override;

private:
    void ReadInput();
    void ApplyGravity();
    void Turn();
    void Move();
    void Animate();

    platform::Transform* _rotateTarget = nullptr;
    float _toTargetAngle = 360.0f;
    platform::CharacterController* _characterController = nullptr;
    platform::Animator* _animator = nullptr;
    platform::Vector3 _inputs{0.0f};
    platform::Vector3 _moveDirection{0.0f};
    platform::Vector3 _previousPos{0.0f};
    float _moveVelocity = 0.0f;
    float _yVelocity = 0.0f;
    bool _joystickDragged = false; ///< the first drag of this scene was announced on the bus
};

} // namespace game
