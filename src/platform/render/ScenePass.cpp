/*
 * Draws the 3D view: opaque static geometry merged into world-space batches, the other meshes
 * instanced from per-mesh buffers, then the sky, blob shadows and blended meshes. One program, one
 * vertex array and one instance layout serve all of it. Draw first rebuilds the batches if a
 * static renderer has changed, then culls and sorts the dynamic renderers, writes their instances
 * and the shadows' into one shared array, and issues the draws. ApplyState skips GL calls by means
 * of a cached state that Draw resets. Initialize must come before WarmUp and Draw; EndFrame drops
 * mesh buffers long out of use.
 */
#include "platform/render/ScenePass.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/PortableMath.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

// Lighting and fog are worked out per vertex so that the fragment shader is one mix: on the phone's GPU
// and on the software renderer alike, fill rate is what a portrait screen full of geometry costs. Fog takes
// the unclamped factor to the fragment so large triangles still fade at the right place.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec3 a_normal0;
layout(location = 7) in vec3 a_normal1;
layout(location = 8) in vec3 a_normal2;
layout(location = 9) in vec4 a_tint;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform float u_lit;
uniform vec2 u_fogParams;
out vec4 v_color;
out float v_fog;
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(a_model0, p), dot(a_model1, p), dot(a_model2, p));
    vec3 n = normalize(vec3(dot(a_normal0, a_normal), dot(a_normal1, a_normal), dot(a_normal2, a_normal)));
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    vec3 light = ambient + u_lightColor * max(dot(n, u_lightDir), 0.0);
    vec4 c = a_color * a_tint;
    v_color = vec4(c.rgb * mix(vec3(1.0), light, u_lit), c.a);
    v_fog = (distance(world, u_cameraPos) - u_fogParams.x) * u_fogParams.y;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Blended output is premultiplied: u_blend = (take alpha, write alpha), so that alpha blending, additive
// light and blob shadows share one blend state (ONE, ONE_MINUS_SRC_ALPHA) and one compiled variant.
const char* kLitFragment = R"(#version 300 es
precision mediump float;
uniform vec4 u_fogColor;
uniform vec2 u_blend;
in vec4 v_color;
in float v_fog;
out vec4 o_color;
void main() {
    float f = clamp(v_fog, 0.0, 1.0) * u_fogColor.a;
    float a = mix(1.0, v_color.a, u_blend.x);
    o_color = vec4(mix(v_color.rgb, u_fogColor.rgb, f) * a, a * u_blend.y);
}
)";

// The layout that PackVertex fills and BindMeshAttribs describes to GL, for batches and single
// meshes alike: 12 bytes of position, 12 of normal and 4 of colour, 28 with no padding.
struct Vertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
};
static_assert(sizeof(Vertex) == 28);

// Has to agree with PushInstance and InstancePointers: 12 + 9 + 4 = 25 floats, or 100 bytes per
// instance.
constexpr int kInstanceFloats = 25;         // 3 rows of the model matrix, 3 of the normal matrix, the tint
// Counted in indices, so 512 triangles; DrawStatic holds each stretch of consecutive culled
// entries against it.
constexpr uint32_t kMergeGapIndices = 1536; // drawing a few culled triangles beats another draw call
// [Units: m] above the ground: clear of it in a 24-bit depth buffer out to the far plane of a play camera,
// without a polygon offset (which would cost the software renderer another set-up variant).
constexpr float kShadowLift = 0.03f;
constexpr uint64_t kMeshKeepFrames = 300;

// The values are the layout(location) numbers in kLitVertex. Per-instance inputs have to stay at
// kModel0 and above, since Initialize gives a divisor of one to everything from there on.
enum Attrib : unsigned {
    kPosition = 0,
    kNormal,
    kColor,
    kModel0,
    kModel1,
    kModel2,
    kNormal0,
    kNormal1,
    kNormal2,
    kTint,
    kAttribCount
};

// Clamps, then rounds to the nearest step: 0.5 becomes 127.5 + 0.5 and is stored as 128. Without
// the clamp a value above 1 would not fit the byte.
uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

void PackVertex(Vertex& out, const Vector3& p, const Vector3& n, const Vector4& c)
{
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.normal[0] = n.x;
    out.normal[1] = n.y;
    out.normal[2] = n.z;
    out.color[0] = ToByte(c.x);
    out.color[1] = ToByte(c.y);
    out.color[2] = ToByte(c.z);
    out.color[3] = ToByte(c.w);
}

