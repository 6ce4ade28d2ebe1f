/*
 * Draws a DrawList2D over the finished view with one program, one vertex array and two buffers
 * refilled on each draw. Draw copies the vertices, marks the untextured ones, uploads everything
 * and merges neighbouring commands into as few draw calls as their order allows. TextureFor keeps
 * a GPU copy of each CpuTexture, keyed by its address, and EndFrame drops copies that have gone
 * unused. Initialize has to succeed before Draw or WarmUp, and Shutdown deletes the GL objects, so
 * both need the context current.
 */
#include "platform/render/OverlayPass.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <cstddef>

namespace platform {

namespace {

// Untextured commands (a null texture) get u = -1 on their vertices and skip the sample, so that a panel
// and the text on it can share one draw with the glyph atlas bound.
const char* kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Premultiplied output: alpha-blended and additive commands share one blend state and one compiled
// variant; u_additive = 1 writes no alpha, so the colour is added.
const char* kOverlayFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
uniform float u_additive;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    vec4 c = (v_uv.x < -0.5 ? vec4(1.0) : texture(u_texture, v_uv)) * v_color;
    o_color = vec4(c.rgb * c.a, c.a * (1.0 - u_additive));
}
)";

// Lies beyond the -0.5 threshold in the fragment shader, while ordinary coordinates from 0 upwards
// stay clear of it.
constexpr float kNoTexture = -1.0f;
constexpr uint64_t kTextureKeepFrames = 300;

bool SameClip(const DrawCmd2D& a, const DrawCmd2D& b)
{
    // Without clipping the other clip fields have no meaning, so they must not keep two commands
    // apart.
    if (a.clipW <= 0 && b.clipW <= 0)
        return true;
    return a.clipX == b.clipX && a.clipY == b.clipY && a.clipW == b.clipW && a.clipH == b.clipH;
}

} // namespace

bool OverlayPass::Initialize()
{
    _program = gl::CreateProgram("overlay", kOverlayVertex, kOverlayFragment);
    if (!_program)
        return false;
    _screenLoc = gl::UniformLocation(_program, "u_screen");
    _additiveLoc = gl::UniformLocation(_program, "u_additive");
    glUseProgram(_program);
    // A sampler setting stays with the program, so once is enough; unit 0 is the one BeginDraw
    // makes active.
    glUniform1i(gl::UniformLocation(_program, "u_texture"), 0);
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // The vertex array records this binding, so BeginDraw gets the index buffer back just by
    // binding the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    // Normalised bytes: 255 reaches the shader as 1.0. With R in the low byte, little-endian
    // memory holds R, G, B, A in the order the attribute reads them.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, rgba)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The same sampler state as the usual atlas: the software renderer compiles a variant per state.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _staging.reserve(4096);
    return gl::CheckErrors("overlay pass set-up");
}

void OverlayPass::Shutdown()
{
    for (auto& [key, t] : _textures)
        gl::DeleteTexture(t.texture);
    _textures.clear();
    gl::DeleteTexture(_white);
    gl::DeleteBuffer(_vbo);
    gl::DeleteBuffer(_ibo);
    gl::DeleteVertexArray(_vao);
    gl::DeleteProgram(_program);
}

unsigned int OverlayPass::TextureFor(const CpuTexture* texture)
{
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return _white;
    // Widened before multiplying, so large sizes do not overflow int. The check below keeps GL
    // from reading past the end of the pixel array.
    size_t bytes = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4;
    if (texture->rgba.size() < bytes) {
        Log::Warning("render: a {}x{} texture holds {} bytes, not {}; drawn white", texture->width,
                     texture->height, texture->rgba.size(), bytes);
        return _white;
    }
    GpuTexture& g = _textures[texture];
    // Set before the early return, so a texture that never changes still counts as used.
    g.lastUsed = _frame;
    bool sameStorage = g.texture && g.width == texture->width && g.height == texture->height;
    // A texture freed and another made at the same address shows up as new pixel storage.
    if (sameStorage && g.version == texture->version && g.pixels == texture->rgba.data() &&
        g.linear == texture->linearFilter)
        return g.texture;
    if (!g.texture)
        glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // Rows are tightly packed. With an alignment of 8, a row 3 pixels wide (12 bytes) would be
    // read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 is the top row and v = 0 there: uploading rows in order makes texture row 0 the image's top,
    // which is what the coordinates expect.
    if (sameStorage)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture->rgba.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->rgba.data());
    // Only level 0 exists, so the filter must not be a mipmap one; GL's default is, and would
    // leave the texture incomplete.
    GLint filter = texture->linearFilter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.width = texture->width;
    g.height = texture->height;
    g.version = texture->version;
    // Kept for the address comparison above, not for reading pixels.
    g.pixels = texture->rgba.data();
    g.linear = texture->linearFilter;
    ++_uploads;
    return g.texture;
}

