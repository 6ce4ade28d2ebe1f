#include "platform/app/Window.h"

#include "platform/app/InputLayer.h"
#include "platform/sdl/SdlCalls.h"

#include <GLES3/gl3.h>

#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform {

namespace {
#if defined(__SANITIZE_ADDRESS__)
// The GL driver (Mesa's DRI driver and its LLVM) is unloaded when SDL lets go of EGL, and the blocks its
// globals still point to then look leaked to the leak checker. Under the sanitizer the driver's modules
// stay loaded until exit, so only real leaks are reported.
int PinDriverModule(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                 std::strstr(name, "libLLVM") || std::strstr(name, "_mesa.so")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero tells dl_iterate_phdr to go on to the next module; another value would stop the walk
    // before every driver module is pinned.
    return 0;
}
void KeepDriverLoaded()
{
    dl_iterate_phdr(PinDriverModule, nullptr);
}
#else
void KeepDriverLoaded()
{}
#endif
} // namespace

struct AppWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    std::string error;
};

AppWindow::AppWindow() : _impl(std::make_unique<Impl>())
{}

AppWindow::~AppWindow()
{
    Close();
}

WindowStatus AppWindow::Open(const WindowSettings& settings)
{
    Close();
    Impl& d = *_impl;
    d.error.clear();
    const SdlCalls* sdl = LoadSdl(&d.error);
    if (!sdl)
        return WindowStatus::NoVideo;
    InputLayer::ConfigureHints();
    // SDL blocks the screen saver by default; the game decides (AppState::screenNeverSleeps).
    sdl->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The application handles SIGINT and SIGTERM itself, in every loop.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!settings.videoDriver.empty())
        sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, settings.videoDriver.c_str());
    if (sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        d.error = std::string("cannot start SDL video: ") + sdl->SDL_GetError();
        return WindowStatus::NoVideo;
    }
    d.videoStarted = true;

    sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    sdl->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl->SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl->SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
#if defined(__EMSCRIPTEN__)
    // The page sizes the canvas's box and the web loop its pixels (WebPage.h); SDL's own resizing would
    // undo that.
    const Uint32 flags = SDL_WINDOW_OPENGL;
#else
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    d.window = sdl->SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     settings.width, settings.height, flags);
    if (!d.window) {
        d.error = std::string("cannot open a window: ") + sdl->SDL_GetError();
        Close();
        return WindowStatus::NoWindow;
    }
    d.context = sdl->SDL_GL_CreateContext(d.window);
    if (!d.context || sdl->SDL_GL_MakeCurrent(d.window, d.context) != 0) {
        d.error = std::string("cannot make an OpenGL ES 3.0 context: ") + sdl->SDL_GetError();
        Close();
        return WindowStatus::NoContext;
    }
    // Drivers may hand out an older context than asked for; the renderer needs ES 3.
    KeepDriverLoaded();
    std::string version = ContextVersion();
    if (version.rfind("OpenGL ES ", 0) != 0 || version.size() < 11 || version[10] < '3') {
        d.error = "cannot make an OpenGL ES 3.0 context: the driver gave '" + version + "'";
        Close();
        return WindowStatus::NoContext;
    }
    return WindowStatus::Ok;
}

void AppWindow::Close()
{
    Impl& d = *_impl;
    if (d.context) {
        Sdl().SDL_GL_MakeCurrent(d.window, nullptr);
        Sdl().SDL_GL_DeleteContext(d.context);
        d.context = nullptr;
    }
    if (d.window) {
        Sdl().SDL_DestroyWindow(d.window);
        d.window = nullptr;
    }
    if (d.videoStarted) {
        Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
        d.videoStarted = false;
        // Ends SDL once nothing else (audio) still holds a subsystem.
        if (Sdl().SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            Sdl().SDL_Quit();
    }
}

bool AppWindow::IsOpen() const
{
    return _impl->context != nullptr;
}

const std::string& AppWindow::Error() const
{
    return _impl->error;
}

std::string AppWindow::VideoDriver() const
{
    const char* name = _impl->videoStarted ? Sdl().SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

bool AppWindow::IsOffscreen() const
{
    std::string driver = VideoDriver();
    // A closed window has an empty driver name, which matches none of these, so the answer is then
    // false.
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

std::string AppWindow::ContextVersion() const
{
    if (!_impl->context)
        return "";
    const GLubyte* v = glGetString(GL_VERSION);
    return v ? reinterpret_cast<const char*>(v) : "";
}

ScreenMetrics AppWindow::Metrics() const
{
    ScreenMetrics m;
    if (!_impl->window)
        return m;
    Sdl().SDL_GetWindowSize(_impl->window, &m.windowWidth, &m.windowHeight);
#if defined(__EMSCRIPTEN__)
    // SDL reports the size the window was opened with; the canvas's pixels are what GL draws into.
    emscripten_get_canvas_element_size("#canvas", &m.drawableWidth, &m.drawableHeight);
#else
    Sdl().SDL_GL_GetDrawableSize(_impl->window, &m.drawableWidth, &m.drawableHeight);
#endif
    return m;
}

bool AppWindow::SetVsync(bool on)
{
#if defined(__EMSCRIPTEN__)
    (void)on;
    return false; // the browser paces every frame itself
#else
    return IsOpen() && Sdl().SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
#endif
}

int AppWindow::DisplayRefreshRate() const
{
    if (!_impl->window)
        return 0;
    int display = Sdl().SDL_GetWindowDisplayIndex(_impl->window);
    SDL_DisplayMode mode;
    if (display < 0 || Sdl().SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

void AppWindow::SetScreenSaverAllowed(bool allowed)
{
    if (!_impl->videoStarted)
        return;
    if (allowed)
        Sdl().SDL_EnableScreenSaver();
    else
        Sdl().SDL_DisableScreenSaver();
}

void AppWindow::SwapBuffers()
{
    if (_impl->window)
        Sdl().SDL_GL_SwapWindow(_impl->window);
}

SDL_Window* AppWindow::NativeWindow() const
{
    return _impl->window;
}

void* AppWindow::NativeContext() const
{
    return _impl->context;
}

} // namespace platform