// Needs _vao bound. glVertexAttribPointer records the buffer bound at the moment of the call, so
// the bind comes first. The colour is normalised: byte 255 reaches the shader as 1.0.
void BindMeshAttribs(unsigned int vbo)
{
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// Blended materials stay out because a batch is drawn before the sky and in a fixed order, which
// transparent surfaces sorted by distance could not follow. A renderer without a material counts
// as opaque.
bool WantsStatic(const MeshRenderer& r)
{
    return r.isStatic && r.mesh && !r.mesh->indices.empty() &&
           (!r.material || r.material->blend == BlendMode::Opaque);
}

// For non-negative floats the bit patterns rise with the value, which lets Draw sort distances as
// integers.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A disc of radius 1 facing up: opaque black in the middle, fading to clear at the rim, close to a
// smoothstep falloff with only two rings.
Mesh MakeDisc()
{
    // Twelve segments give 1 + 2 * 12 = 25 vertices and 12 * 3 = 36 triangles.
    constexpr int kSegments = 12;
    const float radii[2] = {0.55f, 1.0f};
    const float alphas[2] = {0.77f, 0.0f};
    Mesh m;
    m.positions.push_back(Vector3(0.0f));
    m.colors.push_back({0, 0, 0, 1});
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < kSegments; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / kSegments;
            m.positions.push_back(Vector3(pmath::Cos(a), 0.0f, pmath::Sin(a)) * radii[ring]);
            m.colors.push_back({0, 0, 0, alphas[ring]});
        }
    m.normals.assign(m.positions.size(), Vec3Up());
    // Settles the winding by test instead of by the order of the arguments: when the cross product
    // points down, b and c change places, so each triangle ends up clockwise seen from above.
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        Vector3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (face.y < 0.0f)
            std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    };
    // Vertex 0 is the centre, so the rings start at 1. The modulo closes the circle: at(1, 12) is
    // 1 + 12 + 0 = 13, the same vertex as at(1, 0).
    auto at = [](int ring, int i) { return static_cast<uint32_t>(1 + ring * kSegments + (i % kSegments)); };
    for (int i = 0; i < kSegments; ++i) {
        tri(0, at(0, i), at(0, i + 1));
        tri(at(0, i), at(1, i), at(1, i + 1));
        tri(at(0, i), at(1, i + 1), at(0, i + 1));
    }
    m.RecalculateBounds();
    return m;
}

} // namespace

// On false the Renderer calls Shutdown, which frees what was made up to that point.
bool ScenePass::Initialize()
{
    _program = gl::CreateProgram("lit", kLitVertex, kLitFragment);
    if (!_program)
        return false;
    _u.viewProj = gl::UniformLocation(_program, "u_viewProj");
    _u.cameraPos = gl::UniformLocation(_program, "u_cameraPos");
    _u.lightDir = gl::UniformLocation(_program, "u_lightDir");
    _u.lightColor = gl::UniformLocation(_program, "u_lightColor");
    _u.ambientSky = gl::UniformLocation(_program, "u_ambientSky");
    _u.ambientGround = gl::UniformLocation(_program, "u_ambientGround");
    _u.lit = gl::UniformLocation(_program, "u_lit");
    _u.fogParams = gl::UniformLocation(_program, "u_fogParams");
    _u.fogColor = gl::UniformLocation(_program, "u_fogColor");
    _u.blend = gl::UniformLocation(_program, "u_blend");
    glGenVertexArrays(1, &_vao);
    // The static batches are in world space already: they draw with one identity instance.
    glGenBuffers(1, &_identityBuffer);
    // Borrows the frame's instance array as scratch space, so that the identity goes through the
    // same packing as real instances. Draw clears the array before filling it.
    _instanceData.clear();
    PushInstance(Matrix4(1.0f), Vector4(1.0f));
    glBindBuffer(GL_ARRAY_BUFFER, _identityBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceData.size() * sizeof(float)),
                 _instanceData.data(), GL_STATIC_DRAW);
    // Every draw feeds all ten inputs from arrays, the per-instance ones with a divisor of one: one vertex
    // layout for static batches, instanced renderers and shadows alike.
    glBindVertexArray(_vao);
    for (unsigned a = 0; a < kAttribCount; ++a) {
        glEnableVertexAttribArray(a);
        // Divisor 0 advances an input per vertex, 1 per instance. The vertex array stores both
        // this and the enabling, so once is enough.
        glVertexAttribDivisor(a, a >= kModel0 ? 1 : 0);
    }
    glBindVertexArray(0);
    _items.reserve(1024);
    _instanceData.reserve(2048 * kInstanceFloats);
    _disc = MakeDisc();
    _warmUpMesh.positions.assign(4, Vector3(0.0f));
    _warmUpMesh.normals.assign(4, Vec3Up());
    _warmUpMesh.indices = {0, 1, 2, 0, 2, 3};
    return gl::CheckErrors("scene pass set-up");
}

// Needs the GL context current. The mesh map and the buffer pool are emptied along with the GL
// objects, so that a later Initialize does not pick up deleted names.
void ScenePass::Shutdown()
{
    DestroyStaticBatches();
    for (auto& [id, m] : _meshes) {
        gl::DeleteBuffer(m.vbo);
        gl::DeleteBuffer(m.ibo);
    }
    _meshes.clear();
    gl::DeleteBuffer(_identityBuffer);
    for (unsigned int& b : _instanceBuffers)
        gl::DeleteBuffer(b);
    _instanceBuffers.clear();
    gl::DeleteVertexArray(_vao);
    gl::DeleteProgram(_program);
}

