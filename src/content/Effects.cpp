/*
 * Animates particle bursts and draws ribbon trails. A burst keeps only its elapsed time and works
 * out each particle's position, turn, scale and tint afresh from it, so no error builds up between
 * frames and a restart is just a reset to zero. A ribbon keeps a short list of timed world
 * positions, newest first, and rewrites one mesh of fixed size from them. Its buffers are made on
 * waking, and clearing or updating does nothing before that.
 */
#include "content/Effects.h"

#include "content/ModelKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace game {

using namespace platform;

namespace {

// Penner's OutBack with the usual overshoot: 0 -> 1 passing ~1.1 on the way.
float OutBack(float t)
{
    // c3 = c1 + 1 makes the curve start at exactly 0. Its peak of about 1.1 comes at t = 0.58,
    // after which it settles to 1.
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1.0f;
    float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

} // namespace

void BurstEffect::Play()
{
    _elapsed = 0.0f;
    Apply();
}

bool BurstEffect::IsPlaying() const
{
    for (const Particle& p : particles)
        if (_elapsed < p.delay + lifetime)
            return true;
    return false;
}

// The check comes before the clock moves, so the frame that crosses the end still reaches Apply,
// which hides the particles. With a lifetime of 0.9 s, a step from 0.89 to 0.91 does this, and
// later frames return early.
void BurstEffect::Update()
{
    if (!IsPlaying())
        return;
    _elapsed += Time::deltaTime();
    Apply();
}

void BurstEffect::Apply()
{
    for (Particle& p : particles) {
        if (!p.transform)
            continue;
        float t = _elapsed - p.delay;
        bool visible = t >= 0.0f && t < lifetime;
        if (p.renderer)
            p.renderer->SetEnabled(visible);
        if (!visible) {
            // Zero scale also hides a particle that has no renderer; the test skips the write once
            // it is already zero.
            if (p.transform->localScale() != Vector3(0.0f))
                p.transform->SetLocalScale(Vector3(0.0f));
            continue;
        }
        // Drag as an exponential slow-down, integrated in closed form so the frame rate does not matter.
        float travel = drag > 0.0f ? (1.0f - platform::pmath::Exp(-drag * t)) / drag : t;
        // Drag acts on the launch velocity but not on the fall. With drag 1.5, 0.9 s of flight
        // counts as about 0.49 s of travel.
        Vector3 pos = p.start + p.velocity * travel + Vector3(0.0f, -0.5f * gravity * t * t, 0.0f);
        p.transform->SetLocalPosition(pos);
        if (p.spin != Vector3(0.0f))
            p.transform->SetLocalRotation(Euler(p.spin * t));
        float u = t / lifetime;
        float pop = popTime > 0.0f ? OutBack(std::min(t / popTime, 1.0f)) : 1.0f;
        float scale = (p.startScale + (p.endScale - p.startScale) * u) * pop;
        p.transform->SetLocalScale(Vector3(std::max(scale, 0.0f)));
        if (p.renderer) {
            float fade =
                u <= p.fadeFrom ? 1.0f : 1.0f - (u - p.fadeFrom) / std::max(1.0f - p.fadeFrom, 1e-3f);
            // Starts from the particle's own color each frame, so the fade does not compound. With
            // fadeFrom 0.7, a particle at 0.85 of its life has half its alpha.
            Vector4 c = p.color;
            c.w *= Clamp01(fade);
            p.renderer->color = c;
        }
    }
}

void TrailRibbon::Awake()
{
    // Clamped before anything is sized from it. Each point has two vertices and each gap twelve
    // indices, so 12 points give 24 vertices and 132 indices. Later loops index by maxPoints, so
    // it must not change after this.
    maxPoints = std::clamp(maxPoints, 2, 64);
    _points.assign(static_cast<size_t>(maxPoints), Point{});
    _mesh = std::make_shared<Mesh>();
    size_t verts = static_cast<size_t>(maxPoints) * 2;
    _mesh->positions.assign(verts, Vector3(0.0f));
    _mesh->normals.assign(verts, Vec3Up());
    _mesh->colors.assign(verts, Vector4(0.0f));
    _mesh->indices.clear();
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(maxPoints); ++i) {
        uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        // Both windings: the ribbon is seen from above and, when it tilts, from below.
        for (uint32_t idx : {a, c, b, b, c, d, a, b, c, b, d, c})
            _mesh->indices.push_back(idx);
    }
    _mesh->RecalculateBounds();
    auto* r = gameObject().GetComponent<MeshRenderer>();
    if (!r)
        r = gameObject().AddComponent<MeshRenderer>();
    r->mesh = _mesh;
    r->material = kit::AdditiveMaterial();
}

