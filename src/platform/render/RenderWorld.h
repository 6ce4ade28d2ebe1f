#pragma once
// The per-engine list of what there is to draw: cameras, lights, mesh renderers and blob shadows (each
// adds itself when enabled and leaves when disabled), the render settings and the screen size. It exists
// without a GL context, so cameras and culling work in headless tests.

#include "platform/core/Engine.h"
#include "platform/render/RenderSettings.h"

#include <cstdint>
#include <vector>

namespace platform {

class Camera;
class Light;
class MeshRenderer;
class BlobShadow;

class RenderWorld final : public EngineService {
public:
    /// Creates the engine's render world; once per engine (the app or the test fixture that owns the
    /// engine calls it).
    static RenderWorld& Install(Engine& engine);
    /// The running engine's render world; asserts that it is installed.
    static RenderWorld& Get();
    /// The running engine's render world, or null when none is installed (or no engine runs).
    static RenderWorld* Current();

    RenderSettings settings;
    int screenWidth = 540;  ///< [Units: px] kept current by the app layer through Camera::SetScreenSize
    int screenHeight = 960; ///< [Units: px]

    const std::vector<Camera*>& cameras() const { return _cameras; } ///< in order of enabling
    const std::vector<Light*>& lights() const { return _lights; }
    const std::vector<MeshRenderer*>& renderers() const { return _renderers; } ///< no fixed order
    const std::vector<BlobShadow*>& blobShadows() const { return _blobShadows; }
    /// Set when a renderer that sits in a static batch leaves; the renderer rebuilds the batches and
    /// clears it. (Joining and edits of static renderers are found by the renderer's own check.)
    bool staticBatchesDirty = false;

    // Called by the components from OnEnable / OnDisable.
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Light* l);
    void Remove(Light* l);
    void Add(MeshRenderer* r);
    void Remove(MeshRenderer* r);
    void Add(BlobShadow* s);
    void Remove(BlobShadow* s);

private:
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<MeshRenderer*> _renderers;
    std::vector<BlobShadow*> _blobShadows;
    uint64_t _nextSequence = 1;
};

} // namespace platform
