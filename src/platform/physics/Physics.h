#pragma once
// Physics: a Bullet world stepped once per fixed step (Phase::FixedStep, after FixedUpdate), colliders and
// rigid bodies as components, ray and sphere casts, overlap tests, a layer collision matrix and a
// character controller. This folder owns Bullet; nothing outside it sees a Bullet type.
//
// Each fixed step: moved static and kinematic colliders follow their transforms, Swept bodies are moved
// and swept, Bullet steps, dynamic bodies move their objects, and then (never from inside Bullet) trigger
// exits, trigger enters and collision enters go to every enabled component on both objects — and on the
// rigid body's object when a body's child collider was involved. Queries write into caller-owned storage;
// nothing allocates per query or per step once pairs have formed.
//
//   platform::RaycastHit hit;
//   if (platform::Physics::SphereCast(origin, 0.2f, dir, hit, range, enemyCastMask,
//                                     platform::QueryTriggerInteraction::Ignore)) ...

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

class Collider;
namespace physicsdetail {
class WorldImpl;
}

/// How the physics world runs; every field documents its default.
struct PhysicsConfig {
    Vector3 gravity{0.0f, -9.81f, 0.0f}; ///< [Units: m/s²]
    bool queriesHitTriggers = true;      ///< what QueryTriggerInteraction::UseGlobal means
    int solverIterations = 10;           ///< [Limit: >= 1] Bullet's constraint solver passes per step
    int hookOrder = 0;                   ///< order of the step inside Phase::FixedStep
};

/// Two layer names whose colliders ignore each other, for Physics::LoadIgnoredLayerPairs.
struct LayerPair {
    std::string_view a;
    std::string_view b;
};

/// Counters for tests, benchmarks and the inspector.
struct PhysicsStats {
    int colliders = 0;     ///< registered colliders (enabled or not)
    int bodies = 0;        ///< registered rigid bodies
    int touchingPairs = 0; ///< collider pairs touching or overlapping after the last step
    int64_t steps = 0;     ///< fixed steps taken
    int64_t triggerEnters = 0, triggerExits = 0, collisionEnters = 0; ///< events delivered since start

    /// Blocks Bullet has taken from the system in this process (every engine's world together; freed
    /// blocks are kept on free lists and reused first); its growth over a stretch of steps is what those
    /// steps allocated.
    static uint64_t BulletAllocations();
};

/// The physics engine service and its static front door (bound to the running engine).
class Physics final : public EngineService {
public:
    Physics(Engine& engine, const PhysicsConfig& config);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    /// Adds the service to `engine` with `config` and hooks its fixed step; one per engine.
    static Physics& Install(Engine& engine, const PhysicsConfig& config = {});
    /// The running engine's service; asserts that it is installed.
    static Physics& Get();
    /// The running engine's service, or null.
    static Physics* Current();

    // ---- queries (all: mask selects layers; triggers as `triggers` says) -------------------------
    /// The nearest collider the ray from `origin` along `direction` strikes within `maxDistance` m.
    /// Colliders containing the origin are not reported. A zero direction hits nothing.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kMaxQueryDistance, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = kMaxQueryDistance, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Sweeps a sphere of `radius` m from `origin` along `direction` for `maxDistance` m; the nearest
    /// collider it strikes. Colliders the sphere already overlaps at the origin are not reported; the hit's
    /// distance is how far the sphere's centre travelled.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kMaxQueryDistance, LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider the ray strikes (nearest first, one hit each), written into `results`; returns how
    /// many. When more are struck than fit, the nearest ones are kept.
    static int RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                          float maxDistance = kMaxQueryDistance, LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// As RaycastAll, for a swept sphere (overlaps at the origin skipped, as SphereCast).
    static int SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                             std::span<RaycastHit> results, float maxDistance = kMaxQueryDistance,
                             LayerMask mask = kDefaultRaycastLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The colliders touching or inside the sphere, written into `results` (each once, in no particular
    /// order); returns how many were written (at most results.size()).
    static int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                             LayerMask mask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Whether any collider touches or lies inside the sphere.
    static bool CheckSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // ---- settings ---------------------------------------------------------------------------------
    /// Makes colliders on layers a and b ignore each other (contacts and triggers) or meet again. Pairs
    /// already touching end at the next step (triggers get their exit).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    /// Resets the matrix to "everything meets everything", then ignores each named pair. False (and a
    /// warning per name) when a name is not a layer; the known pairs are still applied.
    static bool LoadIgnoredLayerPairs(std::span<const LayerPair> pairs);
    /// [Units: m/s²] the world's gravity; default (0, -9.81, 0).
    static Vector3 gravity();
    static void SetGravity(const Vector3& value); ///< [Units: m/s²] wakes every body
    /// What QueryTriggerInteraction::UseGlobal means; default true (triggers are reported).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    /// Moves the world's copy of every static and kinematic collider to its transform now, instead of at
    /// the next fixed step (queries otherwise see transforms as of the last step).
    static void SyncTransforms();

    // ---- the step ---------------------------------------------------------------------------------
    /// One fixed step of `dt` seconds, then the step's callbacks; the FixedStep hook calls it with the
    /// engine's fixedDeltaTime.
    void Step(float dt);
    PhysicsStats stats() const;

    /// The world behind the service; for this folder's components.
    physicsdetail::WorldImpl& impl() { return *_impl; }

private:
    Engine& _engine;
    std::unique_ptr<physicsdetail::WorldImpl> _impl;
    int _stepHook = 0;
    int _interpolationHook = 0;
};

} // namespace platform