void TrailRibbon::Clear()
{
    if (_points.empty())
        return;
    _clock = 0.0f;
    _points[0] = Point{transform().position(), 0.0f};
    _count = 1;
    Rebuild();
}

void TrailRibbon::LateUpdate()
{
    if (_points.empty())
        return;
    _clock += Time::deltaTime();
    Vector3 head = transform().position();
    if (_count == 0 || glm::length(head - _points[0].position) >= minStep) {
        // Newest first: shift the older points back one place, dropping the oldest when full.
        int keep = std::min(_count, maxPoints - 1);
        // Runs from the back so that no point is overwritten before it has been copied.
        for (int i = keep; i > 0; --i)
            _points[static_cast<size_t>(i)] = _points[static_cast<size_t>(i - 1)];
        _count = keep + 1;
    }
    _points[0] = Point{head, _clock};
    // Drops expired points from the old end but always leaves the head, so a ribbon at rest
    // shrinks away.
    while (_count > 1 && _clock - _points[static_cast<size_t>(_count - 1)].time > time)
        --_count;
    Rebuild();
}

const std::shared_ptr<Mesh>& TrailRibbon::mesh()
{
    if (_meshStale)
        BuildMesh();
    return _mesh;
}

void TrailRibbon::Rebuild()
{
    // A headless run draws nothing: the points are still kept, the mesh is built only when asked for.
    if (App::IsHeadless()) {
        _meshStale = true;
        return;
    }
    BuildMesh();
}

void TrailRibbon::BuildMesh()
{
    _meshStale = false;
    Mesh& m = *_mesh;
    const Transform& self = transform();
    Vector3 headLocal = _count > 0 ? self.InverseTransformPoint(_points[0].position) : Vector3(0.0f);
    for (int i = 0; i < maxPoints; ++i) {
        size_t v = static_cast<size_t>(i) * 2;
        if (i >= _count || _count < 2) {
            // Unused points collapse onto the head: zero-area triangles draw nothing.
            m.positions[v] = m.positions[v + 1] = headLocal;
            m.colors[v] = m.colors[v + 1] = Vector4(0.0f);
            continue;
        }
        const Point& p = _points[static_cast<size_t>(i)];
        const Point& q = _points[static_cast<size_t>(i == 0 ? 1 : i - 1)];
        // Both cases point toward the newer neighbour, which keeps the left and right edges from
        // swapping along the strip.
        Vector3 dir = i == 0 ? p.position - q.position : q.position - p.position;
        Vector3 side = glm::cross(Vec3Up(), dir);
        float len = glm::length(side);
        // Straight vertical or zero movement has no sideways direction, so a fixed one stands in
        // and avoids dividing by zero.
        side = len > 1e-6f ? side / len : Vec3Right();
        float age = Clamp01((_clock - p.time) / time);
        float along = static_cast<float>(i) / static_cast<float>(std::max(_count - 1, 1));
        // Falls with both age and place in the line, reaching 0 at the last point. The third of
        // five points at half its age gets 0.5 * 0.5 = 0.25, which scales its alpha by 0.25 and
        // its width by about 0.51.
        float k = (1.0f - age) * (1.0f - along);
        Vector3 half = side * (width * 0.5f * (0.35f + 0.65f * k));
        m.positions[v] = self.InverseTransformPoint(p.position - half);
        m.positions[v + 1] = self.InverseTransformPoint(p.position + half);
        Vector4 c = color;
        c.w *= k;
        m.colors[v] = m.colors[v + 1] = c;
    }
    m.RecalculateBounds();
    m.MarkChanged();
}

} // namespace game
