// The physics world: registration of colliders and bodies, the fixed step, and the pair bookkeeping that
// turns Bullet's manifolds (and the engine's own sweeps) into enter and exit callbacks after the step.

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace platform::physicsdetail {

namespace {

// A pair of solid colliders counts as touching once its surfaces come this close, a trigger pair once
// they overlap; either then stays so while Bullet keeps any contact point for it (up to its breaking
// threshold, about 2 cm), so resting contacts do not flicker.
constexpr float kTouchDistance = 0.001f;
constexpr float kOverlapDistance = 0.0f;
// Must stay well below kSweptContactProbe: a body that stopped 1 mm away has to be within reach of
// the probe that checks whether it still rests there.
constexpr float kSweptSkin = 0.001f;        ///< [Units: m] gap a swept body keeps from what it struck
constexpr float kSweptContactProbe = 0.01f; ///< [Units: m] how far a resting contact is looked for again

// The pointer was stored as an ObjectInfo*, so isBody can be read before it is known which derived
// type it is.
ObjectInfo* InfoOf(const btCollisionObject* obj)
{
    return static_cast<ObjectInfo*>(obj->getUserPointer());
}

// The same key for either order, with the smaller id in the upper half: ids 7 and 3 both ways give
// 3 in the upper and 7 in the lower 32 bits. Sorting by key therefore groups the pairs by their
// lower id.
uint64_t PairKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// Only colliders simulated as part of a Bullet body count. Swept and kinematic ones do not,
// although they move.
bool IsDynamicRole(const ColliderState& c)
{
    return c.role == Role::BodyChild;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

} // namespace

/// Bullet's dispatcher with the world's filtering: layers through the collision matrix, and pairs where
/// nothing moved since Bullet last looked at them are left as they were.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, WorldImpl& world)
        : btCollisionDispatcher(config), world(world)
    {
        setNearCallback(&NearCallback);
    }
    // Static triggers meet static colliders too; whether a pair is worth a look is the near callback's call.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        // Both sides are asked because a joint that turns off collision between its two bodies
        // does so through this check.
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
    WorldImpl& world;
    // Reused for each ignored pair; resize(0) keeps its memory, so clearing contacts does not
    // allocate once it has grown.
    btManifoldArray scratch;
};

namespace {

// Runs for each overlapping pair in a step and chooses among dropping its contacts, keeping them
// as they are, and recomputing them.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    auto& d = static_cast<Dispatcher&>(dispatcher);
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    ObjectInfo* i0 = InfoOf(o0);
    ObjectInfo* i1 = InfoOf(o1);
    if (!i0 || !i1)
        return;
    if (!d.world.LayersMeet(i0->layer, i1->layer)) {
        // An ignored pair keeps no contacts, so neither the solver nor the event pass sees it.
        if (pair.m_algorithm) {
            d.scratch.resize(0);
            pair.m_algorithm->getAllContactManifolds(d.scratch);
            for (int i = 0; i < d.scratch.size(); ++i)
                d.scratch[i]->clearManifold();
        }
        return;
    }
    // Skipping an unmoved pair leaves its manifolds in place, so a resting contact goes on
    // existing. A pair without an algorithm has never been examined and always gets its first
    // look. After a matrix change all pairs are looked at, since a pair that may meet again had
    // its contacts cleared.
    if (pair.m_algorithm && !d.world.MatrixChangedThisStep() && !d.world.Moved(*i0, *o0) &&
        !d.world.Moved(*i1, *o1))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Asked when the broadphase is about to form a pair, not on each step. A change to the fields it
// reads therefore has no effect on existing pairs until they are dropped and looked for again, as
// Refilter does.
struct BroadphaseFilter final : btOverlapFilterCallback {
    explicit BroadphaseFilter(const WorldImpl& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        ObjectInfo* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        ObjectInfo* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && world.NeedBroadphasePair(*a, *b);
    }
    const WorldImpl& world;
};

/// Bullet's solver with its working arrays sized for a busy scene up front: they otherwise grow (and
/// allocate) each time a step sees more contacts than any step before it.
class Solver final : public btSequentialImpulseConstraintSolver {
public:
    Solver()
    {
        m_tmpSolverBodyPool.reserve(256);
        m_tmpSolverContactConstraintPool.reserve(1024);
        m_tmpSolverContactFrictionConstraintPool.reserve(1024);
        m_tmpSolverNonContactConstraintPool.reserve(64);
        m_orderTmpConstraintPool.reserve(1024);
        m_orderFrictionConstraintPool.reserve(1024);
        m_orderNonContactConstraintPool.reserve(64);
        m_tmpConstraintSizesPool.reserve(64);
    }
};

btEmptyShape& EmptyShape()
{
    static btEmptyShape shape;
    return shape;
}

// Keeps the order of the rest, which matters for a body's children: their positions are the
// compound's child indices. A value that is not there is ignored.
template <class T> void EraseValue(std::vector<T*>& v, T* value)
{
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end())
        v.erase(it);
}

// Bullet's damping multiplies the speed by (1 - d)^dt each step; the engine's drag divides it by
// (1 + drag * dt). Solve for d at the fixed step.
float DampingFor(float drag, float dt)
{
    if (drag <= 0.0f || dt <= 0.0f)
        return 0.0f;
    // With drag 1 and a step of 0.02, 1.02 to the power -50 is about 0.371, so d is about 0.629;
    // Bullet's (1 - d)^0.02 then gives back 1 / 1.02, the engine's own factor.
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

} // namespace

// ---- construction ------------------------------------------------------------------------------------

WorldImpl::WorldImpl(Engine& engine, const PhysicsConfig& config) : _engine(engine), _config(config)
{
    // The dispatcher keeps a reference to this still unfinished world, which is fine as its
    // constructor does not use it. Dispatcher, broadphase and solver come before the Bullet world
    // because that holds plain pointers to them.
    _dispatcher = std::make_unique<Dispatcher>(&_collisionConfig, *this);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _filter = std::make_unique<BroadphaseFilter>(*this);
    // Installed before any object is added, so that no pair forms without the engine's rules.
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _solver = std::make_unique<Solver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       &_collisionConfig);
    _world->setGravity(ToBt(_config.gravity));
    _world->setForceUpdateAllAabbs(false); // static colliders are updated when they move, not every step
    _world->getSolverInfo().m_numIterations = std::max(1, _config.solverIterations);
    ResetMatrix();
    _querySphere.setMargin(0.0f);
    // The query object is never added to the world; it lends OverlapSphere a place and the shared
    // sphere.
    _queryObject.setCollisionShape(&_querySphere);
    _previous.reserve(256);
    _current.reserve(256);
    _events.reserve(128);
    _pendingExits.reserve(32);
    _colliders.reserve(256);
    _bodies.reserve(64);
    // SweepCallback does not let this list grow, so the capacity reserved here is also the limit
    // on triggers noted per sweep.
    _sweepTriggers.reserve(16);
}

WorldImpl::~WorldImpl()
{
    // Components normally die before the service; any left behind forget the world (joints first: their
    // constraints point at the bodies).
    for (JointState* j : _joints) {
        DropJoint(*j);
        j->world = nullptr;
    }
    // The Bullet proxies belong to the collider states, so they are taken out while the Bullet
    // world still exists. Clearing the pointers leaves a surviving state with nothing that leads
    // back here.
    for (ColliderState* c : _colliders) {
        if (c->proxyInWorld)
            _world->removeRigidBody(c->proxy.get());
        c->proxyInWorld = false;
        c->world = nullptr;
        c->body = nullptr;
        c->childOf = nullptr;
    }
    for (BodyState* b : _bodies) {
        if (b->rbInWorld)
            _world->removeRigidBody(b->rb.get());
        b->rbInWorld = false;
        b->world = nullptr;
        b->attached.clear();
        b->children.clear();
    }
}

// ---- registration ------------------------------------------------------------------------------------

void WorldImpl::Register(ColliderState& c)
{
    // The id rises with each registration and fixes which side of a pair comes first; the index is
    // the slot in _colliders and changes when another collider is removed. Nothing is built yet:
    // the role and shape are settled in the next flush.
    c.world = this;
    c.id = _nextId++;
    c.index = static_cast<int>(_colliders.size());
    _colliders.push_back(&c);
    MarkDirty(c);
}

void WorldImpl::Register(BodyState& b)
{
    b.world = this;
    b.index = static_cast<int>(_bodies.size());
    _bodies.push_back(&b);
    MarkDirty(b);
}

void WorldImpl::MarkDirty(ColliderState& c)
{
    _dirty = true;
    // The flag keeps a collider in the queue once, however often it changes before the flush.
    if (!c.queued) {
        c.queued = true;
        _dirtyColliders.push_back(&c);
    }
}

void WorldImpl::MarkDirty(BodyState& b)
{
    _dirty = true;
    if (!b.queued) {
        b.queued = true;
        _dirtyBodies.push_back(&b);
    }
}

// Rebuilding recreates the shape and re-adds the body, so it is queued: a body whose five
// colliders change in one flush is rebuilt once, after all of them have been handled.
void WorldImpl::QueueRebuild(BodyState& b)
{
    if (!b.needsRebuild) {
        b.needsRebuild = true;
        _rebuild.push_back(&b);
    }
    _dirty = true;
}

