// Ray casts, sphere casts, overlap tests, the sweeps that move Swept bodies, and the character
// controller's collide-and-slide. Every callback lives on the stack and writes into fixed arrays, so a
// query allocates nothing.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace platform::physicsdetail {

namespace {

// [Units: m] a cast that strikes a collider this close to its start began inside or touching it: that
// collider is not reported.
constexpr float kStartOverlap = 1e-4f;

// The user pointer is stored as an ObjectInfo*, after the upcast from ColliderState or BodyState,
// so it has to be read back as exactly that type. Callers look at isBody before casting down to
// the derived type. An object that was never tagged gives null, which they treat as not to be hit.
ObjectInfo* InfoOf(const btCollisionObject* obj)
{
    return static_cast<ObjectInfo*>(obj->getUserPointer());
}

/// The nearest hit of each collider a cast meets, and the colliders it starts inside.
class CastCollector {
public:
    struct Candidate {
        // Identifies the entry: Record keeps at most one candidate per collider.
        ColliderState* collider;
        // Share of the cast's length, 0 at the start and 1 at the end; Fill turns it into metres.
        float fraction;
        btVector3 point;
        btVector3 normal;
        // Once set, it stays set for the rest of the cast and keeps the collider out of the
        // results, whatever else of it is struck.
        bool startsInside;
    };

    void Record(ColliderState* c, float fraction, const btVector3& point, const btVector3& normal,
                bool inside)
    {
        for (int i = 0; i < _count; ++i) {
            Candidate& k = _items[static_cast<size_t>(i)];
            if (k.collider != c)
                continue;
            if (inside)
                k.startsInside = true;
            else if (fraction < k.fraction)
                k = {c, fraction, point, normal, k.startsInside};
            return;
        }
        Candidate fresh{c, inside ? 0.0f : fraction, point, normal, inside};
        if (_count < static_cast<int>(_items.size())) {
            _items[static_cast<size_t>(_count++)] = fresh;
            return;
        }
        // Full: replace the farthest ordinary hit if this one is nearer.
        int worst = -1;
        for (int i = 0; i < _count; ++i) {
            const Candidate& k = _items[static_cast<size_t>(i)];
            if (!k.startsInside && (worst < 0 || Before(_items[static_cast<size_t>(worst)], k)))
                worst = i;
        }
        if (worst >= 0 && (inside || Before(fresh, _items[static_cast<size_t>(worst)])))
            _items[static_cast<size_t>(worst)] = fresh;
    }

    /// Nearer first; at the same distance, the collider made first, so that the order never hangs on the
    /// order the broadphase met them in or on how the standard library sorts equal items.
    static bool Before(const Candidate& a, const Candidate& b)
    {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
    }

    const Candidate* Nearest() const
    {
        const Candidate* best = nullptr;
        for (int i = 0; i < _count; ++i) {
            const Candidate& k = _items[static_cast<size_t>(i)];
            if (!k.startsInside && (!best || Before(k, *best)))
                best = &k;
        }
        return best;
    }

    /// Writes the hits nearest first into `out`; returns how many.
    int WriteSorted(std::span<RaycastHit> out, float length)
    {
        int n = 0;
        for (int i = 0; i < _count; ++i)
            if (!_items[static_cast<size_t>(i)].startsInside)
                _items[static_cast<size_t>(n++)] = _items[static_cast<size_t>(i)];
        std::sort(_items.begin(), _items.begin() + n, Before);
        int written = std::min(n, static_cast<int>(out.size()));
        for (int i = 0; i < written; ++i)
            Fill(_items[static_cast<size_t>(i)], length, out[static_cast<size_t>(i)]);
        return written;
    }