void ScenePass::WarmUp()
{
    glBindVertexArray(_vao);
    glUseProgram(_program);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The vertex stage of the software renderer has variants too, found by trying: after an instanced draw
    // from a buffer of several instances, a one-instance draw from part of an index buffer needs a variant
    // of its own (the static batches' runs draw like that). Zero-area quads drawn in that order cover them.
    GpuMesh* g = Upload(_warmUpMesh);
    // Two instances, because UseInstances(0, 2) below copies 2 * 25 floats from the front of this
    // array.
    _instanceData.clear();
    PushInstance(Matrix4(1.0f), Vector4(1.0f));
    PushInstance(Matrix4(1.0f), Vector4(1.0f));
    _nextInstanceBuffer = 0;
    _stateApplied = false;
    // Additive needs no turn of its own: ApplyState gives it the same GL blend function as
    // Transparent and differs only in uniform values.
    for (BlendMode blend : {BlendMode::Opaque, BlendMode::Transparent}) {
        StateKey k;
        k.blend = static_cast<uint8_t>(blend);
        ApplyState(k);
        BindMeshAttribs(g->vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
        BindIdentityInstance();
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, 1);
        UseInstances(0, 2);
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, 2);
        BindIdentityInstance();
        // The quad's second triangle alone: three indices starting at byte 3 * 4 = 12.
        glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(3 * sizeof(uint32_t)), 1);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // The lines above changed depth writes and blending without ApplyState, so its cached state no
    // longer describes GL.
    _stateApplied = false;
}

// Collects what ApplyState acts on and leaves out the colour, which travels per vertex or per
// instance; materials that differ only in colour can therefore share a draw. Null gives StateKey's
// defaults.
ScenePass::StateKey ScenePass::StateOf(const Material* m)
{
    StateKey k;
    if (m) {
        k.blend = static_cast<uint8_t>(m->blend);
        k.lit = m->lit;
        k.doubleSided = m->doubleSided;
        k.fog = m->fog;
    }
    return k;
}

// Records what a batch bakes in, for StaticSetChanged to compare. The material's colour and state
// are stored beside its pointer because a material edited in place keeps the same pointer; the
// mesh's version does the same job beside its id.
ScenePass::StaticSnapshot ScenePass::SnapshotOf(const MeshRenderer& r)
{
    StaticSnapshot s;
    s.transformVersion = r.transform().version();
    s.meshId = r.mesh ? r.mesh->id() : 0;
    s.meshVersion = r.mesh ? r.mesh->version() : 0;
    s.material = r.material.get();
    s.materialColor = r.material ? r.material->color : Vector4(1.0f);
    s.tint = r.color;
    s.state = StateOf(r.material.get());
    return s;
}

// Checks each renderer against what the batches were built from and stops at the first difference.
// The dirty flag covers renderers that have left, which this walk over the current list could not
// notice.
bool ScenePass::StaticSetChanged(RenderWorld& world) const
{
    if (world.staticBatchesDirty)
        return true;
    for (const MeshRenderer* r : world.renderers()) {
        bool want = WantsStatic(*r);
        int slot = r->batchSlot;
        if (!want) {
            // Still merged though it no longer qualifies, for example after its material became
            // transparent.
            if (slot >= 0)
                return true;
            continue;
        }
        // Wants to be merged but has no valid slot, as after a static renderer is enabled.
        if (slot < 0 || slot >= static_cast<int>(_entries.size()))
            return true;
        const StaticEntry& e = _entries[static_cast<size_t>(slot)];
        // The entry has to point back at this renderer as well; after that, one differing value,
        // such as the version of a moved transform, is enough for a rebuild.
        if (e.renderer != r || !(e.snapshot == SnapshotOf(*r)))
            return true;
    }
    return false;
}

void ScenePass::DestroyStaticBatches()
{
    for (StaticBatch& b : _batches) {
        gl::DeleteBuffer(b.vbo);
        gl::DeleteBuffer(b.ibo);
    }
    _batches.clear();
    _entries.clear();
}

