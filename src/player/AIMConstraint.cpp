/*
 * Each LateUpdate turns the node part of the way toward a look rotation that has first been pulled
 * back to within angleLimit of the reference orientation.
 */
#include "player/AIMConstraint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace game {

void AIMConstraint::LateUpdate()
{
    if (!target)
        return;
    platform::Transform& node = transform();
    platform::Quaternion desired =
        platform::LookRotation(target->position() - node.position(), globalUpVector) *
        platform::Euler(offsetEuler);
    const platform::Transform* reference = relativeTransform ? relativeTransform : node.parent();
    const platform::Quaternion ref =
        reference ? reference->rotation() : platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    const float dot = std::min(std::fabs(glm::dot(ref, desired)), 1.0f);
    const float angle = dot > 0.999999f ? 0.0f : glm::degrees(2.0f * platform::pmath::Acos(dot));
    // With a limit of 30 and an angle of 90 the ratio is 1/3, so the aim stops a third of the way
    // from the reference. Within the limit it is capped at 1; an angle of 0 would divide by zero.
    if (angle != 0.0f)
        desired = platform::SlerpUnclamped(ref, desired, std::min(angleLimit / angle, 1.0f));
    node.SetRotation(platform::Slerp(node.rotation(), desired,
                                     std::clamp(smoothSpeed * platform::Time::deltaTime(), 0.0f, 1.0f)));
}

} // namespace game
