#pragma once
// The contract between the UI and the renderer: CPU-side textures (glyph and sprite atlases) and a list of
// textured, coloured triangles in window pixels (origin bottom-left, y up), drawn in order on top of the
// 3D view. The UI fills one per frame; the renderer uploads textures whose version changed and draws it.

#include <cstdint>
#include <vector>

namespace platform {

/// An RGBA8 image that lives on the CPU; the renderer mirrors it on the GPU and re-uploads it when
/// `version` changes. Row 0 is the top row.
struct CpuTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; ///< width * height * 4 bytes
    uint32_t version = 1;      ///< bump after changing the pixels
    bool linearFilter = true;
};

struct Vertex2D {
    float x, y;    ///< [Units: px] origin bottom-left
    float u, v;    ///< texture coordinates, v = 0 at the top row
    uint32_t rgba; ///< colour multiplied with the texture, 0xAABBGGRR (R in the low byte)
};

struct DrawCmd2D {
    const CpuTexture* texture = nullptr; ///< null: a white texture
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool additive = false;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0; ///< [Units: px] scissor; clipW == 0: no clipping
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd2D> commands;
    void Clear()
    {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

inline uint32_t PackRGBA(float r, float g, float b, float a)
{
    auto c = [](float v) { return static_cast<uint32_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f); };
    return c(r) | (c(g) << 8) | (c(b) << 16) | (c(a) << 24);
}

} // namespace platform