void WorldImpl::Unregister(ColliderState& c)
{
    // Drops the contact records, pending exits and undelivered events that name the collider, as
    // its owner is going away.
    Forget(c.owner);
    if (c.childOf) {
        EraseValue(c.childOf->children, &c);
        QueueRebuild(*c.childOf);
        c.childOf = nullptr;
    }
    if (c.body)
        EraseValue(c.body->attached, &c);
    c.body = nullptr;
    if (c.proxyInWorld)
        _world->removeRigidBody(c.proxy.get());
    c.proxyInWorld = false;
    // The body's Bullet shape may still point at this shape until its rebuild at the next flush.
    Bury(c);
    // Without this, FlushNow would later follow a pointer to a collider that is gone.
    if (c.queued)
        EraseValue(_dirtyColliders, &c);
    // Removal in constant time: the last entry moves into the gap and learns its new index. If c
    // is the last entry itself, this assigns it to its own slot and the pop removes it.
    _colliders[static_cast<size_t>(c.index)] = _colliders.back();
    _colliders[static_cast<size_t>(c.index)]->index = c.index;
    _colliders.pop_back();
    c.world = nullptr;
    // Makes sure that a flush follows, which rebuilds the body and only then releases the buried
    // shape.
    _dirty = true;
}

void WorldImpl::Register(JointState& j)
{
    // The constraint is not created here: SyncJoints does that at the start of a step, once both
    // bodies are simulated.
    j.world = this;
    _joints.push_back(&j);
}

void WorldImpl::Unregister(JointState& j)
{
    DropJoint(j);
    EraseValue(_joints, &j);
    j.world = nullptr;
}

// Returns the joint to its unbuilt state; SyncJoints can create it again. The constraint is
// removed from the Bullet world before it is destroyed, since that world refers to it by pointer.
void WorldImpl::DropJoint(JointState& j)
{
    if (!j.constraint)
        return;
    _world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Needed before a body leaves the simulation, because a constraint refers directly to the two
// Bullet bodies it links.
void WorldImpl::DropJointsOf(const BodyState& b)
{
    for (JointState* j : _joints)
        if (j->constraint && b.rb && (j->a == b.rb.get() || j->b == b.rb.get()))
            DropJoint(*j);
}

// Brings each constraint in line with its component once per step: dropped when it should no
// longer hold or its bodies were exchanged, created when both ends are ready, and otherwise left
// alone.
void WorldImpl::SyncJoints()
{
    for (JointState* j : _joints) {
        CharacterJoint& joint = *j->owner;
        Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
        BodyState* a = own ? own->_state.get() : nullptr;
        BodyState* b = joint.connectedBody ? joint.connectedBody->_state.get() : nullptr;
        // A joint needs two Dynamic bodies that are really in the Bullet world; kinematic and
        // Swept bodies cannot be linked.
        auto simulated = [this](const BodyState* s) {
            return s && s->world == this && s->mode == BodyMode::Dynamic && s->rbInWorld;
        };
        const bool hold = joint.isActiveAndEnabled() && a != b && simulated(a) && simulated(b);
        // `hold` is tested first, so a and b are known to be non-null when their Bullet bodies are
        // compared.
        if (j->constraint && (!hold || j->a != a->rb.get() || j->b != b->rb.get()))
            DropJoint(*j);
        if (!hold || j->constraint)
            continue;
        // Both frames meet at the pivot as the bodies stand now; the frames' x axis is the twist axis.
        const btTransform poseA = a->rb->getWorldTransform();
        const btTransform poseB = b->rb->getWorldTransform();
        btVector3 axis = poseA.getBasis() * ToBt(joint.axis);
        // A zero axis cannot be normalized, so the body's own y axis takes its place.
        if (axis.length2() < 1e-12f)
            axis = poseA.getBasis() * btVector3(0, 1, 0);
        // The rotation carries x onto the chosen axis, as the cone-twist constraint twists about
        // its frame's x. Both local frames are derived from this one world frame, so the joint
        // starts at rest in the present pose.
        const btTransform frame(shortestArcQuat(btVector3(1, 0, 0), axis.normalized()),
                                poseA * ToBt(joint.anchor));
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, poseA.inverse() * frame,
                                                                poseB.inverse() * frame);
        const float swing = std::clamp(joint.swingLimit, 0.0f, 180.0f) * Deg2Rad;
        const float twist = std::clamp(joint.twistLimit, 0.0f, 180.0f) * Deg2Rad;
        j->constraint->setLimit(swing, swing, twist);
        _world->addConstraint(j->constraint.get(), true); // the two bodies no longer collide with each other
        j->a = a->rb.get();
        j->b = b->rb.get();
        // A sleeping body would not react to the new constraint until something else woke it.
        a->rb->activate(true);
        b->rb->activate(true);
    }
}

void WorldImpl::Unregister(BodyState& b)
{
    // Joints go first, while the Bullet body they refer to still exists.
    DropJointsOf(b);
    // Joint components that name this body as their partner are cleared too; otherwise SyncJoints
    // would follow a dangling pointer.
    for (JointState* j : _joints)
        if (j->owner->connectedBody == b.owner)
            j->owner->connectedBody = nullptr;
    if (b.mode == BodyMode::Dynamic && b.rbInWorld)
        _world->removeRigidBody(b.rb.get());
    b.rbInWorld = false;
    // The body's colliders outlive it: they are cut loose and queued, and the next flush gives
    // each a new role, such as Static if no other body lies above it.
    for (ColliderState* c : b.attached) {
        c->body = nullptr;
        if (c->childOf == &b)
            c->childOf = nullptr;
        MarkDirty(*c);
    }
    b.attached.clear();
    b.children.clear();
    if (b.queued)
        EraseValue(_dirtyBodies, &b);
    if (b.needsRebuild)
        EraseValue(_rebuild, &b);
    _bodies[static_cast<size_t>(b.index)] = _bodies.back();
    _bodies[static_cast<size_t>(b.index)]->index = b.index;
    _bodies.pop_back();
    b.world = nullptr;
}

// Removes each mention of a collider that is being unregistered, so no later step or callback
// touches it.
void WorldImpl::Forget(const Collider* c)
{
    auto involves = [c](const PairRecord& p) { return p.a == c || p.b == c; };
    std::erase_if(_previous, involves);
    std::erase_if(_current, involves);
    std::erase_if(_pendingExits, [c](const PendingExit& e) { return e.a == c || e.b == c; });
    // Events are blanked instead of erased, because Deliver may be walking the list by index at
    // this moment; it skips pairs with null sides.
    for (Event& e : _events)
        if (involves(e.pair))
            e.pair.a = e.pair.b = nullptr;
    for (BodyState* b : _bodies)
        if (b->sweptContact && b->sweptContact->owner == c)
            b->sweptContact = nullptr;
}

// ---- flush: enables, disables, modes and shapes ---------------------------------------------------------

void WorldImpl::FlushNow()
{
    // The order matters. Body modes come first because collider roles depend on them, colliders
    // second because they fill the children lists, and rebuilds last because they read those
    // lists. Old shapes are released at the very end, when no rebuilt body points at them any
    // more.
    _dirty = false;
    // Looped by index, since handling one entry may append others to the queues.
    for (size_t i = 0; i < _dirtyBodies.size(); ++i) {
        BodyState* b = _dirtyBodies[i];
        b->queued = false;
        UpdateBodyMode(*b);
    }
    _dirtyBodies.clear();
    for (size_t i = 0; i < _dirtyColliders.size(); ++i) {
        ColliderState* c = _dirtyColliders[i];
        c->queued = false;
        UpdateCollider(*c);
    }
    _dirtyColliders.clear();
    for (size_t i = 0; i < _rebuild.size(); ++i) {
        BodyState* b = _rebuild[i];
        b->needsRebuild = false;
        // The body may have left Dynamic mode after it was queued; then there is nothing to build.
        if (b->mode == BodyMode::Dynamic)
            RebuildBody(*b);
    }
    _rebuild.clear();
    _graveyard.clear();
}

// Puts the shape aside until the end of the flush. A mesh shape reads its interface, and that
// reads the vertex and index arrays, so all four move together.
void WorldImpl::Bury(ColliderState& c)
{
    if (!c.shape)
        return;
    _graveyard.push_back({std::move(c.shape), std::move(c.meshInterface), std::move(c.meshVertices),
                          std::move(c.meshIndices)});
    // Moved-from containers have no promised content; clearing them gives BuildShape an empty
    // start.
    c.meshVertices.clear();
    c.meshIndices.clear();
}