    // `length` must be the length the cast was made with, as the fraction is relative to it: 0.25
    // of a 40 m cast gives a distance of 10 m.
    static void Fill(const Candidate& k, float length, RaycastHit& hit)
    {
        hit.point = ToVec(k.point);
        hit.normal = ToVec(k.normal);
        hit.distance = k.fraction * length;
        hit.collider = k.collider->owner;
    }

private:
    std::array<Candidate, 64> _items;
    int _count = 0;
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const WorldImpl& w, const btVector3& from, const btVector3& to, LayerMask mask, bool triggers,
                bool nearestOnly)
        : world(w), from(from), to(to), mask(mask), triggers(triggers), nearestOnly(nearestOnly)
    {
        length = (to - from).length();
        dir = (to - from) / length;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        ObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!info || info->parked)
            return false;
        if (info->isBody)
            return true; // its children are checked one by one
        return world.QueryAccepts(*static_cast<ColliderState*>(info), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = world.Resolve(r.m_collisionObject, child);
        if (!c || !world.QueryAccepts(*c, mask, triggers))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > 0.0f)
            n = -n;
        bool inside = r.m_hitFraction * length <= kStartOverlap;
        hits.Record(c, r.m_hitFraction, from.lerp(to, r.m_hitFraction), n, inside);
        // Only a convex collider's hit may cut the search short: a mesh might still turn out to hold the
        // origin, which would void its hit. The cut lies just past the hit, so that colliders at the same
        // distance are still met and the nearest is chosen among them as for every cast (CastCollector).
        if (nearestOnly && !inside && c->shape && c->shape->isConvex() &&
            !r.m_collisionObject->getCollisionShape()->isCompound())
            m_closestHitFraction = std::nextafter(r.m_hitFraction, 2.0f);
        return m_closestHitFraction;
    }
    const WorldImpl& world;
    btVector3 from, to, dir;
    float length;
    LayerMask mask;
    bool triggers;
    bool nearestOnly;
    CastCollector hits;
};

struct SphereCastCallback final : btCollisionWorld::ConvexResultCallback {
    SphereCastCallback(const WorldImpl& w, float length, LayerMask mask, bool triggers, bool nearestOnly)
        : world(w), length(length), mask(mask), triggers(triggers), nearestOnly(nearestOnly)
    {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        ObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!info || info->parked)
            return false;
        if (info->isBody)
            return true;
        return world.QueryAccepts(*static_cast<ColliderState*>(info), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = world.Resolve(r.m_hitCollisionObject, child);
        if (!c || !world.QueryAccepts(*c, mask, triggers))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        bool inside = r.m_hitFraction * length <= kStartOverlap;
        hits.Record(c, r.m_hitFraction, r.m_hitPointLocal, n.normalized(), inside);
        if (nearestOnly && !inside && c->shape && c->shape->isConvex() &&
            !r.m_hitCollisionObject->getCollisionShape()->isCompound())
            m_closestHitFraction = std::nextafter(r.m_hitFraction, 2.0f); // past the hit, as for rays
        return m_closestHitFraction;
    }
    const WorldImpl& world;
    float length;
    LayerMask mask;
    bool triggers;
    bool nearestOnly;
    CastCollector hits;
};

// Collects the distinct colliders that touch the query object, up to the size of the caller's
// span. Their order is the order in which Bullet reports contacts.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const WorldImpl& w, const btCollisionObject& query, LayerMask mask, bool triggers,
                    std::span<Collider*> out)
        : world(w), query(query), mask(mask), triggers(triggers), out(out)
    {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Once the output is full, the remaining objects are turned away before any contact is
        // computed.
        if (count >= out.size())
            return false;
        ObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!info || info->parked)
            return false;
        if (info->isBody)
            return true;
        return world.QueryAccepts(*static_cast<ColliderState*>(info), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        // Bullet also reports points whose surfaces are still slightly apart; these do not count
        // as overlap, while a distance of exactly 0 does. The count is tested again because one
        // body accepted earlier can fill the output with its children.
        if (cp.getDistance() > 0.0f || count >= out.size())
            return 0.0f;
        // Bullet may hand over the query object as either side, so the other object and its child
        // index have to be picked from the same side.
        bool firstIsQuery = w0->getCollisionObject() == &query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderState* c = world.Resolve(other, firstIsQuery ? index1 : index0);
        if (!c || !world.QueryAccepts(*c, mask, triggers))
            return 0.0f;
        // One collider can produce several contact points, for example from several triangles, but
        // is listed once.
        for (size_t i = 0; i < count; ++i)
            if (out[i] == c->owner)
                return 0.0f;
        out[count++] = c->owner;
        return 0.0f;
    }
    const WorldImpl& world;
    const btCollisionObject& query;
    LayerMask mask;
    bool triggers;
    std::span<Collider*> out;
    size_t count = 0;
};

