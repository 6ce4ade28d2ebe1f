// Swept bodies (projectiles): the engine moves them itself each step and sweeps their collider, stopping or
// bouncing at the first contact.

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace platform::physicsdetail {

namespace {

constexpr float kSweptContactProbe = 0.01f; ///< [Units: m] how far a resting contact is looked for again

} // namespace

// Step calls this before stepSimulation, so an impulse given here to a struck dynamic body moves
// that body in the same step. The work goes in order: new velocities, up to four sweeps with a
// response to each hit, rotation, then the write back to the transform and proxies.
void WorldImpl::IntegrateSwept(BodyState& b, float dt)
{
    Rigidbody& rb = *b.owner;
    // b.force already holds an acceleration, because AddBodyForce divides by mass on the way in,
    // so gravity can be added to it directly. Dividing by 1 + drag * dt can slow the body but
    // never turn it round: 10 m/s with drag 2 and dt 0.02 becomes 10 / 1.04, about 9.6 m/s.
    Vector3 v = b.velocity + (b.force + (rb.useGravity() ? _config.gravity : Vector3(0.0f))) * dt;
    v /= 1.0f + rb.drag() * dt;
    Vector3 w = (b.angularVelocity + b.torque * dt) / (1.0f + rb.angularDrag() * dt);
    // Forces gather between steps and count once; left in place they would push again in the next
    // step.
    b.force = b.torque = Vector3(0.0f);
    RigidbodyConstraints k = rb.constraints();
    for (int axis = 0; axis < 3; ++axis) {
        if (HasFlag(k, static_cast<RigidbodyConstraints>(1u << (1 + axis))))
            v[axis] = 0.0f;
        if (HasFlag(k, static_cast<RigidbodyConstraints>(1u << (4 + axis))))
            w[axis] = 0.0f;
    }

    ColliderState* sweeper = nullptr;
    for (ColliderState* c : b.attached)
        if (c->role == Role::Swept) {
            sweeper = c;
            break;
        }
    btTransform pose = b.pose;
    bool touched = false;
    if (sweeper && sweeper->shape && sweeper->shape->isConvex()) {
        const auto& shape = static_cast<const btConvexShape&>(*sweeper->shape);
        SweepFilter filter;
        filter.selfBody = &b;
        filter.selfCollider = sweeper;
        filter.layer = sweeper->layer;
        float remaining = dt;
        // Each pass spends the part of the step up to a hit, and the next pass spends the rest
        // with the changed velocity. A hit at fraction 0.25 of 0.02 s leaves 0.015 s. After a
        // fourth hit the time still left is dropped, which bounds the work in a tight corner.
        for (int iteration = 0; iteration < 4 && remaining > 0.0f; ++iteration) {
            Vector3 motion = v * remaining;
            float length = Magnitude(motion);
            // This also keeps the division by length below away from zero.
            if (length < 1e-6f)
                break;
            _sweepTriggers.clear();
            filter.triggers = &_sweepTriggers;
            SweepHit hit;
            bool blocked = Sweep(shape, pose * sweeper->offset, motion, filter, hit);
            float fraction = blocked ? hit.fraction : 1.0f;
            // Triggers lying beyond the blocking hit were never reached: with a wall at 0.4, a
            // trigger at 0.3 is reported and one at 0.6 is not.
            for (const auto& [trigger, at] : _sweepTriggers)
                if (at <= fraction)
                    AddPair(*sweeper, *trigger, true, nullptr, nullptr, -1.0f, Vector3(0.0f)); // crossed
            if (!blocked) {
                pose.setOrigin(pose.getOrigin() + ToBt(motion));
                break;
            }
            Vector3 dir = motion / length;
            // The body halts a skin's width before the surface, so the next sweep does not begin
            // in contact. The clamp keeps a hit nearer than the skin from moving it backwards.
            float travel = std::max(fraction * length - kSweptSkin, 0.0f);
            pose.setOrigin(pose.getOrigin() + ToBt(dir * travel));

            // Respond as a rigid body would: lose (or, with bounciness, reverse) the speed into the surface.
            ColliderState& other = *hit.collider;
            Vector3 n = hit.normal;
            Vector3 otherVelocity(0.0f);
            btRigidBody* otherBody = nullptr;
            // A collider on a body in the Bullet world gives the velocity at the struck point,
            // spin included. A controller or other body gives its linear velocity, and anything
            // else counts as standing still.
            if (other.role == Role::BodyChild && other.childOf && other.childOf->rbInWorld) {
                otherBody = other.childOf->rb.get();
                btVector3 rel = ToBt(hit.point) - otherBody->getCenterOfMassPosition();
                otherVelocity = ToVec(otherBody->getVelocityInLocalPoint(rel));
            } else if (other.role == Role::Controller) {
                otherVelocity = static_cast<CharacterController*>(other.owner)->velocity();
            } else if (other.body) {
                otherVelocity = BodyVelocity(*other.body);
            }
            Vector3 before = v;
            float vn = glm::dot(v - otherVelocity, n);
            // The normal points out of the struck collider, so a negative vn means approach. A
            // body already moving away keeps its velocity, but the contact is still recorded
            // below.
            if (vn < 0.0f) {
                float e = std::clamp(sweeper->owner->bounciness() * other.owner->bounciness(), 0.0f, 1.0f);
                if (otherBody && otherBody->getInvMass() > 0.0f) {
                    // The impulse is shared by inverse mass. With 1 kg on each side, vn = -10 and
                    // e = 0, j is 10 / (1 + 1) = 5: this body loses 5 m/s into the surface and the
                    // other gains 5.
                    float j = -(1.0f + e) * vn / (1.0f / rb.mass() + otherBody->getInvMass());
                    v += n * (j / rb.mass());
                    otherBody->activate(true);
                    otherBody->applyImpulse(ToBt(-n * j),
                                            ToBt(hit.point) - otherBody->getCenterOfMassPosition());
                } else {
                    // An immovable surface takes no share: with vn = -10 and e = 0.5 the body
                    // gains 15 along n and leaves at 5 m/s.
                    v -= n * ((1.0f + e) * vn);
                }
            }
            AddPair(*sweeper, other, false, &hit.point, &n, 0.0f, before - otherVelocity);
            touched = true;
            b.sweptContact = &other;
            b.sweptContactNormal = n;
            remaining *= 1.0f - fraction;
        }
        // The probe starts from the final position of this step. Finding nothing, or a different
        // collider, ends the remembered contact.
        if (!touched && b.sweptContact) {
            // Resting against what it struck (a bullet lying on the road): the contact goes on while the
            // surface is still within a centimetre behind the body.
            filter.triggers = nullptr;
            SweepHit hit;
            if (Sweep(shape, pose * sweeper->offset, -b.sweptContactNormal * kSweptContactProbe, filter,
                      hit) &&
                hit.collider == b.sweptContact) {
                AddPair(*sweeper, *hit.collider, false, &hit.point, &hit.normal, 0.0f, v);
            } else {
                b.sweptContact = nullptr;
            }
        }
    } else {
        if (sweeper && !b.warnedSweep) {
            Log::Warning("Swept body '{}' has no convex collider to sweep: it moves without collision",
                         rb.gameObject().name());
            b.warnedSweep = true;
        }
        pose.setOrigin(pose.getOrigin() + ToBt(v * dt));
    }
    float spin = Magnitude(w);
    // Below this speed there is no usable axis to divide out. Normalising after the turn keeps
    // rounding errors from building up over many steps.
    if (spin > 1e-6f) {
        btQuaternion turn(ToBt(w / spin), spin * dt);
        pose.setRotation((turn * pose.getRotation()).normalized());
    }
    b.velocity = v;
    b.angularVelocity = w;
    b.prevPose = b.pose;
    b.pose = pose;
    Transform& t = rb.transform();
    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    // Remembering the version of our own write stops SyncAll from taking it for a teleport by game
    // code.
    b.syncedVersion = t.version();
    for (ColliderState* c : b.attached)
        if (c->role == Role::Swept || c->role == Role::BodyTrigger)
            SetProxyPose(*c, pose * c->offset);
}

} // namespace platform::physicsdetail