// Moves a body between Out, Kinematic, Swept and Dynamic while keeping its pose and velocity. When
// the mode stays the same, only the parameters of a live Bullet body are refreshed.
void WorldImpl::UpdateBodyMode(BodyState& b)
{
    Rigidbody& rb = *b.owner;
    // A disabled body stays Out, and its colliders are then treated as if they had no body.
    // Kinematic takes precedence over the collision detection mode.
    BodyMode desired = BodyMode::Out;
    if (rb.isActiveAndEnabled())
        desired = rb.isKinematic()                                               ? BodyMode::Kinematic
                  : rb.collisionDetectionMode() == CollisionDetectionMode::Swept ? BodyMode::Swept
                                                                                 : BodyMode::Dynamic;
    b.layer = rb.gameObject().layer();
    if (desired != b.mode) {
        BodyMode old = b.mode;
        Transform& t = rb.transform();
        bool hadTruePose = old == BodyMode::Dynamic || old == BodyMode::Swept;
        // While a body is Dynamic, Bullet holds the true state. It is read back here, before the
        // removal, so that the next mode carries on with the same motion.
        if (old == BodyMode::Dynamic && b.rb) {
            DropJointsOf(b);
            b.velocity = ToVec(b.rb->getLinearVelocity());
            b.angularVelocity = ToVec(b.rb->getAngularVelocity());
            b.pose = b.rb->getWorldTransform();
            if (b.rbInWorld)
                _world->removeRigidBody(b.rb.get());
            b.rbInWorld = false;
        }
        if (desired != BodyMode::Out) {
            // The pose stays where the body was: an interpolated transform is put back to the true pose.
            if (hadTruePose && t.version() == b.syncedVersion) {
                t.SetPositionAndRotation(ToVec(b.pose.getOrigin()), ToQuat(b.pose.getRotation()));
            } else {
                b.pose = MakePose(t.position(), t.rotation());
            }
            // Equal poses keep Interpolate from blending across the mode change.
            b.prevPose = b.pose;
            b.syncedVersion = t.version();
        }
        b.mode = desired;
        b.isBody = true;
        // A body names itself as its body, so the same-body test in NeedBroadphasePair also covers
        // a body and its own triggers.
        b.body = &b;
        b.dynamic = desired == BodyMode::Dynamic;
        // Only Dynamic mode is represented by the Bullet body; in the other modes the colliders'
        // own proxies stand in the world.
        b.parked = desired != BodyMode::Dynamic;
        b.sweptContact = nullptr;
        // Forces gathered under the old mode are dropped instead of acting later.
        b.force = b.torque = Vector3(0.0f);
        if (desired == BodyMode::Dynamic)
            QueueRebuild(b);
        // Every collider at or below the body may change role.
        _scratchColliders.clear();
        rb.gameObject().GetComponentsInChildren<Collider>(_scratchColliders, true);
        for (Collider* c : _scratchColliders)
            if (c->_state && c->_state->world == this)
                MarkDirty(*c->_state);
        // Colliders that were attached but have since been moved out from under this object are
        // not found by the search above, so they are queued separately.
        for (ColliderState* c : b.attached)
            MarkDirty(*c);
    } else if (b.mode == BodyMode::Dynamic && b.rb && !b.needsRebuild) {
        ApplyBodyParams(b);
    }
}

// Writes the component's settings into the Bullet body. It needs the final shape in place, because
// inertia and the motion clamp are measured from it.
void WorldImpl::ApplyBodyParams(BodyState& b)
{
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.rb;
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body.getCollisionShape();
    // The empty shape has no extent to derive inertia from, and Bullet takes zero inertia as
    // unable to turn. A tenth of the mass per axis is used instead: 0.5 for a body of 5 kg.
    if (shape && shape != &EmptyShape())
        shape->calculateLocalInertia(rb.mass(), inertia);
    else
        inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
    body.setMassProps(rb.mass(), inertia);
    body.updateInertiaTensor();
    float dt = FixedDt();
    body.setDamping(DampingFor(rb.drag(), dt), DampingFor(rb.angularDrag(), dt));
    int flags = body.getFlags();
    // The flag stops Bullet from overwriting the body's gravity whenever the world's is set; the
    // value itself is stored per body in both cases.
    if (rb.useGravity()) {
        body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(_config.gravity));
    } else {
        body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    RigidbodyConstraints k = rb.constraints();
    // A factor of 0 stops forces and contacts from changing that component, 1 leaves it free.
    body.setLinearFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                   HasFlag(k, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                   HasFlag(k, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
    body.setAngularFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                                    HasFlag(k, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                                    HasFlag(k, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f));
    // Bullet's own motion clamp allocates every step it acts and is fragile with compounds: the world
    // sweeps such bodies itself after the step (ClampFastMotion).
    b.ccdThreshold = 0.0f;
    if (rb.collisionDetectionMode() == CollisionDetectionMode::ContinuousDynamic && shape &&
        shape != &EmptyShape()) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 extent = mx - mn;
        // The smallest side counts, because that is the direction in which a body slips through a
        // wall first. For a box of 0.2 x 0.2 x 1 the clamp starts at 0.1 per step and the sphere
        // has a radius of 0.08, so it fits inside.
        float smallest = std::max(0.01f, std::min({extent.x(), extent.y(), extent.z()}));
        b.ccdThreshold = 0.5f * smallest;
        // The shape's middle need not be the body's origin, for instance when a collider is
        // offset, so the sphere is swept from here.
        b.ccdCenter = (mn + mx) * 0.5f;
        b.ccdSphere.setUnscaledRadius(0.4f * smallest);
    }
    // A Bullet body has one friction and one bounce value for all its children; those of the first
    // child are used.
    if (!b.children.empty()) {
        body.setFriction(b.children.front()->owner->friction());
        body.setRestitution(b.children.front()->owner->bounciness());
    }
    body.activate(true);
}

// Decides what part a collider plays, attaches it to its body and brings its shape and proxy in
// line. It expects body modes to be settled already, which FlushNow sees to.
void WorldImpl::UpdateCollider(ColliderState& c)
{
    Collider& col = *c.owner;
    bool active = col.isActiveAndEnabled();
    BodyState* body = nullptr;
    if (active && col.type() != ColliderType::Controller) {
        Rigidbody* rb = col.GetComponentInParent<Rigidbody>();
        // A body that is Out does not count, so the collider of a disabled body becomes Static.
        if (rb && rb->_state && rb->_state->world == this && rb->_state->mode != BodyMode::Out)
            body = rb->_state.get();
    }
    c.trigger = col.isTrigger();
    c.layer = col.gameObject().layer();

    // The order of the tests is the rule: a controller never belongs to a body, and on a kinematic
    // body triggers and solid colliders alike are Kinematic, so BodyTrigger arises only under
    // Dynamic and Swept bodies.
    Role desired = Role::None;
    if (active) {
        if (col.type() == ColliderType::Controller)
            desired = Role::Controller;
        else if (!body)
            desired = Role::Static;
        else if (body->mode == BodyMode::Kinematic)
            desired = Role::Kinematic;
        else if (c.trigger)
            desired = Role::BodyTrigger;
        else if (body->mode == BodyMode::Swept)
            desired = Role::Swept;
        else if (col.type() == ColliderType::Mesh) {
            // Warned once per collider, as this code runs again on each later change.
            if (!c.warnedMesh)
                Log::Warning("MeshCollider on '{}' belongs to a dynamic body: a triangle mesh cannot be "
                             "simulated, so it is left out of the world",
                             col.gameObject().name());
            c.warnedMesh = true;
        } else {
            desired = Role::BodyChild;
        }
    }

    // Keeps `attached` and c.body in step, so each collider is listed by at most one body.
    if (c.body != body) {
        if (c.body)
            EraseValue(c.body->attached, &c);
        c.body = body;
        if (body)
            body->attached.push_back(&c);
    }
    // Nothing to do if neither role nor shape changed, except for a body child, whose place within
    // the body may have changed and calls for a rebuild.
    if (desired == c.role && !c.shapeDirty && desired != Role::BodyChild)
        return;

    Role old = c.role;
    // Taken out of the old body's list first, even if it goes back to the same body; the case
    // below appends it again.
    if (old == Role::BodyChild && c.childOf) {
        EraseValue(c.childOf->children, &c);
        QueueRebuild(*c.childOf);
        c.childOf = nullptr;
    }
    // Pairs are closed while the collider still counts as present; its trigger partners hear of
    // the exit after the next step.
    if (old != Role::None && desired == Role::None)
        MoveToPendingExits(c);
    // A disabled collider keeps shapeDirty set, so its shape is built when it is first needed.
    if (desired != Role::None && c.shapeDirty)
        BuildShape(c);
    if (desired != Role::None && !c.shape) {
        desired = Role::None; // nothing to collide with (an empty mesh); BuildShape warned
        if (old != Role::None)
            MoveToPendingExits(c);
    }
    c.role = desired;
    switch (desired) {
    case Role::None:
        Park(c);
        break;
    case Role::BodyChild:
        // The body's shape speaks for this collider now; its own proxy, if it had one, must not
        // collide beside it.
        Park(c);
        c.childOf = body;
        if (std::find(body->children.begin(), body->children.end(), &c) == body->children.end())
            body->children.push_back(&c);
        QueueRebuild(*body);
        break;
    default:
        PlaceProxy(c, desired);
        break;
    }
}

void WorldImpl::BuildShape(ColliderState& c)
{
    Collider& col = *c.owner;
    // Taken out of the world before the shape is exchanged, as Bullet's pairs and bounds were made
    // for the old one. PlaceProxy adds it again afterwards.
    if (c.proxyInWorld) {
        _world->removeRigidBody(c.proxy.get());
        c.proxyInWorld = false;
        c.parked = true;
    }
    if (c.childOf)
        QueueRebuild(*c.childOf);
    Bury(c);

    Vector3 s(1.0f);
    // Mirrored scales count by their size, and a scale of zero becomes a tiny one, so no shape
    // collapses. Controllers ignore scale altogether.
    if (col.type() != ColliderType::Controller)
        s = glm::max(glm::abs(col.transform().lossyScale()), Vector3(1e-4f));
    // SyncAll compares later scales with this one to notice when the shape has to be built again.
    c.builtScale = s;
    c.shapeDirty = false;

    switch (col.type()) {
    case ColliderType::Box: {
        Vector3 half = glm::max(glm::abs(static_cast<BoxCollider&>(col).size()) * s * 0.5f, Vector3(1e-3f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Bullet keeps the margin inside the box; small boxes need a small one to keep their corners.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        c.shape = std::move(box);
        break;
    }
    case ColliderType::Sphere: {
        // A sphere cannot be stretched, so the largest axis scale applies: radius 0.5 under a
        // scale of (1, 2, 1) becomes 1.
        float r = std::max(1e-3f, static_cast<SphereCollider&>(col).radius() * std::max({s.x, s.y, s.z}));
        c.shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case ColliderType::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(col);
        int axis = std::clamp(cap.direction(), 0, 2);
        // The radius follows the larger scale of the two axes across the capsule, the height the
        // scale along it.
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(1e-3f, cap.radius() * across);
        // Bullet wants the length between the cap centres, while height() counts the caps: height
        // 2 with radius 0.5 gives 1. A height below two radii ends as a sphere.
        float cylinder = std::max(0.0f, cap.height() * s[axis] - 2.0f * r);
        if (axis == 0)
            c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1)
            c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
            c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        break;
    }
    case ColliderType::Controller: {
        auto& cc = static_cast<CharacterController&>(col);
        float r = std::max(1e-3f, cc.radius());
        c.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, cc.height() - 2.0f * r));
        break;
    }
    case ColliderType::Mesh: {
        auto& mesh = static_cast<MeshCollider&>(col);
        // Integer division drops an incomplete last triangle: 7 indices give 2 triangles, and only
        // 6 indices are copied below.
        size_t triangles = mesh.indices().size() / 3;
        if (triangles == 0 || mesh.vertices().empty()) {
            Log::Warning("MeshCollider on '{}' has no triangles: it collides with nothing",
                         col.gameObject().name());
            break;
        }
        c.meshVertices.reserve(mesh.vertices().size());
        // The scale is baked into the copied vertices, so the shape itself needs none.
        for (const Vector3& v : mesh.vertices())
            c.meshVertices.push_back(ToBt(v * s));
        c.meshIndices.assign(mesh.indices().begin(),
                             mesh.indices().begin() + static_cast<long>(triangles * 3));
        // The interface refers to the arrays in c without copying them, so they must not change or
        // go away while the shape exists.
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles), c.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(c.meshVertices.size()), &c.meshVertices[0][0],
            static_cast<int>(sizeof(btVector3)));
        c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
        break;
    }
    }
    // A proxy is kept for the collider's lifetime, so it has to be pointed at the new shape before
    // the old one is released.
    if (c.proxy && c.shape)
        c.proxy->setCollisionShape(c.shape.get());
}