// Finds the first surface that blocks a moving shape and, if asked, notes the triggers met on the
// way. Unlike the query callbacks, it filters by the layer matrix and the SweepFilter instead of a
// mask.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const WorldImpl& w, const SweepFilter& f, const btVector3& dir)
        : world(w), filter(f), dir(dir)
    {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        ObjectInfo* info = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!info || info->parked)
            return false;
        // A body is taken or refused as a whole here: never the sweeping body itself, and none at
        // all when dynamic bodies are to be ignored.
        if (info->isBody)
            return !filter.ignoreDynamic && info != filter.selfBody;
        auto* c = static_cast<ColliderState*>(info);
        if (c == filter.selfCollider || c->role == Role::None)
            return false;
        // A body's triggers have proxies of their own, so excluding selfBody above is not enough
        // to keep a body from meeting its own parts.
        if (filter.selfBody && c->body == filter.selfBody)
            return false;
        // Triggers matter only when the caller supplied a list for them; otherwise they are
        // skipped before the narrow test.
        if (c->trigger && !filter.triggers)
            return false;
        // A swept collider sits on a kinematic proxy, not on a Bullet body, so it needs this
        // separate test to count as moving.
        if (filter.ignoreDynamic && c->swept)
            return false;
        return world.LayersMeet(filter.layer, c->layer);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = world.Resolve(r.m_hitCollisionObject, child);
        // A body passed needsCollision without a layer test; the struck child's own layer decides
        // here.
        if (!c || !world.LayersMeet(filter.layer, c->layer))
            return m_closestHitFraction;
        // Lets the character controller pass through colliders on its own object and on the
        // objects below it.
        if (filter.selfHierarchy && c->owner->transform().IsChildOf(*filter.selfHierarchy))
            return m_closestHitFraction;
        if (c->trigger) {
            if (filter.triggers) {
                for (auto& [t, at] : *filter.triggers)
                    if (t == c) {
                        // A trigger may be reported more than once; the earliest fraction is kept,
                        // since the caller compares it with the point where the motion stopped.
                        at = std::min(at, r.m_hitFraction);
                        return m_closestHitFraction;
                    }
                // Growing is refused at capacity so that the list never allocates; further
                // triggers are then left out of this sweep.
                if (filter.triggers->size() < filter.triggers->capacity())
                    filter.triggers->emplace_back(c, r.m_hitFraction);
            }
            // A trigger never shortens the sweep, so solid surfaces behind it are still found.
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface the motion leaves or runs along does not block it (this also lets a sweep that starts
        // touching a wall move away from it).
        if (n.dot(dir) >= -1e-4f)
            return m_closestHitFraction;
        // Only a nearer hit replaces the best one, so best, point and normal belong to the same
        // contact as m_closestHitFraction.
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            best = c;
            point = r.m_hitPointLocal;
            normal = n.normalized();
        }
        return m_closestHitFraction;
    }
    const WorldImpl& world;
    // Held by reference: the filter must outlive the sweep, which it does as a local of the
    // caller.
    const SweepFilter& filter;
    btVector3 dir;
    ColliderState* best = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

} // namespace

// A body child is accepted although its own proxy is parked, because it is present through its
// body's shape. For the other roles, parked means out of the world.
bool WorldImpl::QueryAccepts(const ColliderState& c, LayerMask mask, bool triggers) const
{
    return c.role != Role::None && (c.role == Role::BodyChild || !c.parked) && MaskContains(mask, c.layer) &&
           (triggers || !c.trigger);
}

bool WorldImpl::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, LayerMask mask,
                        bool triggers, RaycastHit* hit)
{
    // Applies pending enables, disables and shape changes first, so that the cast sees the current
    // set of colliders.
    Flush();
    Vector3 d = Normalized(dir);
    // An unlimited request, even an infinite one, is cut to a finite length, as the end point
    // below has to be finite.
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    // The comparison is negated so that a NaN distance is refused along with zero and negative
    // ones.
    if (d == Vector3(0.0f) || !(maxDistance > 0.0f))
        return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
    RayCallback cb(*this, from, to, mask, triggers, true);
    _world->rayTest(from, to, cb);
    const CastCollector::Candidate* best = cb.hits.Nearest();
    if (!best)
        return false;
    // `hit` may be null when the caller wants just a yes or no.
    if (hit)
        CastCollector::Fill(*best, maxDistance, *hit);
    return true;
}

