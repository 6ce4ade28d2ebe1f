// The pair bookkeeping: the step's touching pairs from Bullet's manifolds and the engine's own sweeps, diffed
// against the previous step's and delivered as trigger and collision callbacks after the step.

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace platform::physicsdetail {

namespace {

// A pair of solid colliders counts as touching once its surfaces come this close, a trigger pair once
// they overlap; either then stays so while Bullet keeps any contact point for it (up to its breaking
// threshold, about 2 cm), so resting contacts do not flicker.
constexpr float kTouchDistance = 0.001f;
constexpr float kOverlapDistance = 0.0f;

// Puts the smaller id in the high half, so both argument orders give one key: ids 7 and 3 both
// ways give 3 << 32 | 7. Sorting by key therefore orders pairs by lower id, then by higher id.
uint64_t PairKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

bool IsDynamicRole(const ColliderState& c)
{
    return c.role == Role::BodyChild;
}

// Walks by index and rechecks the live size on each turn, because a callback may add or remove
// components while the loop runs. The enabled test comes right before each call, so a component
// switched off by an earlier callback is skipped.
template <class Fn> void ForEachEnabledComponent(GameObject& go, Fn&& fn)
{
    const auto& list = go.components();
    size_t count = list.size(); // components added by a callback wait for the next event
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->isActiveAndEnabled())
            fn(*c);
    }
}

} // namespace

// Maps a Bullet object and child index to the collider behind it. Returns null when the object
// carries no info, when the body has no children, or when the index is out of range; callers must
// skip such hits.
ColliderState* WorldImpl::Resolve(const btCollisionObject* obj, int childIndex) const
{
    ObjectInfo* info = InfoOf(obj);
    if (!info)
        return nullptr;
    if (!info->isBody)
        return static_cast<ColliderState*>(info);
    auto* body = static_cast<BodyState*>(info);
    if (body->children.empty())
        return nullptr;
    // Without a compound the body has one shape, so the index does not select a child and is
    // ignored.
    if (!obj->getCollisionShape()->isCompound())
        return body->children.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size()))
        return nullptr;
    // The compound's child index is used directly, so `children` must keep the same order as the
    // shapes in the compound.
    return body->children[static_cast<size_t>(childIndex)];
}

// Adds one contact to the pair's record, always stored with the lower id first. The point lies on
// b's surface and the normal runs from b toward a. `distance` is negative when they overlap.
void WorldImpl::AddPair(ColliderState& a, ColliderState& b, bool trigger, const Vector3* point,
                        const Vector3* normal, float distance, const Vector3& relativeVelocity)
{
    ColliderState* first = &a;
    ColliderState* second = &b;
    Vector3 p = point ? *point : Vector3(0.0f);
    Vector3 n = normal ? *normal : Vector3(0.0f);
    Vector3 rel = relativeVelocity;
    if (a.id > b.id) {
        std::swap(first, second);
        // Must run before the normal is negated. With the point at y = 0, normal (0, 1, 0) and
        // distance -0.01, the swapped contact is at y = -0.01 with normal (0, -1, 0).
        p = p + n * distance; // the same contact seen from the other side
        n = -n;
        rel = -rel;
    }
    uint64_t key = PairKey(first->id, second->id);
    // Only the last record is compared, which suits contacts arriving in a run. A pair that turns
    // up again later gets a second record with the same key, so the list needs merging before it
    // is diffed.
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
    // Contacts beyond the array's capacity are not stored but still count here, so the touching
    // test sees the closest one.
    r.minDistance = std::min(r.minDistance, distance);
    if (point && r.contactCount < r.contacts.size())
        r.contacts[r.contactCount++] = {p, n, distance};
}

// `_current` is not cleared on entry: pairs added before this call stay in and are merged with
// those from the manifolds. The old `_previous` must stay untouched until both diffs are done.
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
                // These two role filters apply to solid pairs only; a trigger pair passes whatever
                // its roles, as long as neither is None.
                if (!IsDynamicRole(*ca) && !IsDynamicRole(*cb))
                    continue;
                if (ca->role == Role::Swept || cb->role == Role::Swept)
                    continue;
            }
            Vector3 point = ToVec(pt.getPositionWorldOnB());
            Vector3 normal = ToVec(pt.m_normalWorldOnB); // from o1 toward o0
            Vector3 rel(0.0f);
            if (!trigger) {
                // A collider without a body counts as standing still. Trigger pairs keep a zero
                // relative velocity.
                Vector3 va = ca->body ? BodyVelocity(*ca->body) : Vector3(0.0f);
                Vector3 vb = cb->body ? BodyVelocity(*cb->body) : Vector3(0.0f);
                rel = va - vb;
            }
            AddPair(*ca, *cb, trigger, &point, &normal, pt.getDistance(), rel);
        }
    }
    MergePairRecords(_current);
    // A binary search, so `_previous` must be sorted by key.
    auto wasTouching = [this](uint64_t key) {
        auto it = std::lower_bound(_previous.begin(), _previous.end(), key,
                                   [](const PairRecord& p, uint64_t k) { return p.key < k; });
        return it != _previous.end() && it->key == key;
    };
    // The threshold applies only to new pairs. A solid pair 0.005 apart is dropped if it was not
    // touching last step and kept if it was; a new trigger pair at exactly 0 is dropped too.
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
    size_t j = 0;
    // Both lists are in key order, so one forward pass suffices. With previous keys 3, 5 and
    // current keys 5, 8, key 3 exits here if it is a trigger pair, and key 8 enters in the next
    // loop. Solid pairs end without an event.
    for (const PairRecord& p : _previous) {
        while (j < _current.size() && _current[j].key < p.key)
            ++j;
        if ((j >= _current.size() || _current[j].key != p.key) && p.trigger)
            _events.push_back({EventType::TriggerExit, p});
    }
    size_t i = 0;
    for (const PairRecord& c : _current) {
        while (i < _previous.size() && _previous[i].key < c.key)
            ++i;
        if (i < _previous.size() && _previous[i].key == c.key)
            continue;
        _events.push_back({c.trigger ? EventType::TriggerEnter : EventType::CollisionEnter, c});
    }
    // This step's pairs become the next step's baseline, and swapping lets both vectors reuse
    // their storage.
    std::swap(_previous, _current);
    _current.clear();
}

// Calls the components on the collider's own object, then those on its body's object.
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
    // Skipped when the collider sits on the body's own object, which would otherwise be told
    // twice.
    if (body && &body->owner->gameObject() != &go)
        ForEachEnabledComponent(body->owner->gameObject(), call);
}

// Routes like DeliverTrigger. The contacts in `collision` view a local array in Deliver, so a
// callback must copy what it wants to keep.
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
        if (!ev.pair.a || !ev.pair.b)
            continue;
        Collider& a = *ev.pair.a;
        Collider& b = *ev.pair.b;
        switch (ev.type) {
        case EventType::TriggerExit:
            ++_stats.triggerExits;
            DeliverTrigger(a, b, false);
            // Checked again because the callbacks just run may have changed the pair; the second
            // side is told only if both colliders are still set.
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
            // At least one contact is handed over, even for a pair added without a point. `points`
            // holds 4, so a record must never carry more.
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
                const PairRecord::Contact& c = ev.pair.contacts[k];
                // Mirrors the contact for b just as AddPair does for swapped ids. The array is
                // reused, which is fine because a's callbacks have already returned.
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

} // namespace platform::physicsdetail