// The collider's pose according to its Transform. A controller stays upright and takes its centre
// offset without rotation or scale, the same way MoveController computes it.
btTransform WorldImpl::ColliderWorldPose(const ColliderState& c) const
{
    const Collider& col = *c.owner;
    const Transform& t = col.transform();
    if (col.type() == ColliderType::Controller)
        return MakePose(t.position() + col.center(), QuatIdentity());
    return MakePose(t.TransformPoint(col.center()), t.rotation());
}

// Puts a collider into the world as an object of its own, or updates the one it has. It serves all
// roles except None and BodyChild.
void WorldImpl::PlaceProxy(ColliderState& c, Role role)
{
    Collider& col = *c.owner;
    bool wantStatic = role == Role::Static;
    btTransform pose = ColliderWorldPose(c);
    // The offset is measured between transforms, which may show an interpolated pose, and then
    // applied to the body's true pose. Using the transform's pose directly would place the proxy
    // slightly behind the body.
    if ((role == Role::Swept || role == Role::BodyTrigger) && c.body) {
        const Transform& bt = c.body->owner->transform();
        c.offset = MakePose(bt.position(), bt.rotation()).inverse() * pose;
        pose = BodyPose(*c.body) * c.offset;
    }
    if (!c.proxy) {
        // Zero mass: Bullet never moves a proxy by itself, whichever role it has.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
        c.proxy = std::make_unique<btRigidBody>(info);
        c.proxy->setUserPointer(static_cast<ObjectInfo*>(&c));
    }
    btRigidBody& proxy = *c.proxy;
    // Bullet sorts an object into its static or non-static handling when it is added, so a change
    // between the two needs a removal before the flags are altered.
    if (c.proxyInWorld && c.proxyStatic != wantStatic) {
        _world->removeRigidBody(&proxy);
        c.proxyInWorld = false;
    }
    int flags = proxy.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= wantStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    // Contacts are still computed for these, but the solver does not push anything because of
    // them. A Swept body applies its own impulses in IntegrateSwept.
    if (c.trigger || role == Role::Swept || role == Role::BodyTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    proxy.setCollisionFlags(flags);
    proxy.setFriction(col.friction());
    proxy.setRestitution(col.bounciness());
    proxy.setWorldTransform(pose);
    proxy.setInterpolationWorldTransform(pose);
    proxy.setLinearVelocity(btVector3(0, 0, 0));
    proxy.setAngularVelocity(btVector3(0, 0, 0));
    // These fields must be right before the proxy is added or refiltered below, because the
    // broadphase filter reads them as soon as pairs are formed.
    c.isBody = false;
    c.dynamic = false;
    c.swept = role == Role::Swept;
    c.isStatic = wantStatic;
    c.parked = false;
    c.movedStep = MoveStamp();
    c.syncedVersion = col.transform().version();
    if (!c.proxyInWorld) {
        _world->addRigidBody(&proxy);
        c.proxyInWorld = true;
        c.proxyStatic = wantStatic;
    } else {
        // The proxy stayed in the world, so its pairs were chosen under the old role, trigger
        // state or parked flag and have to be formed again.
        Refilter(proxy);
    }
    if (!wantStatic) {
        // Automatic bounds updates are off for sleeping objects, so proxies that move are kept
        // awake.
        proxy.forceActivationState(ACTIVE_TAG);
        proxy.setDeactivationTime(0.0f);
    }
}

void WorldImpl::Park(ColliderState& c)
{
    bool was = c.parked;
    c.parked = true;
    // A proxy that was already parked has lost its pairs before; there is nothing more to drop.
    if (!c.proxyInWorld || was)
        return;
    // The proxy stays in the Bullet world, which makes enabling it again cheap. Its pairs go now,
    // and the parked flag stops new ones from forming.
    _broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
        c.proxy->getBroadphaseHandle(), _dispatcher.get());
    c.proxy->forceActivationState(ISLAND_SLEEPING);
}

void WorldImpl::Refilter(btCollisionObject& obj)
{
    // Drop the object's pairs and make the broadphase look for them again under the current filter: a
    // teleport away and back is the broadphase's way of re-testing one proxy, and it allocates nothing.
    btBroadphaseProxy* h = obj.getBroadphaseHandle();
    _broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(h, _dispatcher.get());
    btVector3 far(1e7f, 1e7f, 1e7f);
    _broadphase->setAabb(h, far, far, _dispatcher.get());
    btVector3 mn, mx;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), mn, mx);
    _broadphase->setAabb(h, mn, mx, _dispatcher.get());
}

// The way to move a proxy: it also refreshes the bounds, which Bullet no longer does for static
// objects, and stamps the move, without which NearCallback would treat its pairs as unchanged.
void WorldImpl::SetProxyPose(ColliderState& c, const btTransform& pose)
{
    btRigidBody& proxy = *c.proxy;
    proxy.setWorldTransform(pose);
    if (!c.proxyStatic)
        proxy.activate(true);
    _world->updateSingleAabb(&proxy);
    c.movedStep = MoveStamp();
}