int WorldImpl::RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, LayerMask mask,
                          bool triggers, std::span<RaycastHit> out)
{
    Flush();
    Vector3 d = Normalized(dir);
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    if (d == Vector3(0.0f) || !(maxDistance > 0.0f) || out.empty())
        return 0;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
    // nearestOnly is false here, so no hit shortens the ray and colliders behind the first one are
    // collected as well.
    RayCallback cb(*this, from, to, mask, triggers, false);
    _world->rayTest(from, to, cb);
    return cb.hits.WriteSorted(out, maxDistance);
}

bool WorldImpl::SphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                           LayerMask mask, bool triggers, RaycastHit* hit)
{
    Flush();
    Vector3 d = Normalized(dir);
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    if (d == Vector3(0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f))
        return false;
    // All sphere queries share this one shape, so the radius has to be set before each use and one
    // query must finish before the next starts.
    _querySphere.setUnscaledRadius(radius);
    btTransform from = MakePose(origin, QuatIdentity());
    btTransform to = MakePose(origin + d * maxDistance, QuatIdentity());
    SphereCastCallback cb(*this, maxDistance, mask, triggers, true);
    _world->convexSweepTest(&_querySphere, from, to, cb, 0.0f);
    const CastCollector::Candidate* best = cb.hits.Nearest();
    if (!best)
        return false;
    if (hit)
        CastCollector::Fill(*best, maxDistance, *hit);
    return true;
}

int WorldImpl::SphereCastAll(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                             LayerMask mask, bool triggers, std::span<RaycastHit> out)
{
    Flush();
    Vector3 d = Normalized(dir);
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    if (d == Vector3(0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f) || out.empty())
        return 0;
    _querySphere.setUnscaledRadius(radius);
    btTransform from = MakePose(origin, QuatIdentity());
    btTransform to = MakePose(origin + d * maxDistance, QuatIdentity());
    SphereCastCallback cb(*this, maxDistance, mask, triggers, false);
    _world->convexSweepTest(&_querySphere, from, to, cb, 0.0f);
    return cb.hits.WriteSorted(out, maxDistance);
}

int WorldImpl::OverlapSphere(const Vector3& center, float radius, LayerMask mask, bool triggers,
                             std::span<Collider*> out)
{
    Flush();
    if (!(radius > 0.0f) || out.empty())
        return 0;
    _querySphere.setUnscaledRadius(radius);
    // The query object already carries _querySphere as its shape, so it takes on the radius set
    // above and needs just a position.
    _queryObject.setWorldTransform(MakePose(center, QuatIdentity()));
    OverlapCallback cb(*this, _queryObject, mask, triggers, out);
    _world->contactTest(&_queryObject, cb);
    return static_cast<int>(cb.count);
}

// The blocking test shared by Swept bodies, the fast-motion clamp and the character controller.
// The shape keeps its rotation along the path, and `hit` is written only when true is returned.
// There is no flush here: callers must have brought the world up to date.
bool WorldImpl::Sweep(const btConvexShape& shape, const btTransform& from, const Vector3& motion,
                      const SweepFilter& filter, SweepHit& hit)
{
    float length = Magnitude(motion);
    // Too short to have a direction: this also protects the division below.
    if (length < 1e-7f)
        return false;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + ToBt(motion));
    SweepCallback cb(*this, filter, ToBt(motion / length));
    _world->convexSweepTest(&shape, from, to, cb, 0.0f);
    if (!cb.best)
        return false;
    hit.collider = cb.best;
    hit.fraction = cb.m_closestHitFraction;
    hit.point = ToVec(cb.point);
    hit.normal = ToVec(cb.normal);
    return true;
}

// ---- the character controller ---------------------------------------------------------------------------

namespace {

// One attempt at moving the capsule: its filter and limits, and the sides it has touched so far.
// MoveController copies it to try alternatives whose flags stay apart.
struct ControllerMove {
    WorldImpl& world;
    const btConvexShape& shape;
    const SweepFilter& filter;
    float skin;
    float minWallY; ///< normals with a smaller y are walls (steeper than the slope limit)
    CollisionFlags flags = CollisionFlags::None;

