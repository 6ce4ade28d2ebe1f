// Registration of colliders, bodies and joints with the world, and the flush before each step that applies
// enables, disables, body modes and shapes to Bullet.

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace platform::physicsdetail {

namespace {

// One shared shape stands in for a body with no colliders, since a btRigidBody here needs some
// shape to point at. Its address doubles as the mark for "no real shape": ApplyBodyParams compares
// against it before asking for inertia or bounds.
btEmptyShape& EmptyShape()
{
    static btEmptyShape shape;
    return shape;
}

// Removes the first match and keeps the order of the rest; a missing value is a no-op. Order
// matters for a body's children, because ApplyBodyParams reads friction from the first one.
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
    // Zero or negative drag means no damping, and a zero step would divide by zero below.
    if (drag <= 0.0f || dt <= 0.0f)
        return 0.0f;
    // With drag 1 and dt 0.02, d = 1 - 1.02^-50, about 0.63. Bullet then scales speed by 0.37^0.02
    // each step, about 0.98, which equals 1 / 1.02.
    return std::clamp(1.0f - pmath::Pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

} // namespace

// The world keeps the raw address, so the state must stay put until Unregister. The stored index
// lets Unregister remove it without a search, and ids keep counting up rather than following the
// index, which changes. Nothing reaches Bullet until the next flush.
void WorldImpl::Register(ColliderState& c)
{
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

// The queued flag keeps a collider from entering the list twice, however often it is marked before
// a flush. FlushNow clears the flag just before it handles the entry.
void WorldImpl::MarkDirty(ColliderState& c)
{
    _dirty = true;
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

// Rebuilds are collected instead of run at once, so a body that gains or loses several colliders
// in one flush is rebuilt once, after all of them have settled.
void WorldImpl::QueueRebuild(BodyState& b)
{
    if (!b.needsRebuild) {
        b.needsRebuild = true;
        _rebuild.push_back(&b);
    }
    _dirty = true;
}

// Cuts every link to the collider before its owner goes away: recorded pairs, the parent body's
// lists, the Bullet proxy and the dirty queue. The proxy must leave the world before the shape is
// handed over, as the world still reads the shape through it.
void WorldImpl::Unregister(ColliderState& c)
{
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
    if (c.queued)
        EraseValue(_dirtyColliders, &c);
    // Swap-remove: the last collider takes the freed slot and its index is corrected. If this
    // collider is itself the last, both lines are harmless and the pop removes it.
    _colliders[static_cast<size_t>(c.index)] = _colliders.back();
    _colliders[static_cast<size_t>(c.index)]->index = c.index;
    _colliders.pop_back();
    c.world = nullptr;
    _dirty = true;
}

void WorldImpl::Register(JointState& j)
{
    j.world = this;
    _joints.push_back(&j);
}

// The constraint is dropped first, while the world pointer and both rigid bodies are still valid.
void WorldImpl::Unregister(JointState& j)
{
    DropJoint(j);
    EraseValue(_joints, &j);
    j.world = nullptr;
}

// Takes the constraint out of the world before destroying it, since the world holds only a raw
// pointer. Calling it again without a constraint does nothing. The joint stays registered, so
// SyncJoints can build it anew later.
void WorldImpl::DropJoint(JointState& j)
{
    if (!j.constraint)
        return;
    _world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Has to run before a body's btRigidBody leaves the simulation for good, because a constraint
// refers to both of its bodies directly.
void WorldImpl::DropJointsOf(const BodyState& b)
{
    for (JointState* j : _joints)
        if (j->constraint && b.rb && (j->a == b.rb.get() || j->b == b.rb.get()))
            DropJoint(*j);
}

// Brings each constraint in line with its joint component: drops those that may no longer hold,
// keeps those still matching and builds the missing ones. It relies on the flush having put
// dynamic bodies into the world, as a body with rbInWorld unset does not count as simulated.
void WorldImpl::SyncJoints()
{
    for (JointState* j : _joints) {
        CharacterJoint& joint = *j->owner;
        Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
        BodyState* a = own ? own->_state.get() : nullptr;
        BodyState* b = joint.connectedBody ? joint.connectedBody->_state.get() : nullptr;
        auto simulated = [this](const BodyState* s) {
            return s && s->world == this && s->mode == BodyMode::Dynamic && s->rbInWorld;
        };
        // Both ends must be distinct dynamic bodies of this world. A joint without a connected
        // body therefore gets no constraint, and neither does one whose body has turned kinematic,
        // swept or disabled.
        const bool hold = joint.isActiveAndEnabled() && a != b && simulated(a) && simulated(b);
        // The stored pointers show which rigid bodies the constraint was built for, so a changed
        // connectedBody leads to a drop here and a new constraint below in the same call.
        if (j->constraint && (!hold || j->a != a->rb.get() || j->b != b->rb.get()))
            DropJoint(*j);
        if (!hold || j->constraint)
            continue;
        // Both frames meet at the pivot as the bodies stand now; the frames' x axis is the twist axis.
        const btTransform poseA = a->rb->getWorldTransform();
        const btTransform poseB = b->rb->getWorldTransform();
        btVector3 axis = poseA.getBasis() * ToBt(joint.axis);
        // A zero axis cannot be normalized, so the body's own y axis is used instead.
        if (axis.length2() < 1e-12f)
            axis = poseA.getBasis() * btVector3(0, 1, 0);
        // The frame is built in world space, then expressed in each body's space through the
        // inverse poses. Both local frames thus describe the same place and direction, and the
        // joint starts without any error to correct.
        const btTransform frame(shortestArcQuat(btVector3(1, 0, 0), axis.normalized()),
                                poseA * ToBt(joint.anchor));
        j->constraint = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, poseA.inverse() * frame,
                                                                poseB.inverse() * frame);
        // Limits are given in degrees and Bullet wants radians: 45 becomes about 0.785, and 200 is
        // first cut to 180.
        const float swing = std::clamp(joint.swingLimit, 0.0f, 180.0f) * Deg2Rad;
        const float twist = std::clamp(joint.twistLimit, 0.0f, 180.0f) * Deg2Rad;
        j->constraint->setLimit(swing, swing, twist);
        _world->addConstraint(j->constraint.get(), true); // the two bodies no longer collide with each other
        j->a = a->rb.get();
        j->b = b->rb.get();
        // A sleeping body would not respond to the new constraint, so both are woken.
        a->rb->activate(true);
        b->rb->activate(true);
    }
}

// Joints go first, as they refer to the rigid body. Other joints naming this body as their
// connected one are cleared too, so that SyncJoints does not follow a dead pointer. Attached
// colliders survive and are marked dirty, and the next flush finds them another body or makes them
// static.
void WorldImpl::Unregister(BodyState& b)
{
    DropJointsOf(b);
    for (JointState* j : _joints)
        if (j->owner->connectedBody == b.owner)
            j->owner->connectedBody = nullptr;
    if (b.mode == BodyMode::Dynamic && b.rbInWorld)
        _world->removeRigidBody(b.rb.get());
    b.rbInWorld = false;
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

// Purges the raw collider pointer from the places that outlive a step. The pairs simply vanish
// here, without a pending exit, unlike in MoveToPendingExits, which keeps the collider pointers
// for later use.
void WorldImpl::Forget(const Collider* c)
{
    auto involves = [c](const PairRecord& p) { return p.a == c || p.b == c; };
    std::erase_if(_previous, involves);
    std::erase_if(_current, involves);
    std::erase_if(_pendingExits, [c](const PendingExit& e) { return e.a == c || e.b == c; });
    // Events are blanked, not erased, so positions in the list stay valid; whoever reads an event
    // has to expect a null pair.
    for (Event& e : _events)
        if (involves(e.pair))
            e.pair.a = e.pair.b = nullptr;
    for (BodyState* b : _bodies)
        if (b->sweptContact && b->sweptContact->owner == c)
            b->sweptContact = nullptr;
}

// The order carries the dependencies: body modes decide collider roles, roles decide the children
// of a body, and only then can its shape be rebuilt. The loops go by index because handling one
// entry can append to these lists, which would invalidate iterators.
void WorldImpl::FlushNow()
{
    _dirty = false;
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
        // A body can be queued and then leave dynamic mode before this point; it has no use for a
        // new Bullet shape.
        if (b->mode == BodyMode::Dynamic)
            RebuildBody(*b);
    }
    _rebuild.clear();
    // Comes last: until the rebuilds above have swapped the shape pointers, rigid bodies may still
    // refer to buried shapes.
    _graveyard.clear();
}

// Keeps a replaced shape alive until the end of the flush. The mesh interface and its vertices and
// indices go along, since a triangle mesh shape reads them through pointers and does not own them.
void WorldImpl::Bury(ColliderState& c)
{
    if (!c.shape)
        return;
    _graveyard.push_back({std::move(c.shape), std::move(c.meshInterface), std::move(c.meshVertices),
                          std::move(c.meshIndices)});
    c.meshVertices.clear();
    c.meshIndices.clear();
}

// Works out the mode from the component and, on a change, carries pose and velocity over and
// requeues everything that depends on it. Kinematic wins over swept, and a disabled body is out
// whatever its other settings.
void WorldImpl::UpdateBodyMode(BodyState& b)
{
    Rigidbody& rb = *b.owner;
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
        if (old == BodyMode::Dynamic && b.rb) {
            DropJointsOf(b);
            // The velocities are saved before the body leaves Bullet; RebuildBody gives them back
            // if it turns dynamic again.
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
            // Equal poses leave nothing to interpolate between. The version is read after the
            // write above, so that our own write is not taken for a move from outside.
            b.prevPose = b.pose;
            b.syncedVersion = t.version();
        }
        b.mode = desired;
        b.isBody = true;
        b.body = &b;
        b.dynamic = desired == BodyMode::Dynamic;
        b.parked = desired != BodyMode::Dynamic;
        b.sweptContact = nullptr;
        b.force = b.torque = Vector3(0.0f);
        if (desired == BodyMode::Dynamic)
            QueueRebuild(b);
        // Every collider at or below the body may change role.
        _scratchColliders.clear();
        // Inactive children are included. The attached list is walked as well, because a collider
        // may have been moved out from under the body since it was attached; the queued flag
        // absorbs duplicates.
        rb.gameObject().GetComponentsInChildren<Collider>(_scratchColliders, true);
        for (Collider* c : _scratchColliders)
            if (c->_state && c->_state->world == this)
                MarkDirty(*c->_state);
        for (ColliderState* c : b.attached)
            MarkDirty(*c);
    } else if (b.mode == BodyMode::Dynamic && b.rb && !b.needsRebuild) {
        ApplyBodyParams(b);
    }
}

// Copies the component's settings to the Bullet body. It needs the final shape already in place,
// because inertia, the sweep sphere and the surface values are derived from it or from the
// children.
void WorldImpl::ApplyBodyParams(BodyState& b)
{
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.rb;
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body.getCollisionShape();
    if (shape && shape != &EmptyShape())
        shape->calculateLocalInertia(rb.mass(), inertia);
    else
        inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
    body.setMassProps(rb.mass(), inertia);
    body.updateInertiaTensor();
    float dt = FixedDt();
    body.setDamping(DampingFor(rb.drag(), dt), DampingFor(rb.angularDrag(), dt));
    int flags = body.getFlags();
    if (rb.useGravity()) {
        // The flag decides whether adding the body to the world overwrites its gravity, so it has
        // to be set before RebuildBody adds it.
        body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(_config.gravity));
    } else {
        body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    RigidbodyConstraints k = rb.constraints();
    // A factor of 0 cancels forces and impulses along a frozen axis, but does not clear speed
    // already there; RebuildBody multiplies the restored velocities by the factors for that
    // reason.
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
        // Bounds of 1 x 0.2 x 2 give a smallest side of 0.2, hence a threshold of 0.1 and a sphere
        // of radius 0.08 at the centre of the bounds. The floor of 0.01 keeps flat shapes from
        // yielding zero.
        float smallest = std::max(0.01f, std::min({extent.x(), extent.y(), extent.z()}));
        b.ccdThreshold = 0.5f * smallest;
        b.ccdCenter = (mn + mx) * 0.5f;
        b.ccdSphere.setUnscaledRadius(0.4f * smallest);
    }
    // A Bullet body has a single friction and bounciness, so with several colliders the first
    // child decides for all of them.
    if (!b.children.empty()) {
        body.setFriction(b.children.front()->owner->friction());
        body.setRestitution(b.children.front()->owner->bounciness());
    }
    body.activate(true);
}

// Finds the collider's body and role, then moves it from the old role to the new: leave the old
// body, end pairs, build the shape, and take up the new place. Body modes must be current, which
// is why FlushNow handles bodies first.
void WorldImpl::UpdateCollider(ColliderState& c)
{
    Collider& col = *c.owner;
    bool active = col.isActiveAndEnabled();
    BodyState* body = nullptr;
    // Controllers never join a body, even when a Rigidbody sits above them.
    if (active && col.type() != ColliderType::Controller) {
        Rigidbody* rb = col.GetComponentInParent<Rigidbody>();
        if (rb && rb->_state && rb->_state->world == this && rb->_state->mode != BodyMode::Out)
            body = rb->_state.get();
    }
    c.trigger = col.isTrigger();
    c.layer = col.gameObject().layer();

    Role desired = Role::None;
    // The order of the tests matters: on a kinematic body a trigger still gets the kinematic role,
    // and on a swept body a trigger is a BodyTrigger, not a swept collider.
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
            if (!c.warnedMesh)
                Log::Warning("MeshCollider on '{}' belongs to a dynamic body: a triangle mesh cannot be "
                             "simulated, so it is left out of the world",
                             col.gameObject().name());
            c.warnedMesh = true;
        } else {
            desired = Role::BodyChild;
        }
    }

    if (c.body != body) {
        if (c.body)
            EraseValue(c.body->attached, &c);
        c.body = body;
        if (body)
            body->attached.push_back(&c);
    }
    // A body child goes on even with the same role, because its body may be a different one or may
    // need its shape put together again.
    if (desired == c.role && !c.shapeDirty && desired != Role::BodyChild)
        return;

    Role old = c.role;
    // Leaving the old body comes before BuildShape and before joining the new one, so the collider
    // is never listed under two bodies.
    if (old == Role::BodyChild && c.childOf) {
        EraseValue(c.childOf->children, &c);
        QueueRebuild(*c.childOf);
        c.childOf = nullptr;
    }
    if (old != Role::None && desired == Role::None)
        MoveToPendingExits(c);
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
    // The body's own shape now represents the collider, so a proxy left from an earlier role is
    // parked to keep it from colliding as well.
    case Role::BodyChild:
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
    // Bullet's cached pairs and contacts belong to the old shape, so the proxy leaves the world
    // before the swap. PlaceProxy adds it again if the role needs one.
    if (c.proxyInWorld) {
        _world->removeRigidBody(c.proxy.get());
        c.proxyInWorld = false;
        c.parked = true;
    }
    if (c.childOf)
        QueueRebuild(*c.childOf);
    Bury(c);

    Vector3 s(1.0f);
    // Negative scale from mirroring counts by its size, and zero is lifted to a small value so no
    // shape collapses. Controllers ignore scale altogether.
    if (col.type() != ColliderType::Controller)
        s = glm::max(glm::abs(col.transform().lossyScale()), Vector3(1e-4f));
    c.builtScale = s;
    c.shapeDirty = false;

    switch (col.type()) {
    case ColliderType::Box: {
        // Bullet takes half extents: size (1, 2, 1) at scale 2 gives (1, 2, 1).
        Vector3 half = glm::max(glm::abs(static_cast<BoxCollider&>(col).size()) * s * 0.5f, Vector3(1e-3f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Bullet keeps the margin inside the box; small boxes need a small one to keep their corners.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        c.shape = std::move(box);
        break;
    }
    case ColliderType::Sphere: {
        // A sphere cannot stretch, so the largest axis scale applies: radius 0.5 at scale (1, 2,
        // 3) becomes 1.5.
        float r = std::max(1e-3f, static_cast<SphereCollider&>(col).radius() * std::max({s.x, s.y, s.z}));
        c.shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case ColliderType::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(col);
        int axis = std::clamp(cap.direction(), 0, 2);
        // The radius follows the larger scale across the axis, the height the scale along it.
        // Bullet's height excludes the caps: height 2 and radius 0.5 along y at scale (1, 2, 3)
        // give radius 1.5 and cylinder 4 - 3 = 1. A capsule shorter than its diameter ends up as a
        // sphere.
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(1e-3f, cap.radius() * across);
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
        // Leftover indices are dropped: 7 indices make 2 triangles and use 6. Without triangles
        // the shape stays null, and UpdateCollider then falls back to no role.
        size_t triangles = mesh.indices().size() / 3;
        if (triangles == 0 || mesh.vertices().empty()) {
            Log::Warning("MeshCollider on '{}' has no triangles: it collides with nothing",
                         col.gameObject().name());
            break;
        }
        c.meshVertices.reserve(mesh.vertices().size());
        for (const Vector3& v : mesh.vertices())
            c.meshVertices.push_back(ToBt(v * s));
        c.meshIndices.assign(mesh.indices().begin(),
                             mesh.indices().begin() + static_cast<long>(triangles * 3));
        // The array only points into the vertex and index storage, so neither may be resized while
        // the shape lives.
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles), c.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(c.meshVertices.size()), &c.meshVertices[0][0],
            static_cast<int>(sizeof(btVector3)));
        c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
        break;
    }
    }
    // PlaceProxy gives a shape only to a proxy it creates; an existing one has to be switched
    // here, before the buried shape is freed.
    if (c.proxy && c.shape)
        c.proxy->setCollisionShape(c.shape.get());
}