void OverlayPass::Draw(const DrawList2D& list, int width, int height, RenderStats& stats)
{
    if (list.commands.empty() || list.indices.empty() || list.vertices.empty())
        return;
    // The list is const and the marking below changes vertices, so it works on a copy; the staging
    // vector keeps its capacity from frame to frame.
    _staging.assign(list.vertices.begin(), list.vertices.end());
    const auto vertexCount = static_cast<uint32_t>(_staging.size());
    const auto indexCount = static_cast<uint32_t>(list.indices.size());
#if defined(FP_ASSERTS)
    for (uint32_t i : list.indices)
        FP_ASSERT(i < vertexCount, "a DrawList2D index points past its vertices");
    for (const DrawCmd2D& cmd : list.commands)
        FP_ASSERT(cmd.firstIndex + cmd.indexCount <= indexCount,
                  "a DrawCmd2D reaches past the list's indices");
#endif
    // The vertices of untextured commands are marked in a copy; a vertex shared with a textured command
    // would lose its texture, and DrawList2D producers do not share them.
    for (const DrawCmd2D& cmd : list.commands) {
        if (cmd.texture)
            continue;
        // Clamped because the checks above exist only with FP_ASSERTS: 20 indices starting at 290
        // in a list of 300 end at 300.
        uint32_t end = std::min(cmd.firstIndex + cmd.indexCount, indexCount);
        for (uint32_t i = cmd.firstIndex; i < end; ++i) {
            uint32_t v = list.indices[i];
            if (v < vertexCount) {
                _staging[v].u = kNoTexture;
                _staging[v].v = kNoTexture;
            }
        }
    }

    BeginDraw(width, height);
    // Fresh storage on each call lets the driver avoid waiting for earlier draws that still read
    // the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_staging.size() * sizeof(Vertex2D)),
                 _staging.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    // These two mirror the GL state BeginDraw leaves, scissor off and u_additive at 0, and must
    // start out matching it, or the first needed change would be skipped.
    bool scissorOn = false;
    int blendMode = 0;
    size_t i = 0;
    const size_t n = list.commands.size();
    while (i < n) {
        const DrawCmd2D& first = list.commands[i];
        if (first.indexCount == 0 || first.firstIndex >= indexCount) {
            ++i;
            continue;
        }
        // Merge what follows while it continues the index range with the same blend, clip and a texture
        // that agrees (untextured commands agree with any).
        const CpuTexture* texture = first.texture;
        uint32_t begin = first.firstIndex;
        uint32_t end = std::min(first.firstIndex + first.indexCount, indexCount);
        size_t j = i + 1;
        // A panel with indices 0 to 5 and no texture, followed by text with indices 6 to 59 on an
        // atlas, becomes one draw of 60 indices with the atlas bound. The drawing order is kept
        // because the index range only grows forwards.
        for (; j < n; ++j) {
            const DrawCmd2D& c = list.commands[j];
            if (c.indexCount == 0)
                continue;
            if (c.firstIndex != end || c.additive != first.additive || !SameClip(c, first))
                break;
            if (c.texture && texture && c.texture != texture)
                break;
            // The first texture met becomes the run's texture, and later textured commands have to
            // match it.
            if (!texture)
                texture = c.texture;
            end = std::min(c.firstIndex + c.indexCount, indexCount);
        }
        int wantBlend = first.additive ? 1 : 0;
        if (wantBlend != blendMode) {
            glUniform1f(_additiveLoc, first.additive ? 1.0f : 0.0f);
            blendMode = wantBlend;
        }
        if (first.clipW > 0) {
            if (!scissorOn)
                glEnable(GL_SCISSOR_TEST);
            scissorOn = true;
            // GL rejects a negative scissor height; zero clips everything away.
            glScissor(first.clipX, first.clipY, first.clipW, std::max(first.clipH, 0));
        } else if (scissorOn) {
            glDisable(GL_SCISSOR_TEST);
            scissorOn = false;
        }
        // TextureFor binds only when it uploads, so the bind here is needed for a texture that is
        // already up to date.
        glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
        // The last argument is a byte offset into the index buffer: begin = 6 gives 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(begin) * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>((end - begin) / 3);
        // Jumps past the whole run, including the empty commands skipped inside it.
        i = j;
    }
    if (scissorOn)
        glDisable(GL_SCISSOR_TEST);
    EndDraw();
}

void OverlayPass::BeginDraw(int width, int height)
{
    // The overlay covers the view in list order whatever its depth, and with culling off its
    // triangles may wind either way.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // The shader has already multiplied colour by alpha. White at alpha 0.5 over 0.4 gives 0.5 +
    // 0.4 * 0.5 = 0.7; an additive command outputs alpha 0, so it gives 0.5 + 0.4 = 0.9.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_program);
    glUniform2f(_screenLoc, static_cast<float>(width), static_cast<float>(height));
    glUniform1f(_additiveLoc, 0.0f);
    glBindVertexArray(_vao);
    // The array buffer binding is not part of the vertex array, so it is set separately for the
    // glBufferData calls that follow.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glActiveTexture(GL_TEXTURE0);
}

void OverlayPass::EndDraw()
{
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Has to come back on, since the depth mask also governs glClear: a later depth clear would
    // otherwise do nothing.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void OverlayPass::WarmUp()
{
    // All three corners coincide, so no pixel is touched, but the driver still has to prepare the
    // program for this state now rather than at the first real draw.
    const Vertex2D v[3] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    const uint32_t idx[3] = {0, 1, 2};
    BeginDraw(1, 1);
    glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(idx), idx, GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, _white);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    EndDraw();
}

void OverlayPass::EndFrame(uint64_t frame)
{
    // Draws after this call belong to the next frame and stamp their textures with its number.
    _frame = frame + 1;
    if (frame % 60 != 0)
        return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Written as a sum because an unsigned difference could wrap. A texture last used in frame
        // 1000 expires after 1300 and goes at the next sweep, frame 1320; if it is drawn again
        // later, TextureFor uploads it anew.
        if (frame > it->second.lastUsed + kTextureKeepFrames) {
            gl::DeleteTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