    /// How far along `dir` the capsule may go toward a hit so that it stops skinWidth off the surface
    /// (measured along the surface normal, so oblique approaches keep the same gap).
    float Travel(const SweepHit& hit, float sweptLength, const Vector3& dir) const
    {
        // Slide must not move backwards when the capsule is already closer than the skin; settle
        // uses RawTravel because it may rise by up to one skin.
        return std::max(RawTravel(hit, sweptLength, dir), 0.0f);
    }
    float RawTravel(const SweepHit& hit, float sweptLength, const Vector3& dir) const
    {
        // Head-on, facing is 1 and the capsule stops one skin short. At 60 degrees off the normal
        // it is 0.5 and it stops two skins short along the path, which is the same gap along the
        // normal. The floor of 0.2 limits the setback to five skins on grazing hits.
        float facing = std::max(-glm::dot(dir, hit.normal), 0.2f);
        return hit.fraction * sweptLength - skin / facing;
    }

    // Flags add up over all the contacts of a move. The 0.3 band is separate from the slope limit:
    // a slope too steep to stand on can still count as Below.
    void Classify(const Vector3& n)
    {
        if (n.y > 0.3f)
            flags = flags | CollisionFlags::Below;
        else if (n.y < -0.3f)
            flags = flags | CollisionFlags::Above;
        else
            flags = flags | CollisionFlags::Sides;
    }

    /// Moves `pos` by `motion`, sliding along what it strikes; `horizontal` keeps the slide out of steep
    /// slopes (they act as upright walls).
    void Slide(Vector3& pos, Vector3 motion, bool horizontal)
    {
        Vector3 firstNormal(0.0f);
        bool haveFirst = false;
        // Each pass spends part of the motion and bends the rest along the surface. What is left
        // after four passes is dropped.
        for (int iteration = 0; iteration < 4; ++iteration) {
            float length = Magnitude(motion);
            if (length < 1e-6f)
                return;
            Vector3 dir = motion / length;
            SweepHit hit;
            // The sweep looks one skin past the motion, so a surface lying just beyond its end is
            // noticed and the gap kept.
            if (!world.Sweep(shape, MakePose(pos, QuatIdentity()), dir * (length + skin), filter, hit)) {
                pos += motion;
                return;
            }
            // At most `length`: the sweep is one skin longer than the motion and at least one skin
            // is taken off again, so the remainder computed below is not negative.
            float travel = Travel(hit, length + skin, dir);
            pos += dir * travel;
            Classify(hit.normal);
            Vector3 n = hit.normal;
            // With a slope limit of 45 degrees minWallY is about 0.707: a normal with y 0.5 is
            // flattened into a wall, so walking cannot climb it, while one with y 0.9 lets the
            // motion ride up.
            if (horizontal && n.y < minWallY) {
                n = Normalized(Vector3(n.x, 0.0f, n.z));
                // The normal had no horizontal part, such as a flat ceiling; there is no side to
                // slide along.
                if (n == Vector3(0.0f))
                    return;
            }
            motion = dir * (length - travel);
            // Removes the part of the motion that runs into the surface. One metre along +x
            // against the normal (-0.707, 0, 0.707) leaves (0.5, 0, 0.5).
            motion -= n * glm::dot(motion, n);
            // The slide along the new surface would push back into the previous one. For two
            // upright walls the crease is vertical, so a horizontal motion ends up as zero and the
            // capsule stops in the corner.
            if (haveFirst && glm::dot(motion, firstNormal) < 0.0f) {
                // Wedged between two surfaces: only the line where they meet is left.
                Vector3 crease = Normalized(glm::cross(firstNormal, n));
                motion = crease * glm::dot(motion, crease);
            }
            firstNormal = n;
            haveFirst = true;
        }
    }
};

} // namespace

