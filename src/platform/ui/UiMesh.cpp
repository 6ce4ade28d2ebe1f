/*
 * Turns local-space shapes into pixel vertices and batched draw commands. Setting the transform,
 * texture or clip only stores state: the mapping is read as each vertex is written, texture and
 * clip as each triangle is added, so state must be set before the shapes it applies to. A quad
 * adds four vertices and two triangles.
 */
#include "platform/ui/UiMesh.h"

#include <cmath>

namespace platform {

void UiMeshWriter::SetTransform(const Matrix4& m, float extraScale, Vector2 extraOffset)
{
    _a = m[0][0] * extraScale;
    _b = m[0][1] * extraScale;
    _c = m[1][0] * extraScale;
    _d = m[1][1] * extraScale;
    _tx = m[3][0] * extraScale + extraOffset.x;
    _ty = m[3][1] * extraScale + extraOffset.y;
    // Length of the mapped local y axis, so rotation leaves it unchanged: (_c, _d) of (0, 2) and
    // of (-2, 0) both give 2.
    _ppu = std::sqrt(_c * _c + _d * _d);
    _axisAligned = std::fabs(_b) < 1e-6f && std::fabs(_c) < 1e-6f && _a > 0.0f && _d > 0.0f;
}

void UiMeshWriter::SetTexture(const CpuTexture* texture, bool additive)
{
    _texture = texture;
    _additive = additive;
}

uint32_t UiMeshWriter::VertexPx(Vector2 px, Vector2 uv, uint32_t rgba)
{
    auto index = static_cast<uint32_t>(_list->vertices.size());
    _list->vertices.push_back(Vertex2D{px.x, px.y, uv.x, uv.y, rgba});
    return index;
}

void UiMeshWriter::Triangle(uint32_t a, uint32_t b, uint32_t c)
{
    auto& cmds = _list->commands;
    const DrawCmd2D* last = cmds.empty() ? nullptr : &cmds.back();
    ClipRect lastClip = last ? ClipRect{last->clipX, last->clipY, last->clipW, last->clipH} : ClipRect{};
    if (!last || last->texture != _texture || last->additive != _additive || !(lastClip == _clip)) {
        DrawCmd2D cmd;
        cmd.texture = _texture;
        // Taken before the indices below are pushed, so the command starts at its own first
        // triangle.
        cmd.firstIndex = static_cast<uint32_t>(_list->indices.size());
        cmd.indexCount = 0;
        cmd.additive = _additive;
        cmd.clipX = _clip.x;
        cmd.clipY = _clip.y;
        cmd.clipW = _clip.width;
        cmd.clipH = _clip.height;
        cmds.push_back(cmd);
    }
    _list->indices.push_back(a);
    _list->indices.push_back(b);
    _list->indices.push_back(c);
    // Uses back() rather than last, because the push_back above may have moved the commands in
    // memory.
    cmds.back().indexCount += 3;
}

void UiMeshWriter::Quad(const Rect& r, float u0, float v0, float u1, float v1, uint32_t rgba)
{
    uint32_t bl = Vertex({r.x, r.y}, {u0, v1}, rgba);
    uint32_t tl = Vertex({r.x, r.y + r.height}, {u0, v0}, rgba);
    uint32_t tr = Vertex({r.x + r.width, r.y + r.height}, {u1, v0}, rgba);
    uint32_t br = Vertex({r.x + r.width, r.y}, {u1, v1}, rgba);
    // Counter-clockwise on screen (y up); radial fills may wind either way, so 2D drawing must not cull.
    Triangle(bl, br, tr);
    Triangle(bl, tr, tl);
}

} // namespace platform
