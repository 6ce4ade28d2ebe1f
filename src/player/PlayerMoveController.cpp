/*
 * Turns stick input into movement, facing and animator parameters. Update reads input, applies
 * gravity and turns only in the Game state, while Move and Animate are called in every state;
 * _inputs, written by the first step, feeds the later ones, so the order matters. canControl gates
 * input and movement, and MoveTo clears it while tweens move the transform. The angle measured by
 * Turn is what the player controller checks before firing.
 */
#include "player/PlayerMoveController.h"

#include "session/EventConstants.h"
#include "session/EventManager.h"
#include "session/IGameSession.h"
#include "session/IGameViews.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/physics/CharacterController.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Angle between two rotations in degrees, 0 when they are all but equal.
float QuaternionAngle(const platform::Quaternion& a, const platform::Quaternion& b)
{
    // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from
    // pushing the argument of Acos past 1.
    const float dot = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return dot > 0.999999f ? 0.0f : glm::degrees(2.0f * platform::pmath::Acos(dot));
}

platform::Vector3 FlatNormalized(platform::Vector3 v)
{
    v.y = 0.0f;
    const float len = glm::length(v);
    return len > 0.00001f ? v / len : platform::Vector3(0.0f);
}

void SetJoystickActive(bool value)
{
    if (IGameViews* views = IGameViews::Current())
        views->JoystickSetActive(value);
}

} // namespace

void PlayerMoveController::Start()
{
    _characterController = GetComponent<platform::CharacterController>();
    _animator = GetComponentInChildren<platform::Animator>(true);
    _previousPos = transform().position();
}

void PlayerMoveController::Update()
{
    const IGameSession* session = IGameSession::Current();
    if (session && session->CurrentGameState() == GameState::Game) {
        ReadInput();
        ApplyGravity();
        Turn();
    }
    Move();
    Animate();
}

void PlayerMoveController::ReadInput()
{
    _inputs = platform::Vector3(0.0f);
    if (!canControl || !joystick)
        return;
    const platform::Vector3 raw(joystick->Horizontal(), 0.0f, joystick->Vertical());
    const float len = glm::length(raw);
    // Any tilt counts as full: (0.3, 0, 0.4) has length 0.5 and becomes (0.6, 0, 0.8). A centred
    // stick gives zero instead of a division by zero.
    _inputs = len > 0.00001f ? raw / len : platform::Vector3(0.0f);
    if (len > 0.00001f && !_joystickDragged) {
        _joystickDragged = true;
        EventManager::Raise(EventConstants::TUTORIAL_JOY);
    }
}

void PlayerMoveController::ApplyGravity()
{
    const bool grounded = _characterController && _characterController->isGrounded();
    // A grounded character keeps a small downward velocity rather than building up fall speed.
    // Only negative values are reset, so an upward jump survives a frame in which it still counts
    // as grounded.
    if (grounded && _yVelocity < 0.0f)
        _yVelocity = -1.0f;
    else
        _yVelocity -= gravity * platform::Time::deltaTime();
    _moveDirection.y = _yVelocity;
}

void PlayerMoveController::Turn()
{
    _toTargetAngle = 360.0f;
    const platform::Vector3 up(0.0f, 1.0f, 0.0f);
    const platform::Quaternion current = transform().rotation();
    platform::Quaternion look;
    if (_rotateTarget) {
        const platform::Vector3 pos = transform().position();
        const platform::Vector3 target = _rotateTarget->position();
        look = platform::LookRotation(platform::Vector3(target.x - pos.x, 0.0f, target.z - pos.z), up);
        _toTargetAngle = QuaternionAngle(look, current);
    } else {
        if (glm::length(_inputs) < 0.001f)
            return;
        look = platform::LookRotation(_inputs, up);
    }
    // A near-zero quaternion cannot be normalised, so identity is used for it.
    const float len = glm::length(look);
    look =
        len < std::numeric_limits<float>::min() ? platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f) : look / len;
    // With rotateSpeed 35 and a 0.02 s frame t is 0.7; from 1/35 s upward the turn completes in
    // one frame.
    const float t = std::min(rotateSpeed * platform::Time::deltaTime(), 1.0f);
    // Normalised linear interpolation along the short way.
    platform::Quaternion to = glm::dot(current, look) < 0.0f ? -look : look;
    transform().SetRotation(glm::normalize(current * (1.0f - t) + to * t));
}

void PlayerMoveController::Move()
{
    // _moveVelocity keeps its last value here, so during MoveTo the animator goes on walking if it
    // was walking before.
    if (!canControl)
        return;
    const float dt = platform::Time::deltaTime();
    _moveVelocity = 0.0f;
    _moveDirection = platform::Vector3(_inputs.x, useGravity ? _yVelocity : 0.0f, _inputs.z);
    if (_characterController)
        _characterController->Move(_moveDirection * speed * dt);
    else
        transform().SetPosition(transform().position() + _moveDirection * speed * dt);
    // Measured from the real change in position, so a character held by a wall reads 0 and "Move"
    // goes false although the stick is tilted.
    const platform::Vector3 pos = transform().position();
    if (dt > 0.0f)
        _moveVelocity = platform::Distance(pos, _previousPos) / dt;
    _previousPos = pos;
}

void PlayerMoveController::Animate()
{
    if (!_animator || !_animator->enabled())
        return;
    _animator->SetBool("Move", _moveVelocity > 0.01f);
    // The axes are flattened so that a tilted node does not shrink the parameters. Facing +Z with
    // input (0, 0, 1) gives Move X 0 and Move Y 1.
    const platform::Vector3 f = FlatNormalized(transform().forward());
    const platform::Vector3 r = FlatNormalized(-transform().right());
    _animator->SetFloat("Move X", -(f.x * _inputs.z + r.x * _inputs.x));
    _animator->SetFloat("Move Y", f.z * _inputs.z + r.z * _inputs.x);
}

void PlayerMoveController::MoveTo(platform::Vector3 position, platform::Vector3 rotation, float duration)
{
    canControl = false;
    SetJoystickActive(false);
    _inputs = platform::Vector3(0.0f);
    platform::Transform& t = transform();
    platform::Tweens::KillTweensOf(&t);
    platform::Tweens::Rotate(t, rotation, duration * 0.5f, platform::RotateMode::Shortest);
    // The tween may finish after this component is destroyed, so the handle is captured by value
    // and tested before any member is touched.
    platform::ObjectHandle self = handle();
    platform::Tweens::Move(t, platform::Vector3(position.x, 0.0f, position.z), duration)
        .SetEase(platform::Ease::Linear)
        .OnComplete([this, self] {
            if (!platform::IsAlive(self))
                return;
            canControl = true;
            SetJoystickActive(true);
            if (IGameSession* session = IGameSession::Current())
                session->GoNextPart();
        });
}

void PlayerMoveController::DisableControl()
{
    canControl = false;
    if (_animator)
        _animator->SetEnabled(false);
}

void PlayerMoveController::Jump()
{
    // Adds to the -1 that ApplyGravity holds on the ground, so a jumpForce of 6 leaves 5 upward.
    if (_characterController && _characterController->isGrounded())
        _yVelocity += jumpForce;
}

} // namespace game