// Assembles the Bullet body from the current children and puts it into the world with its pose and
// velocity kept. It runs at the end of a flush, when the list of children is final.
void WorldImpl::RebuildBody(BodyState& b)
{
    Rigidbody& rb = *b.owner;
    btTransform pose = b.pose;
    // If the body is live, Bullet's values are newer than the stored ones; otherwise the stored
    // pose and velocity are used.
    if (b.rbInWorld) {
        pose = b.rb->getWorldTransform();
        b.velocity = ToVec(b.rb->getLinearVelocity());
        b.angularVelocity = ToVec(b.rb->getAngularVelocity());
        _world->removeRigidBody(b.rb.get());
        b.rbInWorld = false;
    }
    const Transform& t = rb.transform();
    // Child offsets are taken between transforms, so a displayed pose that lags behind the true
    // one cancels out.
    btTransform objectPose = MakePose(t.position(), t.rotation());
    btCollisionShape* shape = &EmptyShape();
    bool single = false;
    if (b.children.size() == 1) {
        ColliderState& only = *b.children.front();
        only.offset = objectPose.inverse() * ColliderWorldPose(only);
        // A lone child that sits on the body's origin unrotated can be used directly, without a
        // compound around it. The absolute value of w is compared because a quaternion and its
        // negative are the same rotation.
        single = only.offset.getOrigin().length2() < 1e-10f &&
                 std::abs(std::abs(only.offset.getRotation().getW()) - 1.0f) < 1e-6f;
        if (single)
            shape = only.shape.get();
    }
    if (!b.children.empty() && !single) {
        if (!b.compound)
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        // The compound object is reused; removing from the end avoids moving the remaining
        // children about.
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        // Children are added in list order, because Resolve uses the compound's child index as a
        // position in b.children.
        for (ColliderState* child : b.children) {
            child->offset = objectPose.inverse() * ColliderWorldPose(*child);
            b.compound->addChildShape(child->offset, child->shape.get());
        }
        shape = b.compound.get();
    }
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, shape);
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(static_cast<ObjectInfo*>(&b));
    } else {
        b.rb->setCollisionShape(shape);
    }
    // As in PlaceProxy, the filter's fields are set before the body is added.
    b.isBody = true;
    b.body = &b;
    b.dynamic = true;
    b.parked = false;
    b.rb->setCenterOfMassTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    ApplyBodyParams(b);
    // Frozen axes are masked out, so a stored velocity cannot move the body along them.
    b.rb->setLinearVelocity(ToBt(b.velocity) * b.rb->getLinearFactor());
    b.rb->setAngularVelocity(ToBt(b.angularVelocity) * b.rb->getAngularFactor());
    _world->addRigidBody(b.rb.get());
    b.rbInWorld = true;
    // Adding resets the gravity of bodies that use the world's; ours is set per body.
    b.rb->setGravity(rb.useGravity() ? ToBt(_config.gravity) : btVector3(0, 0, 0));
    b.rb->activate(true);
    // Both poses are set, so a rebuilt body does not blend from an older one.
    b.pose = b.prevPose = pose;
    b.syncedVersion = t.version();
}

// Ends all pairs of a collider that leaves the world. Trigger pairs are remembered for an exit
// callback; solid pairs have none and just go. With the records gone, switching the collider on
// again leads to a new enter.
void WorldImpl::MoveToPendingExits(ColliderState& c)
{
    const Collider* col = c.owner;
    for (const PairRecord& p : _previous)
        if ((p.a == col || p.b == col) && p.trigger)
            _pendingExits.push_back({p.a, p.b});
    std::erase_if(_previous, [col](const PairRecord& p) { return p.a == col || p.b == col; });
    if (c.body && c.body->sweptContact == &c)
        c.body->sweptContact = nullptr;
}

// ---- the fixed step ------------------------------------------------------------------------------------

float WorldImpl::FixedDt() const
{
    // Never zero or negative, so callers may divide by it.
    return _engine.time.fixedDeltaTime > 0.0f ? _engine.time.fixedDeltaTime : 1.0f / 60;
}

// Bullet holds the pose of a live Dynamic body; in the other cases the stored one is the truth.
// The Transform is not asked, as it may show an interpolated pose.
btTransform WorldImpl::BodyPose(const BodyState& b) const
{
    if (b.mode == BodyMode::Dynamic && b.rbInWorld)
        return b.rb->getWorldTransform();
    return b.pose;
}

// A body counts as moved while it is awake, a collider's proxy if it was stamped for the current
// step.
bool WorldImpl::Moved(const ObjectInfo& o, const btCollisionObject& obj) const
{
    if (o.isBody)
        return obj.isActive();
    return o.movedStep == _stepIndex;
}

// Decides which kinds of object may form a pair at all. Layers are left to NearCallback, so a
// change of layer needs no new pairs.
bool WorldImpl::NeedBroadphasePair(const ObjectInfo& a, const ObjectInfo& b) const
{
    if (a.parked || b.parked)
        return false;
    // The null test comes first: two colliders without a body must not be taken for parts of the
    // same one.
    if (a.body && a.body == b.body)
        return false; // parts of one body never meet
    // Tested before the swept rule, so that a Swept body inside a trigger is still noticed by
    // Bullet's contacts.
    if (a.trigger || b.trigger)
        return !(a.isStatic && b.isStatic); // triggers need something that moves: a body or a controller
    if (a.swept || b.swept)
        return false; // a Swept body finds its contacts with its own sweep
    // At least one side has to be simulated: a kinematic platform and the static ground never pair
    // up.
    return a.dynamic || b.dynamic;
}

// Carries what game code changed on transforms and layers into the physics world. Version numbers
// tell a change made outside from one the physics wrote itself.
void WorldImpl::SyncAll()
{
    for (ColliderState* c : _colliders) {
        if (c->role == Role::None)
            continue;
        Collider& col = *c->owner;
        int layer = col.gameObject().layer();
        if (layer != c->layer) {
            c->layer = layer;
            // The stamp makes NearCallback look again at pairs that have not moved, now under the
            // new layer.
            c->movedStep = MoveStamp();
        }
        // The other roles get their pose from their body, not from their own transform.
        if (c->role != Role::Static && c->role != Role::Kinematic && c->role != Role::Controller)
            continue;
        const Transform& t = col.transform();
        if (t.version() == c->syncedVersion)
            continue;
        c->syncedVersion = t.version();
        if (c->role != Role::Controller) {
            Vector3 s = glm::max(glm::abs(t.lossyScale()), Vector3(1e-4f));
            if (glm::any(glm::greaterThan(glm::abs(s - c->builtScale), Vector3(1e-5f)))) {
                // A new scale needs a new shape, so the collider is queued; the flush at the end
                // places it as well, hence no pose is set here.
                c->shapeDirty = true;
                MarkDirty(*c);
                continue;
            }
        }
        SetProxyPose(*c, ColliderWorldPose(*c));
    }
    float dt = FixedDt();
    for (BodyState* b : _bodies) {
        Rigidbody& rb = *b->owner;
        const Transform& t = rb.transform();
        int layer = rb.gameObject().layer();
        if (layer != b->layer) {
            b->layer = layer;
            if (b->rbInWorld)
                b->rb->activate(true);
        }
        switch (b->mode) {
        case BodyMode::Dynamic:
        case BodyMode::Swept:
            if (t.version() != b->syncedVersion) {
                // Game code moved the object: the body jumps there, keeping its velocity.
                btTransform pose = MakePose(t.position(), t.rotation());
                // Both poses jump, so Interpolate does not draw the body sliding to its new place.
                b->pose = b->prevPose = pose;
                b->syncedVersion = t.version();
                if (b->mode == BodyMode::Dynamic && b->rbInWorld) {
                    b->rb->setCenterOfMassTransform(pose);
                    b->rb->setInterpolationWorldTransform(pose);
                    b->rb->activate(true);
                    _world->updateSingleAabb(b->rb.get());
                }
                for (ColliderState* c : b->attached)
                    if (c->role == Role::BodyTrigger || c->role == Role::Swept)
                        SetProxyPose(*c, pose * c->offset);
            }
            break;
        case BodyMode::Kinematic: {
            btTransform pose = MakePose(t.position(), t.rotation());
            // A kinematic body has no velocity of its own; it is derived from how far it was
            // moved. 0.1 m in a step of 0.02 s gives 5 m/s, which contact records and Swept
            // impacts then use.
            b->velocity = ToVec(pose.getOrigin() - b->pose.getOrigin()) / dt;
            b->pose = pose;
            break;
        }
        case BodyMode::Out:
            break;
        }
    }
    // Applies the rebuilds queued by scale changes above, before the step or a query uses the
    // shapes.
    Flush();
}

void WorldImpl::SyncTransforms()
{
    // Flushed first so that SyncAll meets colliders with settled roles and existing proxies.
    Flush();
    SyncAll();
}

void WorldImpl::Step(float dt)
{
    if (dt <= 0.0f)
        return;
    // Body modes must be settled before SyncJoints, which links just the bodies already in the
    // world.
    Flush();
    if (!_joints.empty())
        SyncJoints();
    _inStep = true;
    // Raised before SyncAll, because Moved compares the stamps of moved proxies with this index.
    ++_stepIndex;
    ++_stats.steps;
    SyncAll();
    // Cleared before the Swept bodies move: their sweeps already add pairs, and Gather appends
    // Bullet's contacts to the same list.
    _current.clear();
    for (size_t i = 0; i < _bodies.size(); ++i)
        if (_bodies[i]->mode == BodyMode::Swept)
            IntegrateSwept(*_bodies[i], dt);
    // With zero substeps allowed, Bullet takes one step of exactly dt and its own time accumulator
    // stays out of it; the engine does the fixed stepping.
    _world->stepSimulation(dt, 0, dt);
    // Poses are written back first and callbacks come last, so game code sees transforms that
    // match the finished step.
    WriteBack();
    Gather();
    _inStep = false;
    Deliver();
}