// Builds all batches from scratch and patches none, so a single moved static renderer costs the
// packing and upload of the whole set. Things that move often belong in the dynamic path.
void ScenePass::RebuildStaticBatches(RenderWorld& world)
{
    DestroyStaticBatches();
    world.staticBatchesDirty = false;
    ++_staticRebuilds;
    for (MeshRenderer* r : world.renderers()) {
        // Reset before the test, so that a renderer which no longer qualifies goes to the dynamic
        // path, which skips those with a slot.
        r->batchSlot = -1;
        if (!WantsStatic(*r))
            continue;
        StaticEntry e;
        e.renderer = r;
        e.bounds = r->worldBounds();
        e.snapshot = SnapshotOf(*r);
        _entries.push_back(e);
    }
    // Same state together (one batch each), then front to back along the track and across it, so that
    // what one camera sees tends to be one run of indices.
    std::sort(_entries.begin(), _entries.end(), [](const StaticEntry& a, const StaticEntry& b) {
        uint32_t sa = a.snapshot.state.Bits(), sb = b.snapshot.state.Bits();
        if (sa != sb)
            return sa < sb;
        if (a.bounds.center.z != b.bounds.center.z)
            return a.bounds.center.z < b.bounds.center.z;
        if (a.bounds.center.x != b.bounds.center.x)
            return a.bounds.center.x < b.bounds.center.x;
        // The sequence settles ties because removals reshuffle the world's renderer list and
        // std::sort does not keep the order of equal elements.
        return a.renderer->sequence < b.renderer->sequence;
    });

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // The element buffer binding belongs to the bound vertex array, so _vao is bound before the
    // index buffers below.
    glBindVertexArray(_vao);
    // Each pass of the outer loop makes one batch, and the inner loop moves i on: entries with
    // states A, A, B give a batch of two and a batch of one.
    size_t i = 0;
    while (i < _entries.size()) {
        StaticBatch batch;
        batch.state = _entries[i].snapshot.state;
        batch.firstEntry = static_cast<int>(i);
        vertices.clear();
        indices.clear();
        for (; i < _entries.size() && _entries[i].snapshot.state == batch.state; ++i) {
            StaticEntry& e = _entries[i];
            e.renderer->batchSlot = static_cast<int>(i);
            const Mesh& mesh = *e.renderer->mesh;
            const Matrix4& m = e.renderer->transform().localToWorldMatrix();
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scale: a scale of 2 along x multiplies the normal's x by 0.5, and Normalized then
            // restores the length.
            glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
            // A negative determinant means the transform mirrors, which turns clockwise triangles
            // counter-clockwise. Swapping two corners while baking undoes that, so mirrored and
            // plain renderers can share a batch under one front-face setting.
            bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
            Vector4 color = e.snapshot.materialColor * e.snapshot.tint;
            // Mesh indices count from the mesh's own first vertex, so they are shifted by what the
            // batch already holds: index 2 of a mesh that follows 24 vertices becomes 26.
            auto base = static_cast<uint32_t>(vertices.size());
            for (size_t v = 0; v < mesh.positions.size(); ++v) {
                Vertex out;
                // The normal and colour arrays may be shorter than the positions; the vertices
                // left over get a normal pointing up and the plain product of material colour and
                // tint.
                Vector3 n = v < mesh.normals.size() ? Normalized(nm * mesh.normals[v]) : Vec3Up();
                Vector4 c = v < mesh.colors.size() ? mesh.colors[v] * color : color;
                PackVertex(out, Vector3(m * Vector4(mesh.positions[v], 1.0f)), n, c);
                vertices.push_back(out);
            }
            e.firstIndex = static_cast<uint32_t>(indices.size());
            e.indexCount = static_cast<uint32_t>(mesh.indices.size());
            for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
                uint32_t a = base + mesh.indices[k], b = base + mesh.indices[k + 1],
                         c = base + mesh.indices[k + 2];
                if (mirrored)
                    std::swap(b, c);
                indices.insert(indices.end(), {a, b, c});
            }
        }
        batch.entryCount = static_cast<int>(i) - batch.firstEntry;
        glGenBuffers(1, &batch.vbo);
        glGenBuffers(1, &batch.ibo);
        glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        _batches.push_back(batch);
    }
    _entryVisible.assign(_entries.size(), 0);
    Log::Debug("render: static batches rebuilt: {} renderers in {} batches", _entries.size(),
               _batches.size());
}

// Hands out the mesh's GPU buffers and refills them only when they are new or the mesh's version
// has changed. The early return binds nothing, so callers bind the vertex and index buffers
// themselves before drawing.
ScenePass::GpuMesh* ScenePass::Upload(const Mesh& mesh)
{
    GpuMesh& g = _meshes[mesh.id()];
    // Set ahead of the early return so that a cached mesh counts as used too; EndFrame goes by
    // this number.
    g.lastUsed = _frame;
    if (g.vbo && g.version == mesh.version())
        return &g;
    if (!g.vbo) {
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    _staging.resize(mesh.positions.size() * sizeof(Vertex));
    auto* out = reinterpret_cast<Vertex*>(_staging.data());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        Vector3 n = v < mesh.normals.size() ? mesh.normals[v] : Vec3Up();
        Vector4 c = v < mesh.colors.size() ? mesh.colors[v] : Vector4(1.0f);
        PackVertex(out[v], mesh.positions[v], n, c);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_staging.size()), _staging.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    g.version = mesh.version();
    g.indexCount = static_cast<int>(mesh.indices.size());
    return &g;
}

