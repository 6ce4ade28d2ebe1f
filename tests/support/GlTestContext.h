#pragma once
// For the render tests and benchmarks only: a hidden window with a current OpenGL ES 3.0 context. It uses
// SDL's offscreen video driver (EGL on the software renderer, no display needed) unless SDL_VIDEODRIVER
// names another. The game's own windows and contexts belong to the app layer.
//
//   auto gl = testsupport::GlTestContext::Create(96, 128);
//   if (!gl->IsValid()) GTEST_SKIP() << gl->Error();

#include <memory>
#include <string>

namespace testsupport {

class GlTestContext {
public:
    /// Makes a hidden `width` x `height` window (colour, 24-bit depth) and a GLES 3.0 context current on it.
    static std::unique_ptr<GlTestContext> Create(int width, int height);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool IsValid() const { return _context != nullptr; }
    const std::string& Error() const { return _error; } ///< why there is no context
    int Width() const { return _width; }
    int Height() const { return _height; }
    void MakeCurrent();
    /// Presents the frame (the offscreen driver's swap) and waits until the GPU has finished it.
    void Present();
    /// Waits until every GL command so far has been carried out.
    void Finish();

private:
    GlTestContext() = default;
    void* _window = nullptr;  // SDL_Window*
    void* _context = nullptr; // SDL_GLContext
    bool _sdlStarted = false;
    int _width = 0;
    int _height = 0;
    std::string _error;
};

} // namespace testsupport