void WorldImpl::WriteBack()
{
    for (BodyState* b : _bodies) {
        if (b->mode != BodyMode::Dynamic || !b->rbInWorld)
            continue;
        // Done for sleeping bodies too: both poses then become equal and Interpolate shows the
        // body at rest.
        b->prevPose = b->pose;
        if (!b->rb->isActive())
            continue;
        btTransform pose = b->rb->getWorldTransform();
        if (b->ccdThreshold > 0.0f)
            ClampFastMotion(*b, pose);
        b->pose = pose;
        Transform& t = b->owner->transform();
        t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
        // Recorded after the write, so that SyncAll does not mistake this step's result for a
        // teleport.
        b->syncedVersion = t.version();
        // Triggers on the body have proxies of their own, which Bullet does not carry along.
        for (ColliderState* c : b->attached)
            if (c->role == Role::BodyTrigger)
                SetProxyPose(*c, pose * c->offset);
    }
}

void WorldImpl::ClampFastMotion(BodyState& b, btTransform& pose)
{
    // Both ends are taken at the middle of the shape, so rotation about an offset origin counts as
    // motion too.
    btVector3 from = b.prevPose * b.ccdCenter;
    btVector3 motion = pose * b.ccdCenter - from;
    float length = motion.length();
    if (length <= b.ccdThreshold)
        return;
    // The step carried the body farther than half its size: sweep a sphere inside it along the motion and
    // stop it where that sphere first meets something that does not move, as Bullet's clamp would.
    SweepFilter filter;
    filter.selfBody = &b;
    filter.layer = b.layer;
    // Dynamic and Swept bodies are left out, so only static and kinematic colliders and
    // controllers can stop the body.
    filter.ignoreDynamic = true;
    SweepHit hit;
    btTransform start(pose.getRotation(), from);
    if (!Sweep(b.ccdSphere, start, ToVec(motion), filter, hit))
        return;
    float travel = std::max(hit.fraction * length - kSweptSkin, 0.0f);
    // Takes back the part of the motion beyond the hit. With a motion of 1 m and a hit at 0.4,
    // travel is 0.399 and the body is set back by 0.601 m; its new rotation is kept.
    pose.setOrigin(pose.getOrigin() - motion * (1.0f - travel / length));
    btRigidBody& body = *b.rb;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    btVector3 n = ToBt(hit.normal);
    btVector3 v = body.getLinearVelocity();
    float into = v.dot(n);
    // Just the speed into the surface is removed, so the body goes on sliding along it; a body
    // already moving away is left alone.
    if (into < 0.0f)
        body.setLinearVelocity(v - n * into);
    _world->updateSingleAabb(&body);
}

void WorldImpl::Interpolate()
{
    float dt = FixedDt();
    // The share of a step that has built up since the last one: 0.005 s of a 0.02 s step shows the
    // pose a quarter of the way from the previous to the latest.
    float alpha = std::clamp(static_cast<float>(_engine.time.fixedAccumulator / dt), 0.0f, 1.0f);
    for (BodyState* b : _bodies) {
        if (b->owner->interpolation() != RigidbodyInterpolation::Interpolate)
            continue;
        if (b->mode != BodyMode::Dynamic && b->mode != BodyMode::Swept)
            continue;
        Transform& t = b->owner->transform();
        if (t.version() != b->syncedVersion)
            continue; // moved by game code since the step: the next step takes that as a teleport
        const btTransform& from = b->prevPose;
        const btTransform& to = b->pose;
        btVector3 p = from.getOrigin().lerp(to.getOrigin(), alpha);
        btQuaternion q = from.getRotation().slerp(to.getRotation(), alpha);
        t.SetPositionAndRotation(ToVec(p), ToQuat(q));
        // Marks the blended pose as written by physics. Otherwise the next SyncAll would move the
        // body back to where it is drawn.
        b->syncedVersion = t.version();
    }
}

// ---- Swept bodies -----------------------------------------------------------------------------------------

void WorldImpl::IntegrateSwept(BodyState& b, float dt)
{
    // b.force and b.torque already hold accelerations, as AddBodyForce and AddBodyTorque divide by
    // the mass, so they combine with gravity directly.
    Rigidbody& rb = *b.owner;
    Vector3 v = b.velocity + (b.force + (rb.useGravity() ? _config.gravity : Vector3(0.0f))) * dt;
    // Dividing instead of subtracting keeps the speed from changing sign however large the drag
    // is: 100 m/s with drag 0.5 and a step of 0.02 becomes about 99.
    v /= 1.0f + rb.drag() * dt;
    Vector3 w = (b.angularVelocity + b.torque * dt) / (1.0f + rb.angularDrag() * dt);
    b.force = b.torque = Vector3(0.0f);
    RigidbodyConstraints k = rb.constraints();
    for (int axis = 0; axis < 3; ++axis) {
        // The constraint bits lie in axis order, positions from bit 1 and rotations from bit 4, so
        // axis 2 tests bits 3 and 6.
        if (HasFlag(k, static_cast<RigidbodyConstraints>(1u << (1 + axis))))
            v[axis] = 0.0f;
        if (HasFlag(k, static_cast<RigidbodyConstraints>(1u << (4 + axis))))
            w[axis] = 0.0f;
    }

    // The first collider with the Swept role does the sweeping for the body; further ones are
    // carried along.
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
        // Each impact uses up part of the step and the rest is moved with the changed velocity.
        // After four impacts any time left is given up.
        for (int iteration = 0; iteration < 4 && remaining > 0.0f; ++iteration) {
            Vector3 motion = v * remaining;
            float length = Magnitude(motion);
            if (length < 1e-6f)
                break;
            _sweepTriggers.clear();
            filter.triggers = &_sweepTriggers;
            SweepHit hit;
            // The sweep starts at the collider's pose, not at the body's, as the collider may sit
            // off the body's origin.
            bool blocked = Sweep(shape, pose * sweeper->offset, motion, filter, hit);
            float fraction = blocked ? hit.fraction : 1.0f;
            // Triggers behind the surface that stopped the body were not reached. The distance of
            // -1 counts as overlap in Gather, so even a trigger crossed completely within one step
            // gets its enter.
            for (const auto& [trigger, at] : _sweepTriggers)
                if (at <= fraction)
                    AddPair(*sweeper, *trigger, true, nullptr, nullptr, -1.0f, Vector3(0.0f)); // crossed
            if (!blocked) {
                pose.setOrigin(pose.getOrigin() + ToBt(motion));
                break;
            }
            Vector3 dir = motion / length;
            float travel = std::max(fraction * length - kSweptSkin, 0.0f);
            pose.setOrigin(pose.getOrigin() + ToBt(dir * travel));

            // Respond as a rigid body would: lose (or, with bounciness, reverse) the speed into the surface.
            ColliderState& other = *hit.collider;
            Vector3 n = hit.normal;
            Vector3 otherVelocity(0.0f);
            btRigidBody* otherBody = nullptr;
            // The impact depends on how fast the struck surface moves. For a simulated body this
            // is the velocity at the hit point, including its spin; a static collider keeps zero.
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
            // Speed along the surface normal relative to the other side; negative means that the
            // two approach each other.
            float vn = glm::dot(v - otherVelocity, n);
            if (vn < 0.0f) {
                float e = std::clamp(sweeper->owner->bounciness() * other.owner->bounciness(), 0.0f, 1.0f);
                if (otherBody && otherBody->getInvMass() > 0.0f) {
                    // The impulse that two free bodies exchange. With masses 1 and 1, no bounce
                    // and an approach of 10 m/s, j is 5: the swept body loses 5 m/s of it and the
                    // struck one gains 5.
                    float j = -(1.0f + e) * vn / (1.0f / rb.mass() + otherBody->getInvMass());
                    v += n * (j / rb.mass());
                    otherBody->activate(true);
                    otherBody->applyImpulse(ToBt(-n * j),
                                            ToBt(hit.point) - otherBody->getCenterOfMassPosition());
                } else {
                    // The other side does not give way. With e 0.5 and an approach of 10 m/s, 15
                    // m/s are added along the normal and the body leaves at 5 m/s.
                    v -= n * ((1.0f + e) * vn);
                }
            }
            // The velocity from before the response is recorded, so callbacks learn how hard the
            // impact was. Distance 0 lies below the touch distance, so Gather keeps the pair.
            AddPair(*sweeper, other, false, &hit.point, &n, 0.0f, before - otherVelocity);
            touched = true;
            b.sweptContact = &other;
            b.sweptContactNormal = n;
            // A hit a quarter of the way through a step of 0.02 s leaves 0.015 s to move on with.
            remaining *= 1.0f - fraction;
        }
        if (!touched && b.sweptContact) {
            // Resting against what it struck (a bullet lying on the road): the contact goes on while the
            // surface is still within a centimetre behind the body.
            filter.triggers = nullptr;
            SweepHit hit;
            if (Sweep(shape, pose * sweeper->offset, -b.sweptContactNormal * kSweptContactProbe, filter,
                      hit) &&
                hit.collider == b.sweptContact) {
                // Adding the pair in each step keeps it among the touching ones, so a body lying
                // still does not report a new impact again and again.
                AddPair(*sweeper, *hit.collider, false, &hit.point, &hit.normal, 0.0f, v);
            } else {
                // The contact is over; touching the same surface again later counts as a new one.
                b.sweptContact = nullptr;
            }
        }
    } else {
        // A body without any swept collider moves this way silently; the warning is for a shape
        // that cannot be swept.
        if (sweeper && !b.warnedSweep) {
            Log::Warning("Swept body '{}' has no convex collider to sweep: it moves without collision",
                         rb.gameObject().name());
            b.warnedSweep = true;
        }
        pose.setOrigin(pose.getOrigin() + ToBt(v * dt));
    }
    float spin = Magnitude(w);
    if (spin > 1e-6f) {
        btQuaternion turn(ToBt(w / spin), spin * dt);
        // Multiplied from the left, the turn is about world axes, which is how the angular
        // velocity is given. Normalizing keeps rounding from piling up over many steps.
        pose.setRotation((turn * pose.getRotation()).normalized());
    }
    b.velocity = v;
    b.angularVelocity = w;
    // The old pose is saved before it is replaced, as Interpolate blends between the two.
    b.prevPose = b.pose;
    b.pose = pose;
    Transform& t = rb.transform();
    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    b.syncedVersion = t.version();
    for (ColliderState* c : b.attached)
        if (c->role == Role::Swept || c->role == Role::BodyTrigger)
            SetProxyPose(*c, pose * c->offset);
}

