#include "platform/render/Renderer.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GlUtil.h"
#include "platform/render/OverlayPass.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/ScenePass.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>

namespace platform {

struct Renderer::Impl {
    struct Overlay {
        int id = 0;
        OverlayFn fn;
        DrawList2D list; ///< kept between frames so that its storage is reused
        bool removed = false;
    };
    ScenePass scene;
    OverlayPass overlay;
    std::vector<Overlay> overlays;
    std::vector<Overlay> added; ///< added while the overlays run; they join after the frame
    RenderStats stats;
    int nextOverlayId = 1;
    uint64_t frame = 0;
    bool initialized = false;
    bool inFrame = false;
};

Renderer::Renderer() : _impl(std::make_unique<Impl>())
{
    // The owner installs the render world first, so that it outlives the renderer (services go in reverse
    // order).
    FP_ASSERT(RenderWorld::Current() != nullptr, "RenderWorld::Install comes before the renderer");
}

Renderer::~Renderer()
{
    Shutdown();
}

bool Renderer::Initialize()
{
    if (_impl->initialized)
        return true;
    const char* version = nullptr;
    if (!gl::HasGles3Context(&version)) {
        Log::Error("render: needs a current OpenGL ES 3 context, found {}", version);
        return false;
    }
    if (!_impl->scene.Initialize() || !_impl->overlay.Initialize()) {
        _impl->scene.Shutdown();
        _impl->overlay.Shutdown();
        Log::Error("render: could not set up on {}", version);
        return false;
    }
    _impl->initialized = true;
    _impl->scene.WarmUp();
    _impl->overlay.WarmUp();
    if (!gl::CheckErrors("renderer warm-up")) {
        Shutdown();
        return false;
    }
    Log::Info("render: {} ({})", version, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Renderer::Shutdown()
{
    if (!_impl->initialized)
        return;
    _impl->scene.Shutdown();
    _impl->overlay.Shutdown();
    _impl->initialized = false;
}

bool Renderer::IsInitialized() const
{
    return _impl->initialized;
}

void Renderer::RenderFrame(int width, int height)
{
    if (!_impl->initialized || width <= 0 || height <= 0)
        return;
    auto start = std::chrono::steady_clock::now();
    Impl& im = *_impl;
    im.inFrame = true;
    RenderStats stats;
    // The frame is the screen the cameras draw to; keeping the two equal keeps screen points and the
    // picture in step even when the app layer has not caught up with a resize yet.
    RenderWorld& world = RenderWorld::Get();
    if (world.screenWidth != width || world.screenHeight != height)
        Camera::SetScreenSize(width, height);

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Camera* camera = Camera::main();
    Vector4 bg = camera ? camera->backgroundColor : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    glClearColor(bg.x, bg.y, bg.z, bg.w);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera)
        im.scene.Draw(world, *camera, stats);

    for (Impl::Overlay& o : im.overlays) {
        if (o.removed)
            continue;
        o.list.Clear();
        o.fn(o.list, width, height);
        if (!o.removed)
            im.overlay.Draw(o.list, width, height, stats);
    }
    im.inFrame = false;
    std::erase_if(im.overlays, [](const Impl::Overlay& o) { return o.removed; });
    for (Impl::Overlay& o : im.added)
        im.overlays.push_back(std::move(o));
    im.added.clear();

    im.scene.EndFrame(im.frame);
    im.overlay.EndFrame(im.frame);
    ++im.frame;
    stats.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    im.stats = stats;
}

int Renderer::AddOverlay(OverlayFn fn)
{
    Impl::Overlay o;
    o.id = _impl->nextOverlayId++;
    o.fn = std::move(fn);
    int id = o.id;
    // A producer adding another while the overlays run must not move the one that is running.
    (_impl->inFrame ? _impl->added : _impl->overlays).push_back(std::move(o));
    return id;
}

void Renderer::RemoveOverlay(int id)
{
    for (Impl::Overlay& o : _impl->overlays)
        if (o.id == id)
            o.removed = true;
    std::erase_if(_impl->added, [id](const Impl::Overlay& o) { return o.id == id; });
    if (!_impl->inFrame)
        std::erase_if(_impl->overlays, [](const Impl::Overlay& o) { return o.removed; });
}

bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const
{
    if (!_impl->initialized || width <= 0 || height <= 0)
        return false;
    size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (!gl::CheckErrors("ReadPixels"))
        return false;
    // GL hands the bottom row first; images want the top row first.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
    return true;
}

const RenderStats& Renderer::LastFrameStats() const
{
    return _impl->stats;
}
int Renderer::StaticBatchRebuilds() const
{
    return _impl->scene.StaticBatchRebuilds();
}
int Renderer::TextureUploads() const
{
    return _impl->overlay.TextureUploads();
}

} // namespace platform
