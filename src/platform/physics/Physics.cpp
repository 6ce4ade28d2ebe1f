/*
 * Puts the static physics calls in front of one WorldImpl per engine and ties that world to the
 * engine's frame. A static call finds the running engine's service through Get, turns its
 * arguments into the form the world takes (a trigger choice becomes a plain bool, "ignore" becomes
 * "do not meet") and passes them on. Two hooks drive the world without any caller: one steps it in
 * the fixed phase, the other blends poses in the input phase. All engines' worlds share one
 * process-wide heap for Bullet's blocks, which has to be in place before the first world is built.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Assert.h"
#include "platform/core/LibraryHeap.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// Bullet's blocks come from free lists: its broadphase frees and takes tree nodes as proxies come and go
// (a bullet fired, a pickup spawned), and those must not reach the C heap once the level has been played
// for a moment. Made once and never destroyed: Bullet objects may be freed by static destructors.
LibraryHeap& BulletHeap()
{
    // A function-local static is initialised under the language's own lock, so the first
    // allocations may come from several threads and still share one heap.
    static LibraryHeap* heap = new LibraryHeap();
    return *heap;
}
void* BulletAlignedAlloc(size_t size, int alignment)
{
    // The clamp comes before the cast: an alignment of 0 becomes 1, and a negative one can't wrap
    // round to a huge size_t.
    return BulletHeap().Allocate(size, static_cast<size_t>(std::max(alignment, 1)));
}
void* BulletAlloc(size_t size)
{
    return BulletHeap().Allocate(size);
}
void BulletFree(void* p)
{
    BulletHeap().Free(p);
}

} // namespace

uint64_t PhysicsStats::BulletAllocations()
{
    return BulletHeap().SystemAllocations();
}

Physics::Physics(Engine& engine, const PhysicsConfig& config) : _engine(engine)
{
    // Set once, before Bullet's first allocation, and never changed: blocks are always freed by the
    // allocator that made them.
    static std::once_flag once;
    // Bullet's allocator hooks are global to the process, so a second engine's Physics skips this.
    // Both pairs can share BulletFree because both allocators draw on the same heap.
    std::call_once(once, [] {
        btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
        btAlignedAllocSetCustomAligned(&BulletAlignedAlloc, &BulletFree);
    });
    // Built after the allocators are set, since the world creates Bullet objects, and before the
    // hooks, whose callbacks go through _impl.
    _impl = std::make_unique<physicsdetail::WorldImpl>(engine, config);
    // The callback reads fixedDeltaTime on each run, so a changed step length counts from the next
    // fixed step.
    _stepHook = engine.AddHook(
        Phase::FixedStep, [this] { Step(_engine.time.fixedDeltaTime); }, config.hookOrder);
    // Before everything else that runs after the fixed steps, so Update sees the blended poses.
    _interpolationHook = engine.AddHook(
        Phase::Input, [this] { _impl->Interpolate(); }, -100000);
}

Physics::~Physics()
{
    // Both hooks capture this, so they go before the members are destroyed and _impl with them.
    _engine.RemoveHook(_stepHook);
    _engine.RemoveHook(_interpolationHook);
}

Physics& Physics::Install(Engine& engine, const PhysicsConfig& config)
{
    FP_ASSERT(engine.GetService<Physics>() == nullptr, "Physics is installed once per engine");
    // If execution continues past the assert, a repeated call gets the first service back and its
    // own config is ignored.
    if (Physics* existing = engine.GetService<Physics>())
        return *existing;
    return engine.AddService(std::make_unique<Physics>(engine, config));
}

Physics& Physics::Get()
{
    return RequireService<Physics>("physics is used before Physics::Install on this engine");
}

Physics* Physics::Current()
{
    return CurrentService<Physics>();
}

void Physics::Step(float dt)
{
    _impl->Step(dt);
}
PhysicsStats Physics::stats() const
{
    return _impl->stats();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers)
{
    auto& w = Get().impl();
    // Cleared first, so a miss leaves default values and not the result of an earlier cast.
    hit = RaycastHit{};
    return w.Raycast(origin, direction, maxDistance, mask, w.ResolveTriggers(triggers), &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers)
{
    auto& w = Get().impl();
    // The null hit asks only whether something was struck.
    return w.Raycast(origin, direction, maxDistance, mask, w.ResolveTriggers(triggers), nullptr);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask, QueryTriggerInteraction triggers)
{
    auto& w = Get().impl();
    hit = RaycastHit{};
    return w.SphereCast(origin, radius, direction, maxDistance, mask, w.ResolveTriggers(triggers), &hit);
}

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                        float maxDistance, LayerMask mask, QueryTriggerInteraction triggers)
{
    auto& w = Get().impl();
    return w.RaycastAll(origin, direction, maxDistance, mask, w.ResolveTriggers(triggers), results);
}

int Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                           std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers)
{
    auto& w = Get().impl();
    return w.SphereCastAll(origin, radius, direction, maxDistance, mask, w.ResolveTriggers(triggers),
                           results);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, LayerMask mask,
                           QueryTriggerInteraction triggers)
{
    auto& w = Get().impl();
    return w.OverlapSphere(center, radius, mask, w.ResolveTriggers(triggers), results);
}

bool Physics::CheckSphere(const Vector3& center, float radius, LayerMask mask,
                          QueryTriggerInteraction triggers)
{
    // One slot is enough for a yes or no: with five colliders in the sphere one is written, the
    // count is 1, and 1 > 0 gives true.
    Collider* one[1];
    auto& w = Get().impl();
    return w.OverlapSphere(center, radius, mask, w.ResolveTriggers(triggers), one) > 0;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore)
{
    Get().impl().SetLayersMeet(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b)
{
    // LayersMeet masks its arguments with 31, so without this check layer 32 would quietly be
    // answered as layer 0.
    FP_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32, "layers are 0..31");
    return !Get().impl().LayersMeet(a, b);
}

bool Physics::LoadIgnoredLayerPairs(std::span<const LayerPair> pairs)
{
    auto& w = Get().impl();
    // Starts from a full matrix, so pairs ignored earlier, by a previous load or by
    // IgnoreLayerCollision, don't linger.
    w.ResetMatrix();
    bool ok = true;
    for (const LayerPair& p : pairs) {
        int a = Layers::NameToLayer(p.a);
        int b = Layers::NameToLayer(p.b);
        // Each name is tested by itself before the pair is skipped, so a pair with two unknown
        // names logs both.
        if (a < 0)
            Log::Warning("collision matrix: no layer named '{}'", p.a);
        if (b < 0)
            Log::Warning("collision matrix: no layer named '{}'", p.b);
        if (a < 0 || b < 0) {
            ok = false;
            continue;
        }
        w.SetLayersMeet(a, b, false);
    }
    return ok;
}

Vector3 Physics::gravity()
{
    return Get().impl().Gravity();
}
void Physics::SetGravity(const Vector3& value)
{
    Get().impl().SetGravity(value);
}
bool Physics::queriesHitTriggers()
{
    return Get().impl().config().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool value)
{
    // Writes into the world's own config, which ResolveTriggers reads on each query: the next
    // UseGlobal query follows the new value, while Collide and Ignore are unaffected.
    Get().impl().config().queriesHitTriggers = value;
}
void Physics::SyncTransforms()
{
    Get().impl().SyncTransforms();
}

} // namespace platform
