#pragma once
// Internal to the render folder: draws DrawList2D lists over the 3D view and keeps the GPU copies of their
// CPU textures, re-uploading one when its version, size or pixel storage changes.

#include "platform/render/DrawList2D.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

struct RenderStats;

class OverlayPass {
public:
    OverlayPass() = default;
    ~OverlayPass() = default;
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    bool Initialize();
    void Shutdown();
    /// Draws `list` over the bound framebuffer of `width` x `height` pixels.
    void Draw(const DrawList2D& list, int width, int height, RenderStats& stats);
    /// Draws once with nothing visible, so that the shader variant exists before the first real frame
    /// needs it.
    void WarmUp();
    /// Frees GPU textures no list has used for a while.
    void EndFrame(uint64_t frame);
    int TextureUploads() const { return _uploads; }

private:
    struct GpuTexture {
        unsigned int texture = 0;
        uint32_t version = 0;
        int width = 0;
        int height = 0;
        const uint8_t* pixels = nullptr;
        bool linear = true;
        uint64_t lastUsed = 0;
    };
    unsigned int TextureFor(const CpuTexture* texture);
    void BeginDraw(int width, int height);
    void EndDraw();

    unsigned int _program = 0;
    unsigned int _vao = 0;
    unsigned int _vbo = 0;
    unsigned int _ibo = 0;
    unsigned int _white = 0;
    int _screenLoc = -1;
    int _additiveLoc = -1;
    std::unordered_map<const CpuTexture*, GpuTexture> _textures;
    std::vector<Vertex2D> _staging;
    uint64_t _frame = 0;
    int _uploads = 0;
};

} // namespace platform
