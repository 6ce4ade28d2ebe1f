#pragma once
// Internal to the render folder: draws the 3D world from one camera: the static batches, the instanced
// dynamic renderers, blob shadows, then transparent and additive renderers. Every draw goes through one
// program with one vertex layout, so the software renderer compiles few shader variants.

#include "platform/render/Bounds.h"
#include "platform/render/CullingFrustum.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class Camera;
class MeshRenderer;
class RenderWorld;
struct RenderSettings;
struct RenderStats;

class ScenePass {
public:
    ScenePass() = default;
    ~ScenePass() = default;
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    bool Initialize();
    void Shutdown();
    /// Draws every pipeline state once with nothing visible, so their shader variants exist before the
    /// first real frame needs them (the software renderer compiles one per blend state on first use).
    void WarmUp();
    /// Draws the world into the bound framebuffer (already cleared).
    void Draw(RenderWorld& world, const Camera& camera, RenderStats& stats);
    /// Frees GPU copies of meshes no renderer has drawn for a while.
    void EndFrame(uint64_t frame);
    int StaticBatchRebuilds() const { return _staticRebuilds; }

private:
    struct GpuMesh {
        unsigned int vbo = 0;
        unsigned int ibo = 0;
        uint32_t version = 0;
        int indexCount = 0;
        uint64_t lastUsed = 0;
    };
    // Everything about a material the GPU state depends on; equal states share a draw.
    struct StateKey {
        uint8_t blend = 0; ///< BlendMode
        bool lit = true;
        bool doubleSided = false;
        bool fog = true;
        bool operator==(const StateKey&) const = default;
        uint32_t Bits() const { return blend | (lit ? 4u : 0u) | (doubleSided ? 8u : 0u) | (fog ? 16u : 0u); }
    };
    // What a static renderer looked like when it was merged; any difference rebuilds the batches.
    struct StaticSnapshot {
        uint32_t transformVersion = 0;
        uint32_t meshId = 0;
        uint32_t meshVersion = 0;
        const Material* material = nullptr;
        Vector4 materialColor{1.0f};
        Vector4 tint{1.0f};
        StateKey state;
        bool operator==(const StaticSnapshot&) const = default;
    };
    struct StaticEntry {
        MeshRenderer* renderer = nullptr;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        Bounds bounds;
        StaticSnapshot snapshot;
    };
    struct StaticBatch {
        StateKey state;
        unsigned int vbo = 0;
        unsigned int ibo = 0;
        int firstEntry = 0;
        int entryCount = 0;
    };
    struct DrawItem {
        uint64_t sortKey = 0;
        MeshRenderer* renderer = nullptr;
        bool mirrored = false; ///< negative scale: its triangles wind the other way on screen
    };
    struct Uniforms {
        int viewProj = -1, cameraPos = -1, lightDir = -1, lightColor = -1, ambientSky = -1,
            ambientGround = -1;
        int lit = -1, fogParams = -1, fogColor = -1, blend = -1;
    };

    static StateKey StateOf(const Material* m);
    static StaticSnapshot SnapshotOf(const MeshRenderer& r);
    bool StaticSetChanged(RenderWorld& world) const;
    void RebuildStaticBatches(RenderWorld& world);
    void DestroyStaticBatches();
    GpuMesh* Upload(const Mesh& mesh);
    void ApplyState(const StateKey& state);
    void UseInstances(size_t first, size_t count);
    void BindIdentityInstance();
    void InstancePointers();
    void PushInstance(const Matrix4& model, const Vector4& tint);
    void GatherBlobShadows(RenderWorld& world);
    void DrawStatic(RenderStats& stats);
    void DrawDynamic(size_t first, size_t end, RenderStats& stats);
    void DrawBlobShadows(RenderStats& stats);
    void DrawSky(const Camera& camera, const RenderSettings& rs, RenderStats& stats);

    unsigned int _program = 0;
    unsigned int _vao = 0;
    unsigned int _identityBuffer = 0;
    std::vector<unsigned int> _instanceBuffers; ///< one per instanced draw of a frame, reused
    size_t _nextInstanceBuffer = 0;
    Uniforms _u;

    std::unordered_map<uint32_t, GpuMesh> _meshes;
    std::vector<StaticBatch> _batches;
    std::vector<StaticEntry> _entries;
    std::vector<uint8_t> _entryVisible;
    int _staticRebuilds = 0;

    std::vector<DrawItem> _items;
    std::vector<float> _instanceData; ///< kInstanceFloats per instance: items, then shadows
    size_t _shadowFirst = 0;
    size_t _shadowCount = 0;
    std::vector<uint8_t> _staging; ///< vertex upload scratch
    Mesh _disc;                    ///< the blob shadow: dark in the middle, clear at the rim
    Mesh _warmUpMesh;              ///< a quad of zero area
    Mesh _sky;                     ///< bands just inside the far plane, rebuilt each frame it is on

    CullingFrustum _frustum;
    Matrix4 _viewProj{1.0f};
    Vector3 _cameraPos{0.0f};
    Vector4 _fogColor{1.0f};
    uint64_t _frame = 0;
    StateKey _appliedState;
    bool _stateApplied = false;
    bool _frontMirrored = false;
    bool _fogOn = true;
};

} // namespace platform
