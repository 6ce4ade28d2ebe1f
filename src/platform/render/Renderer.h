#pragma once
// The GLES 3.0 renderer (contract; the render folder implements and may extend it). The app layer makes a
// GL context current, adds the Renderer as an engine service and calls Initialize, then RenderFrame once
// per frame in the Render phase. The UI and other overlays add DrawList2D producers drawn over the 3D view.

#include "platform/core/Engine.h"
#include "platform/render/DrawList2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

struct RenderStats {
    int drawCalls = 0;      ///< GL draw calls last frame, 3D and 2D
    int triangles = 0;      ///< triangles sent to GL last frame (a static run may carry a few culled ones)
    int visibleObjects = 0; ///< mesh renderers that passed culling
    double cpuMs = 0.0;     ///< [Units: ms] CPU time of RenderFrame, excluding the swap
};

class Renderer final : public EngineService {
public:
    Renderer();
    ~Renderer() override;

    /// Compiles shaders and makes the GPU resources; needs a current GLES 3 context. False (and an error in
    /// the log) when the context cannot do it.
    bool Initialize();
    /// Draws the scene from the main camera into the current framebuffer of `width` x `height` pixels, then
    /// the overlays in the order they were added.
    void RenderFrame(int width, int height);
    using OverlayFn = std::function<void(DrawList2D& list, int width, int height)>;
    /// Adds a producer of 2D triangles drawn on top of the 3D view each frame; returns an id for removal.
    int AddOverlay(OverlayFn fn);
    void RemoveOverlay(int id);
    /// Reads back the last frame, top row first, RGBA8; false without a context. Call it before the swap:
    /// after it the back buffer's contents are undefined.
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
    const RenderStats& LastFrameStats() const;

    /// True between a successful Initialize and Shutdown.
    bool IsInitialized() const;
    /// Frees the GPU resources; needs the context Initialize ran in to be current. The destructor calls it.
    void Shutdown();
    /// Times the static batches were rebuilt since Initialize (a static set that keeps changing shows here).
    int StaticBatchRebuilds() const;
    /// Texture uploads of overlay textures since Initialize.
    int TextureUploads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace platform
