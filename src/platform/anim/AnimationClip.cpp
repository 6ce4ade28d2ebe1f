#include "platform/anim/AnimationClip.h"

#include "platform/core/Assert.h"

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

void Pose::Rotate(int bone, const Vector3& eulerDegrees)
{
    if (Valid(bone))
        Rotate(bone, Euler(eulerDegrees));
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