void ScenePass::ApplyState(const StateKey& state)
{
    // Needs _program in use, since it sets uniforms. The fog switch and fog colour are not part of
    // the key, so whoever changes them has to clear _stateApplied.
    if (_stateApplied && state == _appliedState)
        return;
    auto blend = static_cast<BlendMode>(state.blend);
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    } else {
        glEnable(GL_BLEND);
        // Blended surfaces are tested against depth but do not write it, so that they cannot hide
        // one another.
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // For a colour of 0.8 at alpha 0.5 over a background of 0.6 the shader puts out 0.4.
    // Transparent also writes alpha 0.5, giving 0.4 + 0.6 * 0.5 = 0.7. Additive writes alpha 0,
    // which leaves the background whole: 0.4 + 0.6 = 1.0. Opaque takes the alpha as 1.
    glUniform2f(_u.blend, blend == BlendMode::Opaque ? 0.0f : 1.0f,
                blend == BlendMode::Additive ? 0.0f : 1.0f);
    if (state.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glUniform1f(_u.lit, state.lit ? 1.0f : 0.0f);
    // Additive light fades to nothing in the fog rather than to the fog's colour.
    float amount = (_fogOn && state.fog) ? 1.0f : 0.0f;
    Vector3 rgb = blend == BlendMode::Additive ? Vector3(0.0f) : Vector3(_fogColor);
    glUniform4f(_u.fogColor, rgb.x, rgb.y, rgb.z, amount);
    _appliedState = state;
    _stateApplied = true;
}

void ScenePass::PushInstance(const Matrix4& m, const Vector4& tint)
{
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    size_t at = _instanceData.size();
    _instanceData.resize(at + kInstanceFloats);
    float* d = &_instanceData[at];
    for (int row = 0; row < 3; ++row) {
        // glm indexes [column][row] while the shader takes dot products with rows, so this
        // transposes: the translation m[3] lands in d[3], d[7] and d[11]. The fourth row is left
        // out, since for an affine transform it is 0, 0, 0, 1.
        d[row * 4 + 0] = m[0][row];
        d[row * 4 + 1] = m[1][row];
        d[row * 4 + 2] = m[2][row];
        d[row * 4 + 3] = m[3][row];
        d[12 + row * 3 + 0] = nm[0][row];
        d[12 + row * 3 + 1] = nm[1][row];
        d[12 + row * 3 + 2] = nm[2][row];
    }
    d[21] = tint.x;
    d[22] = tint.y;
    d[23] = tint.z;
    d[24] = tint.w;
}

// Both arguments count instances, not floats, and the range must already have been pushed to
// _instanceData.
void ScenePass::UseInstances(size_t first, size_t count)
{
    // Each draw gets its instances in a buffer of its own, starting at offset 0: the software renderer
    // compiles a new vertex fetch variant for some attribute offsets, and a frame must not pay for that.
    if (_nextInstanceBuffer == _instanceBuffers.size()) {
        // The index into the pool returns to 0 each frame, so the pool grows to the largest number
        // of instanced draws a frame has needed and is reused from then on.
        unsigned int b = 0;
        glGenBuffers(1, &b);
        _instanceBuffers.push_back(b);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffers[_nextInstanceBuffer++]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * kInstanceFloats * sizeof(float)),
                 &_instanceData[first * kInstanceFloats], GL_STREAM_DRAW);
    InstancePointers();
}

void ScenePass::BindIdentityInstance()
{
    glBindBuffer(GL_ARRAY_BUFFER, _identityBuffer);
    InstancePointers();
}

// Reads from the buffer bound to GL_ARRAY_BUFFER, so both callers bind theirs first. The offsets
// are the positions PushInstance writes to: the normal rows from float 12, the tint from float 21.
void ScenePass::InstancePointers()
{
    auto offset = [](int floatIndex) { return reinterpret_cast<void*>(floatIndex * sizeof(float)); };
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    glVertexAttribPointer(kModel0, 4, GL_FLOAT, GL_FALSE, stride, offset(0));
    glVertexAttribPointer(kModel1, 4, GL_FLOAT, GL_FALSE, stride, offset(4));
    glVertexAttribPointer(kModel2, 4, GL_FLOAT, GL_FALSE, stride, offset(8));
    glVertexAttribPointer(kNormal0, 3, GL_FLOAT, GL_FALSE, stride, offset(12));
    glVertexAttribPointer(kNormal1, 3, GL_FLOAT, GL_FALSE, stride, offset(15));
    glVertexAttribPointer(kNormal2, 3, GL_FLOAT, GL_FALSE, stride, offset(18));
    glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride, offset(21));
}