CollisionFlags WorldImpl::MoveController(CharacterController& cc, const Vector3& motion)
{
    Flush();
    ColliderState* state = cc._state.get();
    if (!state || state->role != Role::Controller || !state->shape) {
        Log::Warning("CharacterController.Move on '{}', which is not active and enabled: it does not move",
                     cc.gameObject().name());
        return CollisionFlags::None;
    }
    Transform& t = cc.transform();
    Vector3 start = t.position();
    if (Magnitude(motion) < cc.minMoveDistance)
        return CollisionFlags::None;
    float skin = std::max(cc.skinWidth, 1e-3f);
    SweepFilter filter;
    filter.selfCollider = state;
    filter.selfHierarchy = &t;
    filter.layer = state->layer;
    filter.ignoreDynamic = true;
    ControllerMove move{*this, static_cast<const btConvexShape&>(*state->shape), filter, skin,
                        pmath::Cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Deg2Rad)};

    // Down: back over a lifted height plus the asked descent, with a short probe beyond it so that standing
    // on the ground counts as touching it. True when it ends on ground flat enough to stand on.
    auto settle = [&](ControllerMove& m, Vector3& pos, float lifted, float descent) {
        float down = lifted + descent;
        float reach = down + 2.0f * skin;
        SweepHit hit;
        if (!Sweep(m.shape, MakePose(pos, QuatIdentity()), Vector3(0.0f, -reach, 0.0f), filter, hit)) {
            pos.y -= down;
            return false;
        }
        // Never deeper than asked; up to skinWidth upward when the ground came closer than that (riding up
        // a ledge's edge), so the gap is kept.
        float travel = std::clamp(m.RawTravel(hit, reach, Vector3(0.0f, -1.0f, 0.0f)), -skin, down);
        pos.y -= travel;
        m.Classify(hit.normal);
        bool standable = hit.normal.y >= m.minWallY;
        if (!standable && descent > 0.0f)
            m.Slide(pos, Vector3(0.0f, -(down - travel), 0.0f),
                    false); // slides down a slope too steep to stand on
        return standable;
    };

    Vector3 pos = start + cc.center();
    Vector3 horizontal(motion.x, 0.0f, motion.z);
    bool walking = Magnitude(horizontal) > 1e-6f;
    if (motion.y > 0.0f)
        move.Slide(pos, Vector3(0.0f, motion.y, 0.0f), false);
    float descent = std::max(-motion.y, 0.0f);
    Vector3 flat = pos;
    ControllerMove flatMove = move;
    if (walking)
        flatMove.Slide(flat, horizontal, true);
    settle(flatMove, flat, 0.0f, descent);
    CollisionFlags flags = flatMove.flags;
    if (walking && cc.stepOffset > 0.0f && motion.y <= 0.0f &&
        HasFlag(flatMove.flags, CollisionFlags::Sides)) {
        // Blocked: try again lifted by stepOffset, so that a ledge lower than that is walked onto. The lifted
        // try wins only if it gets further and ends standing on something.
        Vector3 lifted = pos;
        ControllerMove liftedMove = move;
        SweepHit hit;
        float lift = cc.stepOffset;
        if (Sweep(move.shape, MakePose(lifted, QuatIdentity()), Vector3(0.0f, lift + skin, 0.0f), filter,
                  hit))
            lift = std::max(hit.fraction * (lift + skin) - skin, 0.0f);
        lifted.y += lift;
        liftedMove.Slide(lifted, horizontal, true);
        bool standing = settle(liftedMove, lifted, lift, descent);
        auto progress = [&](const Vector3& p) {
            return glm::dot(Vector3(p.x - pos.x, 0.0f, p.z - pos.z), horizontal);
        };
        // A lifted try that only came back down beside the obstacle (closer than skinWidth, as it passed
        // over the obstacle's edge) did not step.
        bool stepped = lifted.y > flat.y + 1e-3f;
        if (standing && stepped && progress(lifted) > progress(flat) + 1e-4f) {
            flat = lifted;
            flags = liftedMove.flags;
        }
    }
    pos = flat;
    move.flags = flags;

    t.SetPosition(pos - cc.center());
    state->syncedVersion = t.version();
    SetProxyPose(*state, ColliderWorldPose(*state));
    float dt = Time::deltaTime();
    cc._velocity = dt > 0.0f ? (t.position() - start) / dt : Vector3(0.0f);
    cc._flags = move.flags;
    return move.flags;
}

} // namespace platform::physicsdetail
