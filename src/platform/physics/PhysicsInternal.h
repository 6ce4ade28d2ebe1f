#pragma once
// Internals of the physics folder: the Bullet world, the per-collider and per-body state behind the
// components, and the step's pair bookkeeping. Only this folder's .cpp files include it.

#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PairRecord.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::physicsdetail {

inline btVector3 ToBt(const Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 ToVec(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion ToQuat(const btQuaternion& q)
{
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform MakePose(const Vector3& p, const Quaternion& q)
{
    return btTransform(ToBt(q), ToBt(p));
}

constexpr float kSweptSkin = 0.001f; ///< [Units: m] gap a swept body keeps from what it struck

struct ObjectInfo;
/// What the world put in a collision object's user pointer (null for objects that are not the world's).
inline ObjectInfo* InfoOf(const btCollisionObject* obj)
{
    return static_cast<ObjectInfo*>(obj->getUserPointer());
}

/// What a collider is doing in the world right now.
enum class Role : uint8_t {
    None,        ///< disabled: its proxy (if any) is parked
    Static,      ///< no rigid body: a static proxy that follows its transform
    Kinematic,   ///< part of a kinematic body: a kinematic proxy that follows its transform
    Controller,  ///< a character controller's capsule: kinematic, moved by Move
    Swept,       ///< the solid collider of a Swept body: a kinematic proxy the engine moves and sweeps
    BodyTrigger, ///< a trigger of a dynamic or Swept body: a kinematic proxy that follows the body's pose
    BodyChild,   ///< a solid collider of a dynamic body: a child of the body's Bullet shape, no proxy
};

enum class BodyMode : uint8_t { Out, Dynamic, Kinematic, Swept };

/// What the Bullet callbacks read from a collision object's user pointer (both collider proxies and bodies).
struct ObjectInfo {
    bool isBody = false; ///< a dynamic body's Bullet object (else a collider's proxy)
    bool trigger = false;
    bool dynamic = false; ///< simulated by Bullet's solver
    bool swept = false;
    bool parked = true;    ///< in the Bullet world but out of play: no pairs, no queries
    bool isStatic = false; ///< a static collider's proxy (no rigid body, no controller)
    int layer = 0;
    uint32_t movedStep = 0;           ///< the step in which its pose last changed
    struct BodyState* body = nullptr; ///< the body this object belongs to, if any
};

struct ColliderState : ObjectInfo {
    Collider* owner = nullptr;
    class WorldImpl* world = nullptr;
    uint32_t id = 0; ///< unique within the world, never reused; orders pairs and events
    int index = -1;  ///< place in WorldImpl::_colliders
    Role role = Role::None;
    bool queued = false;    ///< in the world's dirty list
    bool shapeDirty = true; ///< parameters changed since the shape was built
    bool proxyInWorld = false;
    bool proxyStatic = false; ///< added to the Bullet world as a static object
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btVector3> meshVertices; ///< scaled copy Bullet reads
    std::vector<int> meshIndices;
    std::unique_ptr<btRigidBody> proxy; ///< mass 0: static or kinematic; created at first use
    Vector3 builtScale{0.0f};
    uint32_t syncedVersion = 0; ///< transform version the proxy was last placed at
    /// Pose relative to the body (Swept, BodyTrigger, BodyChild)
    btTransform offset = btTransform::getIdentity();
    BodyState* childOf = nullptr; ///< the body whose shape holds this collider (BodyChild)
    bool warnedMesh = false;
};

struct BodyState : ObjectInfo {
    Rigidbody* owner = nullptr;
    class WorldImpl* world = nullptr;
    int index = -1;
    BodyMode mode = BodyMode::Out;
    bool queued = false;
    bool needsRebuild = false;
    bool rbInWorld = false;
    std::unique_ptr<btRigidBody> rb; ///< Bullet's body while dynamic; kept for reuse
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> attached; ///< colliders moving with this body, any role
    std::vector<ColliderState*> children; ///< BodyChild colliders, in the order of the compound's children
    Vector3 velocity{0.0f};               ///< mirror while not dynamic (Swept: the engine's own velocity)
    Vector3 angularVelocity{0.0f};        ///< [Units: rad/s]
    Vector3 force{0.0f};                  ///< Swept: acceleration to apply at the next step
    Vector3 torque{0.0f};
    btTransform pose = btTransform::getIdentity();     ///< true pose (Swept, Kinematic); dynamic: rb's
    btTransform prevPose = btTransform::getIdentity(); ///< pose of the step before (interpolation)
    uint32_t syncedVersion = 0;                        ///< transform version the engine last wrote or read
    float ccdThreshold = 0.0f;     ///< ContinuousDynamic: a step moving the body farther than this is swept
    btVector3 ccdCenter{0, 0, 0};  ///< body-space centre of the sphere swept for ContinuousDynamic
    btSphereShape ccdSphere{0.1f}; ///< radius set with the body's shape
    ColliderState* sweptContact = nullptr; ///< what the Swept body touched at the end of the last step
    Vector3 sweptContactNormal{0.0f};
    bool warnedSweep = false;
};

/// A joint's Bullet constraint, made when both its bodies are dynamic and in the world.
struct JointState {
    CharacterJoint* owner = nullptr;
    class WorldImpl* world = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    const btRigidBody* a = nullptr; ///< the bodies the constraint was made for
    const btRigidBody* b = nullptr;
};

/// A sweep's closest blocking hit.
struct SweepHit {
    ColliderState* collider = nullptr;
    float fraction = 1.0f;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
};

/// Who a sweep belongs to and what it ignores.
struct SweepFilter {
    const BodyState* selfBody = nullptr;
    const ColliderState* selfCollider = nullptr;
    const Transform* selfHierarchy = nullptr; ///< colliders on this transform or below are ignored
    int layer = 0;                            ///< the sweeper's layer, matched through the collision matrix
    bool ignoreDynamic = false;               ///< skip dynamic and Swept bodies
    std::vector<std::pair<ColliderState*, float>>* triggers = nullptr; ///< collects triggers crossed
};

class WorldImpl;

/// Bullet's dispatcher with the world's filtering: layers through the collision matrix, and pairs where
/// nothing moved since Bullet last looked at them are left as they were.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, WorldImpl& world);
    // Static triggers meet static colliders too; whether a pair is worth a look is the near callback's call.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
    WorldImpl& world;
    btManifoldArray scratch;
};

class WorldImpl {
public:
    WorldImpl(Engine& engine, const PhysicsConfig& config);
    ~WorldImpl();

    // registration, from the components
    void Register(ColliderState& c);
    void Unregister(ColliderState& c);
    void Register(BodyState& b);
    void Unregister(BodyState& b);
    void Register(JointState& j);
    void Unregister(JointState& j);
    /// Takes a joint's constraint out of the world; remade at the next step if it still should hold.
    void DropJoint(JointState& j);
    void MarkDirty(ColliderState& c);
    void MarkDirty(BodyState& b);
    /// Applies pending enables, disables, mode and shape changes.
    void Flush()
    {
        if (_dirty)
            FlushNow();
    }

    // the step
    void Step(float dt);
    void Interpolate();
    void SyncTransforms();

    // queries
    bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, LayerMask mask, bool triggers,
                 RaycastHit* hit);
    int RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, LayerMask mask,
                   bool triggers, std::span<RaycastHit> out);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                    LayerMask mask, bool triggers, RaycastHit* hit);
    int SphereCastAll(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                      LayerMask mask, bool triggers, std::span<RaycastHit> out);
    int OverlapSphere(const Vector3& center, float radius, LayerMask mask, bool triggers,
                      std::span<Collider*> out);
    bool Sweep(const btConvexShape& shape, const btTransform& from, const Vector3& motion,
               const SweepFilter& filter, SweepHit& hit);
    CollisionFlags MoveController(CharacterController& cc, const Vector3& motion);

    // settings
    bool LayersMeet(int a, int b) const { return (_matrix[a & 31] >> (b & 31)) & 1u; }
    void SetLayersMeet(int a, int b, bool meet);
    void ResetMatrix();
    bool ResolveTriggers(QueryTriggerInteraction q) const
    {
        return q == QueryTriggerInteraction::UseGlobal ? _config.queriesHitTriggers
                                                       : q == QueryTriggerInteraction::Collide;
    }
    void SetGravity(const Vector3& g);
    Vector3 Gravity() const { return _config.gravity; }
    PhysicsConfig& config() { return _config; }
    PhysicsStats stats() const;

    // Bullet callbacks
    bool NeedBroadphasePair(const ObjectInfo& a, const ObjectInfo& b) const;
    bool Moved(const ObjectInfo& o, const btCollisionObject& obj) const;
    bool PairLayersMeet(const ObjectInfo& a, const ObjectInfo& b) const
    {
        return LayersMeet(a.layer, b.layer) || _matrixChangedStep == _stepIndex;
    }
    bool MatrixChangedThisStep() const { return _matrixChangedStep == _stepIndex; }
    /// The collider a Bullet object and a child or triangle index stand for.
    ColliderState* Resolve(const btCollisionObject* obj, int childIndex) const;
    bool QueryAccepts(const ColliderState& c, LayerMask mask, bool triggers) const;

    // used by components
    Vector3 BodyVelocity(const BodyState& b) const;
    Vector3 BodyAngularVelocity(const BodyState& b) const;
    void SetBodyVelocity(BodyState& b, const Vector3& v);
    void SetBodyAngularVelocity(BodyState& b, const Vector3& w);
    void AddBodyForce(BodyState& b, const Vector3& f, ForceMode mode);
    void AddBodyTorque(BodyState& b, const Vector3& t, ForceMode mode);
    btTransform BodyPose(const BodyState& b) const;
    uint32_t MoveStamp() const { return _inStep ? _stepIndex : _stepIndex + 1; }
    float FixedDt() const;