void ScenePass::Draw(RenderWorld& world, const Camera& camera, RenderStats& stats)
{
    const RenderSettings& rs = world.settings;
    _viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
    _frustum = CullingFrustum::FromCamera(camera);
    _cameraPos = camera.transform().position();
    // An empty or reversed range turns fog off, which also avoids a division by zero below. With a
    // start of 30 and an end of 90 the scale is 1/60, so a point 60 m away gets (60 - 30) / 60 =
    // 0.5.
    _fogOn = rs.fog && rs.fogEnd > rs.fogStart;
    _fogColor = rs.fogColor;
    // The fog values just read may differ from the last frame's and StateKey does not hold them,
    // so the first ApplyState has to go through in full.
    _stateApplied = false;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW); // the engine's triangles wind clockwise seen from the front
    glCullFace(GL_BACK);
    glBindVertexArray(_vao);
    glUseProgram(_program);
    glUniformMatrix4fv(_u.viewProj, 1, GL_FALSE, glm::value_ptr(_viewProj));
    glUniform3f(_u.cameraPos, _cameraPos.x, _cameraPos.y, _cameraPos.z);
    Light* light = Light::main();
    // The shader wants the direction towards the light, hence the minus. Without a light the
    // colour is black, so the up vector has no effect and only the ambient light remains.
    Vector3 toLight = light ? -light->direction() : Vec3Up();
    Vector3 lightColor = light ? Vector3(light->color) * std::max(light->intensity, 0.0f) : Vector3(0.0f);
    glUniform3f(_u.lightDir, toLight.x, toLight.y, toLight.z);
    glUniform3f(_u.lightColor, lightColor.x, lightColor.y, lightColor.z);
    glUniform3f(_u.ambientSky, rs.ambientSkyColor.x, rs.ambientSkyColor.y, rs.ambientSkyColor.z);
    glUniform3f(_u.ambientGround, rs.ambientGroundColor.x, rs.ambientGroundColor.y, rs.ambientGroundColor.z);
    glUniform2f(_u.fogParams, rs.fogStart, _fogOn ? 1.0f / (rs.fogEnd - rs.fogStart) : 0.0f);

    // Comes before the loop below, which sorts out batched renderers by batchSlot, and before the
    // steps that read _entries: the rebuild drops entries whose renderer has left the world and
    // may be gone.
    if (StaticSetChanged(world))
        RebuildStaticBatches(world);

    // The dynamic renderers that pass culling, in draw order: opaque by state and mesh (so that equal
    // meshes sit together and draw instanced), transparent back to front, additive by mesh.
    _items.clear();
    for (MeshRenderer* r : world.renderers()) {
        if (r->batchSlot >= 0 || !r->mesh || r->mesh->indices.empty())
            continue;
        Bounds b = r->worldBounds();
        if (!_frustum.IsVisible(b, r->gameObject().layer()))
            continue;
        ++stats.visibleObjects;
        StateKey s = StateOf(r->material.get());
        DrawItem item;
        item.renderer = r;
        item.mirrored = glm::determinant(glm::mat3(r->transform().localToWorldMatrix())) < 0.0f;
        uint64_t blendOrder = s.blend;
        if (static_cast<BlendMode>(s.blend) == BlendMode::Transparent) {
            // Inverting the bits makes the farthest come first: a squared distance of 100 is
            // 0x42C80000 and becomes 0xBD37FFFF, while 4 is 0x40800000 and becomes 0xBF7FFFFF, so
            // the item at 10 m sorts ahead of the one at 2 m.
            uint32_t far = ~FloatBits(SqrMagnitude(b.center - _cameraPos));
            item.sortKey = (blendOrder << 60) | (static_cast<uint64_t>(far) << 8);
        } else {
            // The blend mode sits on top, then the state, the mirror flag in bit 32 and the mesh
            // id at the bottom, so that items DrawDynamic can join in one draw become neighbours.
            item.sortKey = (blendOrder << 60) | (static_cast<uint64_t>(s.Bits()) << 33) |
                           (item.mirrored ? 1ull << 32 : 0ull) | r->mesh->id();
        }
        _items.push_back(item);
    }
    std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
        // Equal keys are common, as copies of one opaque mesh share theirs; the sequence keeps
        // their order the same from frame to frame.
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.renderer->sequence < b.renderer->sequence;
    });

    // The instances of this frame: the items in draw order, then the shadows.
    _instanceData.clear();
    _nextInstanceBuffer = 0;
    // Instance k belongs to item k, which lets DrawDynamic pass item indices straight to
    // UseInstances.
    for (const DrawItem& item : _items) {
        const MeshRenderer& r = *item.renderer;
        PushInstance(r.transform().localToWorldMatrix(),
                     (r.material ? r.material->color : Vector4(1.0f)) * r.color);
    }
    GatherBlobShadows(world);

    DrawStatic(stats);
    size_t opaqueEnd = 0;
    // The sort has put the lowest blend value first, and this scan takes 0 in the top four bits to
    // mean Opaque.
    while (opaqueEnd < _items.size() && (_items[opaqueEnd].sortKey >> 60) == 0)
        ++opaqueEnd;
    DrawDynamic(0, opaqueEnd, stats);
    // The sky goes in ahead of the shadows and blended meshes. Those write no depth, so a sky
    // drawn after them would paint over them wherever no opaque surface lies behind.
    if (rs.skyGradient)
        DrawSky(camera, rs, stats);
    DrawBlobShadows(stats);
    DrawDynamic(opaqueEnd, _items.size(), stats);
    // DrawDynamic flips the front face only on a change and leaves it as the last item needed it.
    // Resetting the flag together with GL keeps the two in step for the next Draw, which starts
    // from GL_CW.
    if (_frontMirrored) {
        glFrontFace(GL_CW);
        _frontMirrored = false;
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void ScenePass::DrawStatic(RenderStats& stats)
{
    for (size_t i = 0; i < _entries.size(); ++i) {
        const StaticEntry& e = _entries[i];
        // The bounds were stored at the rebuild, and a moved transform would have caused a new
        // one. The layer is read live because SnapshotOf does not record it.
        bool visible = _frustum.IsVisible(e.bounds, e.renderer->gameObject().layer());
        _entryVisible[i] = visible ? 1 : 0;
        stats.visibleObjects += visible ? 1 : 0;
    }
    for (const StaticBatch& batch : _batches) {
        ApplyState(batch.state);
        BindMeshAttribs(batch.vbo);
        BindIdentityInstance();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ibo);
        const int end = batch.firstEntry + batch.entryCount;
        int i = batch.firstEntry;
        while (i < end) {
            if (!_entryVisible[static_cast<size_t>(i)]) {
                ++i;
                continue;
            }
            // A run of visible entries, carried across short gaps of culled ones.
            int lastVisible = i;
            // Culled entries of 600 and 900 indices between two visible ones add up to 1500,
            // within the limit of 1536, so one call draws them along. Another 100 would end the
            // run at the last visible entry.
            uint32_t gap = 0;
            for (int j = i + 1; j < end; ++j) {
                if (_entryVisible[static_cast<size_t>(j)]) {
                    lastVisible = j;
                    // Starts again at each visible entry: the limit holds for one gap, not for the
                    // sum over the run.
                    gap = 0;
                    continue;
                }
                gap += _entries[static_cast<size_t>(j)].indexCount;
                if (gap > kMergeGapIndices)
                    break;
            }
            const StaticEntry& first = _entries[static_cast<size_t>(i)];
            const StaticEntry& last = _entries[static_cast<size_t>(lastVisible)];
            // The entries' indices lie end to end in entry order, so one range covers the run.
            // From a first index of 300 to a last entry at 900 with 60 indices, that is 900 + 60 -
            // 300 = 660 indices, or 220 triangles.
            uint32_t count = last.firstIndex + last.indexCount - first.firstIndex;
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                reinterpret_cast<void*>(static_cast<uintptr_t>(first.firstIndex) * sizeof(uint32_t)), 1);
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(count / 3);
            i = lastVisible + 1;
        }
    }
}