// ---- pairs and events -------------------------------------------------------------------------------------

ColliderState* WorldImpl::Resolve(const btCollisionObject* obj, int childIndex) const
{
    // Finds the collider behind a Bullet object. A proxy is its own collider; for a body the child
    // index selects one of its children.
    ObjectInfo* info = InfoOf(obj);
    if (!info)
        return nullptr;
    if (!info->isBody)
        return static_cast<ColliderState*>(info);
    auto* body = static_cast<BodyState*>(info);
    if (body->children.empty())
        return nullptr;
    // A body with a lone, centred child uses that child's shape directly, so there is no child
    // index to go by.
    if (!obj->getCollisionShape()->isCompound())
        return body->children.front();
    // The index is valid only while the compound and b.children have the same order, which
    // RebuildBody establishes; an index out of range finds nothing.
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size()))
        return nullptr;
    return body->children[static_cast<size_t>(childIndex)];
}

// Adds one contact to this step's list. The point lies on b's surface and the normal points from b
// toward a; point and normal may be null for a trigger crossing.
void WorldImpl::AddPair(ColliderState& a, ColliderState& b, bool trigger, const Vector3* point,
                        const Vector3* normal, float distance, const Vector3& relativeVelocity)
{
    ColliderState* first = &a;
    ColliderState* second = &b;
    Vector3 p = point ? *point : Vector3(0.0f);
    Vector3 n = normal ? *normal : Vector3(0.0f);
    Vector3 rel = relativeVelocity;
    // The lower id always becomes side a, so one contact looks the same whichever way Bullet or a
    // sweep reported it. Swapping the sides moves the point to the other surface and reverses the
    // normal and the velocity.
    if (a.id > b.id) {
        std::swap(first, second);
        p = p + n * distance; // the same contact seen from the other side
        n = -n;
        rel = -rel;
    }
    uint64_t key = PairKey(first->id, second->id);
    // Only the last record is compared, which catches the successive points of one manifold
    // cheaply. Records of the same pair farther apart in the list are merged by Gather after
    // sorting.
    if (_current.empty() || _current.back().key != key) {
        PairRecord r;
        r.key = key;
        r.a = first->owner;
        r.b = second->owner;
        r.relativeVelocity = rel;
        _current.push_back(r);
    }
    PairRecord& r = _current.back();
    r.trigger = r.trigger || trigger;
    r.minDistance = std::min(r.minDistance, distance);
    // Points beyond the record's fixed room are dropped, but their distance has already been
    // counted above.
    if (point && r.contactCount < r.contacts.size())
        r.contacts[r.contactCount++] = {p, n, distance};
}

// Turns Bullet's manifolds and the sweeps' pairs into a sorted list of touching pairs, then
// compares it with the last step's list to find what has begun and what has ended.
void WorldImpl::Gather()
{
    int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderState* ca = Resolve(o0, pt.m_index0);
            ColliderState* cb = Resolve(o1, pt.m_index1);
            if (!ca || !cb || ca == cb || ca->role == Role::None || cb->role == Role::None)
                continue;
            if (!LayersMeet(ca->layer, cb->layer))
                continue;
            bool trigger = ca->trigger || cb->trigger;
            if (!trigger) {
                // Two solid colliders that are both moved by the engine or not at all, such as a
                // controller and a wall, produce no collision event.
                if (!IsDynamicRole(*ca) && !IsDynamicRole(*cb))
                    continue;
                // Solid contacts of Swept bodies were already recorded by their own sweep in
                // IntegrateSwept; taking them here too would count them twice.
                if (ca->role == Role::Swept || cb->role == Role::Swept)
                    continue;
            }
            Vector3 point = ToVec(pt.getPositionWorldOnB());
            Vector3 normal = ToVec(pt.m_normalWorldOnB); // from o1 toward o0
            Vector3 rel(0.0f);
            if (!trigger) {
                // A collider without a body counts as standing still.
                Vector3 va = ca->body ? BodyVelocity(*ca->body) : Vector3(0.0f);
                Vector3 vb = cb->body ? BodyVelocity(*cb->body) : Vector3(0.0f);
                rel = va - vb;
            }
            AddPair(*ca, *cb, trigger, &point, &normal, pt.getDistance(), rel);
        }
    }
    // The merging, the binary search and the side-by-side walks below all rely on both lists being
    // in key order.
    std::sort(_current.begin(), _current.end(),
              [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
    // Merge the records of one pair (a body's manifolds, a sweep and a manifold) and drop near misses.
    size_t out = 0;
    for (size_t i = 0; i < _current.size(); ++i) {
        PairRecord& r = _current[i];
        if (out > 0 && _current[out - 1].key == r.key) {
            PairRecord& into = _current[out - 1];
            into.trigger = into.trigger || r.trigger;
            into.minDistance = std::min(into.minDistance, r.minDistance);
            for (uint8_t c = 0; c < r.contactCount && into.contactCount < into.contacts.size(); ++c)
                into.contacts[into.contactCount++] = r.contacts[c];
            continue;
        }
        if (out != i)
            _current[out] = r;
        ++out;
    }
    _current.resize(out);
    auto wasTouching = [this](uint64_t key) {
        auto it = std::lower_bound(_previous.begin(), _previous.end(), key,
                                   [](const PairRecord& p, uint64_t k) { return p.key < k; });
        return it != _previous.end() && it->key == key;
    };
    // A new pair must come within its distance, while one that touched in the last step stays as
    // long as it has any contact. Solid surfaces 5 mm apart are therefore dropped as newcomers but
    // kept if they touched before.
    std::erase_if(_current, [&](const PairRecord& r) {
        float needed = r.trigger ? kOverlapDistance : kTouchDistance;
        return r.minDistance >= needed && !wasTouching(r.key);
    });

    // Exits first (those of colliders disabled since the last step, then those that moved apart), then
    // enters, each in pair order.
    _events.clear();
    for (const PendingExit& e : _pendingExits) {
        PairRecord r;
        r.a = e.a;
        r.b = e.b;
        r.trigger = true;
        _events.push_back({EventType::TriggerExit, r});
    }
    _pendingExits.clear();
    // Both lists are sorted, so one pass with two positions finds the previous pairs that are
    // missing now. Only triggers have an exit event.
    size_t j = 0;
    for (const PairRecord& p : _previous) {
        while (j < _current.size() && _current[j].key < p.key)
            ++j;
        if ((j >= _current.size() || _current[j].key != p.key) && p.trigger)
            _events.push_back({EventType::TriggerExit, p});
    }
    // The same walk the other way round: pairs that were not there in the last step have begun.
    size_t i = 0;
    for (const PairRecord& c : _current) {
        while (i < _previous.size() && _previous[i].key < c.key)
            ++i;
        if (i < _previous.size() && _previous[i].key == c.key)
            continue;
        _events.push_back({c.trigger ? EventType::TriggerEnter : EventType::CollisionEnter, c});
    }
    // This step's pairs become the reference for the next one; swapping lets both vectors keep
    // their memory.
    std::swap(_previous, _current);
    _current.clear();
}

namespace {
template <class Fn> void ForEachEnabledComponent(GameObject& go, Fn&& fn)
{
    const auto& list = go.components();
    size_t count = list.size(); // components added by a callback wait for the next event
    // The list is read by index and its size checked again on each turn, because a callback may
    // add or remove components and so move the storage.
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->isActiveAndEnabled())
            fn(*c);
    }
}
} // namespace

// Calls the components on the collider's own object first, then those on its body's object, unless
// both are the same, so that nobody is called twice.
void WorldImpl::DeliverTrigger(Collider& self, Collider& other, bool enter)
{
    auto call = [&](Component& c) {
        if (enter)
            ComponentEvents::TriggerEnter(c, other);
        else
            ComponentEvents::TriggerExit(c, other);
    };
    GameObject& go = self.gameObject();
    ForEachEnabledComponent(go, call);
    BodyState* body = self._state ? self._state->body : nullptr;
    if (body && &body->owner->gameObject() != &go)
        ForEachEnabledComponent(body->owner->gameObject(), call);
}