private:
    void FlushNow();
    void UpdateBodyMode(BodyState& b);
    void ApplyBodyParams(BodyState& b);
    void UpdateCollider(ColliderState& c);
    void RebuildBody(BodyState& b);
    void BuildShape(ColliderState& c);
    void PlaceProxy(ColliderState& c, Role role);
    void Park(ColliderState& c);
    void Refilter(btCollisionObject& obj);
    void SetProxyPose(ColliderState& c, const btTransform& pose);
    btTransform ColliderWorldPose(const ColliderState& c) const;
    void QueueRebuild(BodyState& b);
    void MoveToPendingExits(ColliderState& c);
    void Forget(const Collider* c);

    void SyncAll();
    /// Makes the constraints of joints whose bodies are both simulated, drops the others'.
    void SyncJoints();
    void DropJointsOf(const BodyState& b);
    void IntegrateSwept(BodyState& b, float dt);
    void WriteBack();
    void ClampFastMotion(BodyState& b, btTransform& pose);
    void Gather();
    /// Adds a touching pair to the step's list; `normal` points out of b toward a, `point` lies on b.
    void AddPair(ColliderState& a, ColliderState& b, bool trigger, const Vector3* point,
                 const Vector3* normal, float distance, const Vector3& relativeVelocity);
    void Deliver();
    void DeliverTrigger(Collider& self, Collider& other, bool enter);
    void DeliverCollision(Collider& self, const Collision& c);

    Engine& _engine;
    PhysicsConfig _config;
    btDefaultCollisionConfiguration _collisionConfig;
    std::unique_ptr<Dispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    std::vector<ColliderState*> _colliders;
    std::vector<BodyState*> _bodies;
    std::vector<JointState*> _joints;
    std::vector<ColliderState*> _dirtyColliders;
    std::vector<BodyState*> _dirtyBodies;
    std::vector<BodyState*> _rebuild;
    std::vector<Collider*> _scratchColliders;
    // Shapes replaced or orphaned since the last flush: a body's Bullet shape may point at them until its
    // rebuild at the end of the flush.
    struct DeadShape {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btTriangleIndexVertexArray> mesh;
        std::vector<btVector3> vertices;
        std::vector<int> indices;
    };
    std::vector<DeadShape> _graveyard;
    void Bury(ColliderState& c);
    bool _dirty = false;
    bool _inStep = false;
    bool _delivering = false;
    uint32_t _nextId = 1;
    uint32_t _stepIndex = 0;
    uint32_t _matrixChangedStep = 0;
    std::array<uint32_t, 32> _matrix{};

    // pairs of the last step, the step being gathered, and the events between them
    std::vector<PairRecord> _previous, _current;
    struct PendingExit {
        Collider* a;
        Collider* b;
    };
    std::vector<PendingExit> _pendingExits;
    enum class EventType : uint8_t { TriggerExit, TriggerEnter, CollisionEnter };
    struct Event {
        EventType type;
        PairRecord pair;
    };
    std::vector<Event> _events;
    std::vector<std::pair<ColliderState*, float>> _sweepTriggers;
    PhysicsStats _stats;

    // query scratch
    btSphereShape _querySphere{1.0f};
    btCollisionObject _queryObject;
};

} // namespace platform::physicsdetail