void ScenePass::DrawDynamic(size_t first, size_t end, RenderStats& stats)
{
    size_t i = first;
    while (i < end) {
        const MeshRenderer& r = *_items[i].renderer;
        const Mesh* mesh = r.mesh.get();
        StateKey state = StateOf(r.material.get());
        const bool mirrored = _items[i].mirrored;
        size_t j = i + 1;
        // Only neighbours are joined: two equal transparent meshes with a different one between
        // them in depth take separate draws, which keeps the back-to-front order. The state is
        // compared again because a transparent item's sort key does not contain it.
        while (j < end && _items[j].renderer->mesh.get() == mesh && _items[j].mirrored == mirrored &&
               StateOf(_items[j].renderer->material.get()) == state)
            ++j;
        GpuMesh* g = Upload(*mesh);
        ApplyState(state);
        // Instances share one index buffer, so a mirrored transform is met by flipping the front
        // face here, where the static batches swap the indices.
        if (mirrored != _frontMirrored) {
            glFrontFace(mirrored ? GL_CCW : GL_CW);
            _frontMirrored = mirrored;
        }
        BindMeshAttribs(g->vbo);
        UseInstances(i, j - i);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
        auto instances = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, instances);
        ++stats.drawCalls;
        stats.triangles += g->indexCount / 3 * instances;
        i = j;
    }
}

void ScenePass::GatherBlobShadows(RenderWorld& world)
{
    // The shadows follow the items in the shared array: after 40 items it holds 1000 floats, so
    // the first shadow is instance 40.
    _shadowFirst = _instanceData.size() / kInstanceFloats;
    auto addDisc = [&](const Vector3& centre, float radius, float alpha, int layer) {
        if (alpha <= 0.0f || radius <= 0.0f)
            return;
        if (!_frustum.IsVisible(Bounds{centre, Vector3(radius, 0.01f, radius)}, layer))
            return;
        Matrix4 m(1.0f);
        // The disc has a radius of 1, so the wanted radius is simply its scale along x and z. The
        // tint changes only the alpha, as the mesh's own colours are black.
        m[0][0] = radius;
        m[2][2] = radius;
        m[3] = Vector4(centre, 1.0f);
        PushInstance(m, Vector4(1.0f, 1.0f, 1.0f, alpha));
    };
    // At 1.5 m with a fade height of 3 the result is 0.5. Heights below the ground count as 0 and
    // give full strength; a fade height of zero or less switches fading off.
    auto fade = [](float height, float fadeHeight) {
        return fadeHeight > 0.0f ? Clamp01(1.0f - std::max(height, 0.0f) / fadeHeight) : 1.0f;
    };
    for (const BlobShadow* s : world.blobShadows()) {
        Vector3 p = s->transform().position() + s->offset;
        float alpha = Clamp01(s->opacity) * fade(p.y - s->groundHeight, s->fadeHeight);
        addDisc({p.x, s->groundHeight + kShadowLift, p.z}, s->radius, alpha, s->gameObject().layer());
    }
    for (const MeshRenderer* r : world.renderers()) {
        if (!r->castsBlobShadow || !r->mesh)
            continue;
        // A batched renderer's bounds are already in its entry, which Draw has brought up to date
        // before this call.
        Bounds b = r->batchSlot >= 0 ? _entries[static_cast<size_t>(r->batchSlot)].bounds : r->worldBounds();
        // A radius of zero or less asks for the wider of the two horizontal half-extents.
        float radius = r->blobShadowRadius > 0.0f ? r->blobShadowRadius : std::max(b.extents.x, b.extents.z);
        // The height is that of the underside above y = 0, where these shadows lie: at 1.5 m the
        // alpha is 0.45 * 0.5 = 0.225.
        addDisc({b.center.x, kShadowLift, b.center.z}, radius, 0.45f * fade(b.min().y, 3.0f),
                r->gameObject().layer());
    }
    _shadowCount = _instanceData.size() / kInstanceFloats - _shadowFirst;
}