void WorldImpl::DeliverCollision(Collider& self, const Collision& collision)
{
    auto call = [&](Component& c) { ComponentEvents::CollisionEnter(c, collision); };
    GameObject& go = self.gameObject();
    ForEachEnabledComponent(go, call);
    BodyState* body = self._state ? self._state->body : nullptr;
    if (body && &body->owner->gameObject() != &go)
        ForEachEnabledComponent(body->owner->gameObject(), call);
}

void WorldImpl::Deliver()
{
    _delivering = true;
    // A callback may disable colliders (their exits wait for the next step) or start queries, but objects
    // are only destroyed at the end of the frame, so every collider named here stays valid.
    for (size_t e = 0; e < _events.size(); ++e) {
        Event& ev = _events[e];
        // The collider was unregistered after the event was made, and Forget blanked the pair.
        if (!ev.pair.a || !ev.pair.b)
            continue;
        Collider& a = *ev.pair.a;
        Collider& b = *ev.pair.b;
        switch (ev.type) {
        case EventType::TriggerExit:
            ++_stats.triggerExits;
            DeliverTrigger(a, b, false);
            // Checked again because the first side's callback may have unregistered one of the two
            // colliders.
            if (ev.pair.a && ev.pair.b)
                DeliverTrigger(b, a, false);
            break;
        case EventType::TriggerEnter:
            ++_stats.triggerEnters;
            DeliverTrigger(a, b, true);
            if (ev.pair.a && ev.pair.b)
                DeliverTrigger(b, a, true);
            break;
        case EventType::CollisionEnter: {
            ++_stats.collisionEnters;
            std::array<ContactPoint, 4> points;
            // The receiver is promised at least one point, so a pair without any recorded contact
            // hands over its first slot as it is.
            size_t count = std::max<size_t>(ev.pair.contactCount, 1);
            for (size_t k = 0; k < count; ++k) {
                const PairRecord::Contact& c = ev.pair.contacts[k];
                points[k] = {c.point, c.normal, c.separation, &a, &b};
            }
            Collision forA;
            forA.collider = &b;
            forA.rigidbody = b.attachedRigidbody();
            forA.relativeVelocity = ev.pair.relativeVelocity;
            forA.contacts = std::span<const ContactPoint>(points.data(), count);
            DeliverCollision(a, forA);
            if (!ev.pair.a || !ev.pair.b)
                break;
            for (size_t k = 0; k < count; ++k) {
                // The same points seen from b: each is moved along the normal onto a's surface and
                // its normal reversed, so that it again points toward the receiver.
                const PairRecord::Contact& c = ev.pair.contacts[k];
                points[k] = {c.point + c.normal * c.separation, -c.normal, c.separation, &b, &a};
            }
            Collision forB;
            forB.collider = &a;
            forB.rigidbody = a.attachedRigidbody();
            forB.relativeVelocity = -ev.pair.relativeVelocity;
            forB.contacts = std::span<const ContactPoint>(points.data(), count);
            DeliverCollision(b, forB);
            break;
        }
        }
    }
    _events.clear();
    _delivering = false;
}

// ---- settings
// ------------------------------------------------------------------------------------------------

void WorldImpl::ResetMatrix()
{
    // All bits set: each layer meets each other layer, and itself.
    _matrix.fill(0xFFFFFFFFu);
    _matrixChangedStep = MoveStamp();
}

void WorldImpl::SetLayersMeet(int a, int b, bool meet)
{
    FP_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0..31");
    // Checked beside the assertion because a shift or an index outside 0..31 would be undefined.
    if (a < 0 || a >= 32 || b < 0 || b >= 32)
        return;
    if (meet) {
        // Both rows are changed, so the answer does not depend on the order of the layers: for 3
        // and 5, bit 5 in row 3 and bit 3 in row 5.
        _matrix[a] |= 1u << b;
        _matrix[b] |= 1u << a;
    } else {
        _matrix[a] &= ~(1u << b);
        _matrix[b] &= ~(1u << a);
    }
    _matrixChangedStep = MoveStamp();
    // A sleeping body may be resting on something it no longer meets; awake, it starts to fall.
    for (BodyState* body : _bodies)
        if (body->rbInWorld)
            body->rb->activate(true);
}

void WorldImpl::SetGravity(const Vector3& g)
{
    _config.gravity = g;
    _world->setGravity(ToBt(g));
    // Bullet passes a new world gravity on to awake bodies only. Setting it here reaches the
    // sleeping ones as well, and waking them lets them respond.
    for (BodyState* b : _bodies)
        if (b->mode == BodyMode::Dynamic && b->rbInWorld && b->owner->useGravity()) {
            b->rb->setGravity(ToBt(g));
            b->rb->activate(true);
        }
}

PhysicsStats WorldImpl::stats() const
{
    // The event and step counters add up over time; the sizes filled in below are a picture of
    // this moment. touchingPairs includes trigger pairs.
    PhysicsStats s = _stats;
    s.colliders = static_cast<int>(_colliders.size());
    s.bodies = static_cast<int>(_bodies.size());
    s.touchingPairs = static_cast<int>(_previous.size());
    return s;
}

// ---- bodies, for the Rigidbody component
// ---------------------------------------------------------------------

Vector3 WorldImpl::BodyVelocity(const BodyState& b) const
{
    // While a Dynamic body is live, Bullet's value is the current one and b.velocity may be out of
    // date.
    if (b.mode == BodyMode::Dynamic && b.rbInWorld)
        return ToVec(b.rb->getLinearVelocity());
    return b.velocity;
}

Vector3 WorldImpl::BodyAngularVelocity(const BodyState& b) const
{
    if (b.mode == BodyMode::Dynamic && b.rbInWorld)
        return ToVec(b.rb->getAngularVelocity());
    return b.angularVelocity;
}

void WorldImpl::SetBodyVelocity(BodyState& b, const Vector3& v)
{
    // Stored in any case: a body that is not in the Bullet world yet starts with this value when
    // RebuildBody adds it.
    b.velocity = v;
    if (b.mode == BodyMode::Dynamic && b.rbInWorld) {
        b.rb->setLinearVelocity(ToBt(v) * b.rb->getLinearFactor());
        b.rb->activate(true);
    }
}

void WorldImpl::SetBodyAngularVelocity(BodyState& b, const Vector3& w)
{
    b.angularVelocity = w;
    if (b.mode == BodyMode::Dynamic && b.rbInWorld) {
        b.rb->setAngularVelocity(ToBt(w) * b.rb->getAngularFactor());
        b.rb->activate(true);
    }
}

void WorldImpl::AddBodyForce(BodyState& b, const Vector3& f, ForceMode mode)
{
    Rigidbody& rb = *b.owner;
    if (rb.isKinematic())
        return;
    // Bullet collects forces until its next step and divides by the mass itself, so an
    // acceleration is multiplied by the mass first: 5 m/s² on 2 kg is passed on as 10 N.
    if (b.mode == BodyMode::Dynamic && b.rbInWorld) {
        btRigidBody& body = *b.rb;
        switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(ToBt(f * rb.mass()));
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(ToBt(f));
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(f) * body.getLinearFactor());
            break;
        }
        body.activate(true);
        return;
    }
    // Without a live Bullet body the effect is stored for IntegrateSwept. Forces are kept as
    // accelerations, so 10 N on 2 kg add 5 m/s² for one step, while impulses change the velocity
    // at once.
    switch (mode) {
    case ForceMode::Force:
        b.force += f / rb.mass();
        break;
    case ForceMode::Acceleration:
        b.force += f;
        break;
    case ForceMode::Impulse:
        b.velocity += f / rb.mass();
        break;
    case ForceMode::VelocityChange:
        b.velocity += f;
        break;
    }
}

void WorldImpl::AddBodyTorque(BodyState& b, const Vector3& t, ForceMode mode)
{
    Rigidbody& rb = *b.owner;
    if (rb.isKinematic())
        return;
    // The same two paths as in AddBodyForce: a live Bullet body gets the torque directly, and
    // otherwise it is gathered in the body's state.
    if (b.mode == BodyMode::Dynamic && b.rbInWorld) {
        btRigidBody& body = *b.rb;
        switch (mode) {
        case ForceMode::Force:
            body.applyTorque(ToBt(t));
            break;
        case ForceMode::Acceleration:
            body.applyTorque(ToBt(t * rb.mass()));
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(ToBt(t));
            break;
        case ForceMode::VelocityChange:
            body.setAngularVelocity(body.getAngularVelocity() + ToBt(t) * body.getAngularFactor());
            break;
        }
        body.activate(true);
        return;
    }
    // Swept bodies spin freely, with the inertia of a unit sphere of their mass.
    switch (mode) {
    case ForceMode::Force:
        b.torque += t / rb.mass();
        break;
    case ForceMode::Acceleration:
        b.torque += t;
        break;
    case ForceMode::Impulse:
        b.angularVelocity += t / rb.mass();
        break;
    case ForceMode::VelocityChange:
        b.angularVelocity += t;
        break;
    }
}

} // namespace platform::physicsdetail
