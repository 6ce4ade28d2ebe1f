#include "platform/anim/AnimationClip.h"

#include "platform/core/Assert.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"

#include <cmath>

namespace platform {

bool Pose::Valid(int bone) const
{
    FP_ASSERT(bone >= -1 && bone < BoneCount(), "clip writes a bone slot the controller does not have");
    return bone >= 0 && bone < BoneCount();
}

const BonePose& Pose::Rest(int bone) const
{
    FP_ASSERT(bone >= 0 && bone < BoneCount(), "bone slot out of range");
    return _rest[static_cast<size_t>(bone)];
}

BonePose& Pose::Bone(int bone)
{
    FP_ASSERT(bone >= 0 && bone < BoneCount(), "bone slot out of range");
    return _bones[static_cast<size_t>(bone)];
}

void Pose::Translate(int bone, const Vector3& delta)
{
    if (Valid(bone))
        _bones[static_cast<size_t>(bone)].position += delta;
}

namespace {

// One factor of Euler(): the same half-angle sine and cosine as AngleAxis about a unit axis, without the
// normalising and the zero test.
Quaternion AxisTurn(float degrees, int axis)
{
    const float a = degrees * Deg2Rad;
    const float s = pmath::Sin(a * 0.5f);
    Quaternion q(pmath::Cos(a * 0.5f), 0.0f, 0.0f, 0.0f);
    q[axis] = s; // glm orders x, y, z, w
    return q;
}

} // namespace

void Pose::Rotate(int bone, const Vector3& eulerDegrees)
{
    if (!Valid(bone))
        return;
    // Euler's product y * x * z with the axes at 0 degrees left out (procedural clips mostly turn one or
    // two): the same numbers for a fraction of the trigonometry, and many bones per enemy per frame.
    Quaternion q = QuatIdentity();
    bool any = false;
    auto apply = [&](float degrees, int axis) {
        if (degrees == 0.0f)
            return;
        q = any ? q * AxisTurn(degrees, axis) : AxisTurn(degrees, axis);
        any = true;
    };
    apply(eulerDegrees.y, 1);
    apply(eulerDegrees.x, 0);
    apply(eulerDegrees.z, 2);
    if (any)
        Rotate(bone, q);
}

void Pose::Rotate(int bone, const Quaternion& q)
{
    if (Valid(bone)) {
        Quaternion& r = _bones[static_cast<size_t>(bone)].rotation;
        r = r * q;
    }
}

void Pose::ScaleBy(int bone, const Vector3& factor)
{
    if (Valid(bone))
        _bones[static_cast<size_t>(bone)].scale *= factor;
}

void Pose::SetLocalPosition(int bone, const Vector3& p)
{
    if (Valid(bone))
        _bones[static_cast<size_t>(bone)].position = p;
}

void Pose::SetLocalRotation(int bone, const Quaternion& q)
{
    if (Valid(bone))
        _bones[static_cast<size_t>(bone)].rotation = q;
}

} // namespace platform
