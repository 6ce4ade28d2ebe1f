/*
 * Turns the door's wings with tweens and switches the lock object from the right wing's completion
 * callback. Opening and closing follow the same path with opposite yaw targets and lock states.
 */
#include "flow/PartDoor.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {

void Swing(platform::Transform* wing, float yaw, platform::TweenCallback onComplete)
{
    platform::Tween tween =
        platform::Tweens::LocalRotate(*wing, platform::Vector3(0.0f, yaw, 0.0f), PartDoor::kSwingSeconds);
    if (onComplete)
        tween.OnComplete(std::move(onComplete));
}

} // namespace

void PartDoor::Open()
{
    if (leftDoor)
        Swing(leftDoor, kOpenAngle, {});
    platform::GameObject* lock = lockCollider;
    // The callback runs after the swing, when the lock may already be destroyed, so the handle is
    // tested before the raw pointer is used.
    platform::ObjectHandle lockHandle = lock ? lock->handle() : platform::ObjectHandle{};
    auto unlock = [lock, lockHandle] {
        if (lock && platform::IsAlive(lockHandle))
            lock->SetActive(false);
    };
    // Only the right wing carries the callback, so the lock changes once; without that wing it
    // changes immediately.
    if (rightDoor)
        Swing(rightDoor, -kOpenAngle, unlock);
    else
        unlock();
}

void PartDoor::Close()
{
    if (leftDoor)
        Swing(leftDoor, 0.0f, {});
    platform::GameObject* lock = lockCollider;
    platform::ObjectHandle lockHandle = lock ? lock->handle() : platform::ObjectHandle{};
    // Relocking waits for the swing to end, so the lock object is not activated while the right
    // wing is still turning.
    auto relock = [lock, lockHandle] {
        if (lock && platform::IsAlive(lockHandle))
            lock->SetActive(true);
    };
    if (rightDoor)
        Swing(rightDoor, 0.0f, relock);
    else
        relock();
}

} // namespace game