// A controller stays upright, with its centre added as a plain world offset; other colliders pass
// their centre through the transform and take its rotation.
btTransform WorldImpl::ColliderWorldPose(const ColliderState& c) const
{
    const Collider& col = *c.owner;
    const Transform& t = col.transform();
    if (col.type() == ColliderType::Controller)
        return MakePose(t.position() + col.center(), QuatIdentity());
    return MakePose(t.TransformPoint(col.center()), t.rotation());
}

// Creates or updates the collider's own Bullet object, used for each role except body child. The
// shape must exist by now.
void WorldImpl::PlaceProxy(ColliderState& c, Role role)
{
    Collider& col = *c.owner;
    bool wantStatic = role == Role::Static;
    btTransform pose = ColliderWorldPose(c);
    // The transform may show an interpolated pose, so it serves only to measure the offset from
    // the body; the real position is that offset applied to the body's physics pose.
    if ((role == Role::Swept || role == Role::BodyTrigger) && c.body) {
        const Transform& bt = c.body->owner->transform();
        c.offset = MakePose(bt.position(), bt.rotation()).inverse() * pose;
        pose = BodyPose(*c.body) * c.offset;
    }
    if (!c.proxy) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
        c.proxy = std::make_unique<btRigidBody>(info);
        // The pointer is stored as void, so it is cast to the common base first. Bodies store
        // theirs the same way, and one cast back then fits both.
        c.proxy->setUserPointer(static_cast<ObjectInfo*>(&c));
    }
    btRigidBody& proxy = *c.proxy;
    // Bullet sorts objects into static and moving when they are added, so switching between the
    // two takes a removal and a fresh add.
    if (c.proxyInWorld && c.proxyStatic != wantStatic) {
        _world->removeRigidBody(&proxy);
        c.proxyInWorld = false;
    }
    int flags = proxy.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= wantStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    // Without contact response, overlaps are still found but nothing is pushed.
    if (c.trigger || role == Role::Swept || role == Role::BodyTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    proxy.setCollisionFlags(flags);
    proxy.setFriction(col.friction());
    proxy.setRestitution(col.bounciness());
    proxy.setWorldTransform(pose);
    proxy.setInterpolationWorldTransform(pose);
    proxy.setLinearVelocity(btVector3(0, 0, 0));
    proxy.setAngularVelocity(btVector3(0, 0, 0));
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
        Refilter(proxy);
    }
    // Undoes the sleep that Park may have forced on it.
    if (!wantStatic) {
        proxy.forceActivationState(ACTIVE_TAG);
        proxy.setDeactivationTime(0.0f);
    }
}

