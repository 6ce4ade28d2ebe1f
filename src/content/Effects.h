#pragma once
// The two effect components of the game's models: a burst of particles that plays each time its object
// is activated (muzzle flashes, impacts, splashes, the boss explosion), and a ribbon trail that follows a
// moving object (bullets). Both work on child objects and meshes made when the model is built; neither
// allocates once it has been built.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <vector>

namespace platform {
class MeshRenderer;
class Transform;
} // namespace platform

namespace game {

/// Plays its particles from the start every time its object becomes active: each flies from its start
/// position with its velocity under gravity and drag, pops in from scale 0 with a small overshoot, then
/// grows or shrinks toward its end scale and fades out. Particles hide once the lifetime is over.
class BurstEffect final : public platform::Component {
public:
    struct Particle {
        platform::Transform* transform = nullptr;   ///< a child of the effect's object
        platform::MeshRenderer* renderer = nullptr; ///< on that child; its tint carries the fade
        platform::Vector3 start{0.0f};              ///< [Units: m] local start position
        platform::Vector3 velocity{0.0f};           ///< [Units: m/s] local
        platform::Vector3 spin{0.0f};               ///< [Units: degrees/s] local Euler rates
        float startScale = 1.0f;
        float endScale = 1.0f;
        float delay = 0.0f;    ///< [Units: s] the particle appears this late
        float fadeFrom = 0.4f; ///< [Limit: 0..1] fraction of its life at which it starts to fade
        platform::Vector4 color{1.0f};
    };

    float lifetime = 0.5f; ///< [Units: s] [Limit: > 0] how long each particle lives after its delay
    float gravity = 0.0f;  ///< [Units: m/s²] pulls particles down (local -y)
    float drag = 0.0f;     ///< [Units: 1/s] slows particles
    float popTime = 0.08f; ///< [Units: s] the grow-in from 0 with overshoot
    std::vector<Particle> particles;

    /// Restarts the burst from its first frame.
    void Play();
    /// [Units: s] time since the burst began.
    float Elapsed() const { return _elapsed; }
    /// True while any particle is still to show.
    bool IsPlaying() const;

private:
    void OnEnable() override { Play(); }
    void Update() override;
    void Apply();

    float _elapsed = 0.0f;
};

/// A flat ribbon lying along the path its object has taken over the last `time` seconds, narrowing and
/// fading to its tail. Cleared each time its object becomes active, so a pooled bullet draws no streak
/// from its previous life.
class TrailRibbon final : public platform::Component {
public:
    float width = 0.09f;           ///< [Units: m] at the head
    float time = 0.12f;            ///< [Units: s] [Limit: > 0] how long a point of the path is kept
    int maxPoints = 12;            ///< [Limit: 2..64] path points kept; fixed when the object wakes
    platform::Vector4 color{1.0f}; ///< at the head; the tail fades to transparent
    float minStep = 0.05f;         ///< [Units: m] the head moves this far before a new point is kept

    /// Forgets the path: the ribbon restarts at the object's position.
    void Clear();
    /// Path points held now (the head included).
    int PointCount() const { return _count; }
    /// The ribbon's mesh, brought up to date first (a headless run builds it only when asked).
    const std::shared_ptr<platform::Mesh>& mesh();

private:
    struct Point {
        platform::Vector3 position{0.0f};
        float time = 0.0f;
    };
    void Awake() override;
    void OnEnable() override { Clear(); }
    void LateUpdate() override;
    void Rebuild();
    void BuildMesh();

    std::shared_ptr<platform::Mesh> _mesh;
    bool _meshStale = false;    ///< points changed since the mesh was built (headless: nothing draws it)
    std::vector<Point> _points; ///< newest first; capacity maxPoints
    int _count = 0;
    float _clock = 0.0f;
};

} // namespace game
