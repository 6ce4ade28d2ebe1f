// The physics world: its construction, the fixed step, the world's settings and the body operations behind
// the Rigidbody component. Registration and shapes, swept bodies, and pairs and events have files of their
// own beside this one.

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace platform::physicsdetail {

namespace {

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

} // namespace

// Bullet calls the installed callback for each overlapping pair; the callback casts the dispatcher
// back to this type to reach the world.
Dispatcher::Dispatcher(btCollisionConfiguration* config, WorldImpl& world)
    : btCollisionDispatcher(config), world(world)
{
    setNearCallback(&NearCallback);
}

namespace {

// Decides for one overlapping pair whether its contacts are dropped, kept as they are or computed
// anew. The layer matrix is tested here and not in the broadphase filter, whose answer is only
// asked when a pair forms, so a matrix change also reaches pairs that already overlap.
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
    // With neither side moved, the contacts found earlier still hold and the narrow phase is
    // skipped. A pair without an algorithm has never been tested, and a matrix change may have
    // cleared its contacts, so both go through.
    if (pair.m_algorithm && !d.world.MatrixChangedThisStep() && !d.world.Moved(*i0, *o0) &&
        !d.world.Moved(*i1, *o1))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// A pair refused here never enters Bullet's pair cache, so NearCallback does not see it.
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

/// Bullet's pools of contact manifolds and pair algorithms, each a few hundred entries. Bullet's default of
/// 4096 each is 4.4 MB written through as the world is made (every page of it touched at start-up); a scene
/// that outgrows a pool takes the rest from the heap.
btDefaultCollisionConstructionInfo CollisionPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

} // namespace

WorldImpl::WorldImpl(Engine& engine, const PhysicsConfig& config)
    : _engine(engine), _config(config), _collisionConfig(CollisionPools())
{
    // The parts hold plain pointers to one another, so each is made after those it needs: the
    // dispatcher before the world, and the filter before any object can form a pair.
    _dispatcher = std::make_unique<Dispatcher>(&_collisionConfig, *this);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _filter = std::make_unique<BroadphaseFilter>(*this);
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _solver = std::make_unique<Solver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       &_collisionConfig);
    _world->setGravity(ToBt(_config.gravity));
    _world->setForceUpdateAllAabbs(false); // static colliders are updated when they move, not every step
    _world->getSolverInfo().m_numIterations = std::max(1, _config.solverIterations);
    ResetMatrix();
    _querySphere.setMargin(0.0f);
    _queryObject.setCollisionShape(&_querySphere);
    _previous.reserve(256);
    _current.reserve(256);
    _events.reserve(128);
    _pendingExits.reserve(32);
    _colliders.reserve(256);
    _bodies.reserve(64);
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
    // Proxies leave the Bullet world while it still exists. Clearing the pointers lets a component
    // that outlives the service see that it has no world.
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

// The result is used as a divisor by SyncAll and Interpolate, so a step that is zero or negative
// falls back to 1/60 s.
float WorldImpl::FixedDt() const
{
    return _engine.time.fixedDeltaTime > 0.0f ? _engine.time.fixedDeltaTime : 1.0f / 60;
}

btTransform WorldImpl::BodyPose(const BodyState& b) const
{
    if (b.mode == BodyMode::Dynamic && b.rbInWorld)
        return b.rb->getWorldTransform();
    return b.pose;
}

// A body counts as moved while Bullet keeps it awake; other objects count only in the step stamped
// on them. NearCallback relies on this, so whatever changes a sleeping body's contacts must wake
// it.
bool WorldImpl::Moved(const ObjectInfo& o, const btCollisionObject& obj) const
{
    if (o.isBody)
        return obj.isActive();
    return o.movedStep == _stepIndex;
}

// The order of the tests matters: triggers are judged before the swept and dynamic rules, so a
// trigger can pair with a kinematic body. Two solid objects need a dynamic one between them, since
// the solver could move neither of a kinematic and static pair.
bool WorldImpl::NeedBroadphasePair(const ObjectInfo& a, const ObjectInfo& b) const
{
    if (a.parked || b.parked)
        return false;
    if (a.body && a.body == b.body)
        return false; // parts of one body never meet
    if (a.trigger || b.trigger)
        return !(a.isStatic && b.isStatic); // triggers need something that moves: a body or a controller
    if (a.swept || b.swept)
        return false; // a Swept body finds its contacts with its own sweep
    return a.dynamic || b.dynamic;
}

// Carries changes made by game code into the physics state. Transform versions tell what changed,
// so an object left alone costs a comparison and no Bullet call.
void WorldImpl::SyncAll()
{
    for (ColliderState* c : _colliders) {
        if (c->role == Role::None)
            continue;
        Collider& col = *c->owner;
        int layer = col.gameObject().layer();
        // The stamp makes Moved true for this collider, so NearCallback tests its pairs against
        // the new layer.
        if (layer != c->layer) {
            c->layer = layer;
            c->movedStep = MoveStamp();
        }
        if (c->role != Role::Static && c->role != Role::Kinematic && c->role != Role::Controller)
            continue;
        const Transform& t = col.transform();
        if (t.version() == c->syncedVersion)
            continue;
        c->syncedVersion = t.version();
        if (c->role != Role::Controller) {
            // Mirrored scales count by size, and the floor keeps a zero scale from giving a flat
            // shape. A changed scale needs a new shape, so the collider is marked dirty for the
            // Flush at the end and is not moved here.
            Vector3 s = glm::max(glm::abs(t.lossyScale()), Vector3(1e-4f));
            if (glm::any(glm::greaterThan(glm::abs(s - c->builtScale), Vector3(1e-5f)))) {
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
            // A sleeping body's pairs would be skipped in NearCallback and keep contacts from the
            // old layer.
            if (b->rbInWorld)
                b->rb->activate(true);
        }
        switch (b->mode) {
        case BodyMode::Dynamic:
        case BodyMode::Swept:
            if (t.version() != b->syncedVersion) {
                // Game code moved the object: the body jumps there, keeping its velocity.
                btTransform pose = MakePose(t.position(), t.rotation());
                // Both poses are set so that Interpolate does not slide the object across the
                // jump.
                b->pose = b->prevPose = pose;
                b->syncedVersion = t.version();
                if (b->mode == BodyMode::Dynamic && b->rbInWorld) {
                    b->rb->setCenterOfMassTransform(pose);
                    b->rb->setInterpolationWorldTransform(pose);
                    b->rb->activate(true);
                    // The box is refreshed at once because SyncTransforms can bring us here
                    // outside a step.
                    _world->updateSingleAabb(b->rb.get());
                }
                for (ColliderState* c : b->attached)
                    if (c->role == Role::BodyTrigger || c->role == Role::Swept)
                        SetProxyPose(*c, pose * c->offset);
            }
            break;
        case BodyMode::Kinematic: {
            btTransform pose = MakePose(t.position(), t.rotation());
            // Computed before the stored pose is replaced, and also for an unmoved transform, so
            // the velocity falls to zero when the body stops. A move of 0.1 m with a 0.02 s step
            // gives 5 m/s.
            b->velocity = ToVec(pose.getOrigin() - b->pose.getOrigin()) / dt;
            b->pose = pose;
            break;
        }
        case BodyMode::Out:
            break;
        }
    }
    Flush();
}

// Pending changes are applied first, so SyncAll works on up-to-date colliders and bodies.
void WorldImpl::SyncTransforms()
{
    Flush();
    SyncAll();
}

// The order is the contract: transforms are read, swept bodies move, Bullet steps the rest, and
// poses are written back before contacts are gathered. Events go out last, after _inStep is
// cleared, so handlers see the finished poses.
void WorldImpl::Step(float dt)
{
    if (dt <= 0.0f)
        return;
    Flush();
    if (!_joints.empty())
        SyncJoints();
    _inStep = true;
    // Advanced before SyncAll, so that Moved compares its stamps with the step now running.
    ++_stepIndex;
    ++_stats.steps;
    SyncAll();
    _current.clear();
    for (size_t i = 0; i < _bodies.size(); ++i)
        if (_bodies[i]->mode == BodyMode::Swept)
            IntegrateSwept(*_bodies[i], dt);
    // Zero substeps makes Bullet advance by exactly dt in one go, without its own time
    // accumulator.
    _world->stepSimulation(dt, 0, dt);
    WriteBack();
    Gather();
    _inStep = false;
    Deliver();
}

// Copies Bullet's results to the transforms of dynamic bodies; swept bodies have already written
// theirs in IntegrateSwept.
void WorldImpl::WriteBack()
{
    for (BodyState* b : _bodies) {
        if (b->mode != BodyMode::Dynamic || !b->rbInWorld)
            continue;
        // Done before the sleep test: a body that has just fallen asleep gets two equal poses, and
        // Interpolate comes to rest on the final one.
        b->prevPose = b->pose;
        if (!b->rb->isActive())
            continue;
        btTransform pose = b->rb->getWorldTransform();
        if (b->ccdThreshold > 0.0f)
            ClampFastMotion(*b, pose);
        b->pose = pose;
        Transform& t = b->owner->transform();
        t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
        b->syncedVersion = t.version();
        for (ColliderState* c : b->attached)
            if (c->role == Role::BodyTrigger)
                SetProxyPose(*c, pose * c->offset);
    }
}

void WorldImpl::ClampFastMotion(BodyState& b, btTransform& pose)
{
    // Motion is measured at the centre of the inner sphere, not at the body's origin, so a swing
    // caused by rotation counts too.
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
    filter.ignoreDynamic = true;
    SweepHit hit;
    btTransform start(pose.getRotation(), from);
    if (!Sweep(b.ccdSphere, start, ToVec(motion), filter, hit))
        return;
    float travel = std::max(hit.fraction * length - kSweptSkin, 0.0f);
    // Only the untravelled part is taken back, and the new rotation stays. For a 2 m motion hit at
    // fraction 0.5, the body goes back 1 m plus the skin.
    pose.setOrigin(pose.getOrigin() - motion * (1.0f - travel / length));
    btRigidBody& body = *b.rb;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    btVector3 n = ToBt(hit.normal);
    btVector3 v = body.getLinearVelocity();
    // Only the speed into the surface is removed: the body keeps sliding along it and does not
    // bounce.
    float into = v.dot(n);
    if (into < 0.0f)
        body.setLinearVelocity(v - n * into);
    _world->updateSingleAabb(&body);
}

void WorldImpl::Interpolate()
{
    float dt = FixedDt();
    // The share of a step that has passed since the last one: 0.005 s gathered with a 0.02 s step
    // gives 0.25, a quarter of the way from prevPose to pose.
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
        // Only the transform shows the blend; b->pose keeps the true step result. Storing the
        // version keeps the next SyncAll from reading the blend back as a move.
        b->syncedVersion = t.version();
    }
}

void WorldImpl::ResetMatrix()
{
    // Every bit set: all 32 layers meet one another.
    _matrix.fill(0xFFFFFFFFu);
    _matrixChangedStep = MoveStamp();
}

void WorldImpl::SetLayersMeet(int a, int b, bool meet)
{
    FP_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0..31");
    // An index out of range is ignored, since it would reach outside the matrix and shift by an
    // invalid amount.
    if (a < 0 || a >= 32 || b < 0 || b >= 32)
        return;
    if (meet) {
        // Both rows are changed to keep the matrix symmetric: for layers 3 and 5, bit 5 of row 3
        // and bit 3 of row 5. The answer then does not depend on the order of a pair.
        _matrix[a] |= 1u << b;
        _matrix[b] |= 1u << a;
    } else {
        _matrix[a] &= ~(1u << b);
        _matrix[b] &= ~(1u << a);
    }
    // The stamp makes NearCallback look at resting pairs again, and waking the bodies lets one
    // fall whose support is now ignored.
    _matrixChangedStep = MoveStamp();
    for (BodyState* body : _bodies)
        if (body->rbInWorld)
            body->rb->activate(true);
}

// Bullet keeps gravity per body, so dynamic bodies that use it are updated and woken, or a resting
// one would not react. Swept bodies read _config.gravity in each step and need nothing here.
void WorldImpl::SetGravity(const Vector3& g)
{
    _config.gravity = g;
    _world->setGravity(ToBt(g));
    for (BodyState* b : _bodies)
        if (b->mode == BodyMode::Dynamic && b->rbInWorld && b->owner->useGravity()) {
            b->rb->setGravity(ToBt(g));
            b->rb->activate(true);
        }
}

PhysicsStats WorldImpl::stats() const
{
    // The sizes are read at the time of the call; the other figures are the running ones.
    PhysicsStats s = _stats;
    s.colliders = static_cast<int>(_colliders.size());
    s.bodies = static_cast<int>(_bodies.size());
    s.touchingPairs = static_cast<int>(_previous.size());
    return s;
}

// For a dynamic body in the world, Bullet holds the current value. The stored one serves the other
// modes: swept bodies set it in their step, kinematic ones in SyncAll.
Vector3 WorldImpl::BodyVelocity(const BodyState& b) const
{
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
    b.velocity = v;
    if (b.mode == BodyMode::Dynamic && b.rbInWorld) {
        // The linear factor cancels the axes where it is zero. Writing the velocity directly would
        // otherwise get past it.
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

// Outside Bullet, Force and Acceleration gather in b.force as an acceleration until a swept step
// uses them, while the other two modes change the velocity at once. For 2 kg, a Force of 10 N over
// 0.02 s adds 0.1 m/s and an Impulse of 10 N·s adds 5 m/s.
void WorldImpl::AddBodyForce(BodyState& b, const Vector3& f, ForceMode mode)
{
    Rigidbody& rb = *b.owner;
    if (rb.isKinematic())
        return;
    if (b.mode == BodyMode::Dynamic && b.rbInWorld) {
        btRigidBody& body = *b.rb;
        switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first makes the mass cancel out.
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

// Works like AddBodyForce, with spin in place of speed: the first two modes act over the next
// step, the last two at once.
void WorldImpl::AddBodyTorque(BodyState& b, const Vector3& t, ForceMode mode)
{
    Rigidbody& rb = *b.owner;
    if (rb.isKinematic())
        return;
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
        // The mass stands in for the inertia here: an impulse of 6 on a 2 kg body adds 3 rad/s
        // about any axis.
        b.angularVelocity += t / rb.mass();
        break;
    case ForceMode::VelocityChange:
        b.angularVelocity += t;
        break;
    }
}

} // namespace platform::physicsdetail