// Takes the proxy out of play without removing it from the world: its pairs are dropped and it is
// put to sleep. A proxy already parked is left alone. PlaceProxy brings it back.
void WorldImpl::Park(ColliderState& c)
{
    bool was = c.parked;
    c.parked = true;
    if (!c.proxyInWorld || was)
        return;
    _broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
        c.proxy->getBroadphaseHandle(), _dispatcher.get());
    c.proxy->forceActivationState(ISLAND_SLEEPING);
}

// Bullet applies its pair filter when a pair is formed, so a changed role or layer would not
// affect pairs already cached.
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

// Moves an existing proxy that is in the world. Its bounds are updated at once, so queries before
// the next step find it at the new place.
void WorldImpl::SetProxyPose(ColliderState& c, const btTransform& pose)
{
    btRigidBody& proxy = *c.proxy;
    proxy.setWorldTransform(pose);
    if (!c.proxyStatic)
        proxy.activate(true);
    _world->updateSingleAabb(&proxy);
    c.movedStep = MoveStamp();
}

// Assembles the body's shape from its children and puts it back into the world with its motion
// intact. An existing btRigidBody is reused, so constraints pointing at it stay valid.
void WorldImpl::RebuildBody(BodyState& b)
{
    Rigidbody& rb = *b.owner;
    btTransform pose = b.pose;
    // While the body is in the world Bullet holds the latest pose and velocity; otherwise the
    // values saved by UpdateBodyMode apply.
    if (b.rbInWorld) {
        pose = b.rb->getWorldTransform();
        b.velocity = ToVec(b.rb->getLinearVelocity());
        b.angularVelocity = ToVec(b.rb->getAngularVelocity());
        _world->removeRigidBody(b.rb.get());
        b.rbInWorld = false;
    }
    const Transform& t = rb.transform();
    btTransform objectPose = MakePose(t.position(), t.rotation());
    btCollisionShape* shape = &EmptyShape();
    bool single = false;
    if (b.children.size() == 1) {
        ColliderState& only = *b.children.front();
        only.offset = objectPose.inverse() * ColliderWorldPose(only);
        // A lone collider that sits exactly on the body can be used directly, without a compound.
        // The absolute value of w is compared because q and -q are the same rotation.
        single = only.offset.getOrigin().length2() < 1e-10f &&
                 std::abs(std::abs(only.offset.getRotation().getW()) - 1.0f) < 1e-6f;
        if (single)
            shape = only.shape.get();
    }
    if (!b.children.empty() && !single) {
        if (!b.compound)
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        // Removing from the end avoids reordering the remaining children. All are added again with
        // fresh offsets, since any of them may have moved or changed shape.
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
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
    b.isBody = true;
    b.body = &b;
    b.dynamic = true;
    b.parked = false;
    b.rb->setCenterOfMassTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    // Needs the shape set above, and sets the factors that the next two lines use to remove speed
    // along frozen axes.
    ApplyBodyParams(b);
    b.rb->setLinearVelocity(ToBt(b.velocity) * b.rb->getLinearFactor());
    b.rb->setAngularVelocity(ToBt(b.angularVelocity) * b.rb->getAngularFactor());
    _world->addRigidBody(b.rb.get());
    b.rbInWorld = true;
    // Adding resets the gravity of bodies that use the world's; ours is set per body.
    b.rb->setGravity(rb.useGravity() ? ToBt(_config.gravity) : btVector3(0, 0, 0));
    b.rb->activate(true);
    b.pose = b.prevPose = pose;
    b.syncedVersion = t.version();
}

// Ends the collider's recorded pairs when it drops out of collision. Trigger pairs are queued as
// exits, while other pairs are just forgotten. The copy has to come before the erase.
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

} // namespace platform::physicsdetail