void ScenePass::DrawBlobShadows(RenderStats& stats)
{
    // UseInstances takes the address of its first instance, which with no shadows would lie past
    // the end of the array.
    if (_shadowCount == 0)
        return;
    StateKey s;
    s.blend = static_cast<uint8_t>(BlendMode::Transparent);
    s.lit = false;
    ApplyState(s);
    GpuMesh* g = Upload(_disc);
    BindMeshAttribs(g->vbo);
    UseInstances(_shadowFirst, _shadowCount);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    auto instances = static_cast<GLsizei>(_shadowCount);
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, instances);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3 * instances;
}

// The sky: bands across the view just inside the far plane, the horizon colour up to a little above eye
// level giving way to the camera's background colour overhead. Drawn after the opaque world, so the depth
// test leaves only the uncovered pixels to shade, and with the lit program in its opaque state, so it needs
// no shader of its own.
void ScenePass::DrawSky(const Camera& camera, const RenderSettings& rs, RenderStats& stats)
{
    constexpr int kBands = 16;
    const float w = static_cast<float>(Camera::ScreenWidth());
    const float h = static_cast<float>(Camera::ScreenHeight());
    // Slightly short of the far plane, so that the bands are not clipped by it.
    const float distance = camera.farClipPlane * 0.98f;
    const Vector3 eye = camera.transform().position();
    _sky.positions.clear();
    _sky.colors.clear();
    _sky.indices.clear();
    // Seventeen rows of two vertices, one at each screen edge, bound the sixteen bands. The rays
    // follow the camera, so the mesh is built anew on each call.
    for (int k = 0; k <= kBands; ++k) {
        float y = h * static_cast<float>(k) / kBands;
        for (float x : {0.0f, w}) {
            Ray ray = camera.ScreenPointToRay({x, y});
            // Along the forward axis the far plane is flat: scale the ray to reach it, not a sphere.
            float along = std::max(glm::dot(ray.direction, camera.transform().forward()), 1e-3f);
            _sky.positions.push_back(eye + ray.direction * (distance / along));
            // At or below eye level the factor is 0, the pure horizon colour; at a direction.y of
            // 0.6 it reaches 1. The square root speeds up the start: 0.15 gives 0.25, whose root
            // 0.5 is already an even mix.
            float up = Clamp01(ray.direction.y / 0.6f);
            _sky.colors.push_back(Lerp(rs.skyHorizonColor, camera.backgroundColor, std::sqrt(up)));
        }
        if (k > 0) {
            // b is the first vertex of the row before this one. For k = 1 the band's triangles are
            // 0, 1, 3 and 0, 3, 2.
            auto b = static_cast<uint32_t>(2 * (k - 1));
            _sky.indices.insert(_sky.indices.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
        }
    }
    _sky.normals.assign(_sky.positions.size(), Vec3Up());
    // The same mesh object is refilled each time, so without a new version Upload would keep
    // returning the previous sky.
    _sky.MarkChanged();
    StateKey s;
    // The vertex colours are final, so light stays off, and so does fog, which near the far plane
    // could swallow the gradient. Drawing both sides makes the winding of the bands irrelevant.
    s.lit = false;
    s.fog = false;
    s.doubleSided = true;
    ApplyState(s);
    GpuMesh* g = Upload(_sky);
    BindMeshAttribs(g->vbo);
    // The positions are in world space already, like those of the static batches.
    BindIdentityInstance();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, 1);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3;
}

void ScenePass::EndFrame(uint64_t frame)
{
    // The number of the coming frame, which Upload will stamp on the meshes it hands out.
    _frame = frame + 1;
    if (frame % 60 != 0)
        return;
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        // The scan runs on every 60th frame, so buffers can stay a little beyond the limit: a mesh
        // last used in frame 10 passes the test from frame 311 and is freed in frame 360. If it is
        // drawn again later, Upload makes new buffers.
        if (frame > it->second.lastUsed + kMeshKeepFrames) {
            gl::DeleteBuffer(it->second.vbo);
            gl::DeleteBuffer(it->second.ibo);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
