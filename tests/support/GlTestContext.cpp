#include "support/GlTestContext.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace testsupport {

namespace {
#if defined(__SANITIZE_ADDRESS__)
// Mesa's driver modules are unloaded when the last context goes, and the blocks their globals still point
// to then look leaked to the leak checker. Under the sanitizer they stay loaded, so only real leaks show.
int PinDriverModule(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                 std::strstr(name, "libLLVM") || std::strstr(name, "_mesa.so")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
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

std::unique_ptr<GlTestContext> GlTestContext::Create(int width, int height)
{
    std::unique_ptr<GlTestContext> c(new GlTestContext());
    c->_width = width;
    c->_height = height;
    // No display on the build machines: the offscreen driver unless the caller chose one.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        c->_error = std::string("SDL video does not start: ") + SDL_GetError();
        return c;
    }
    c->_sdlStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* w = SDL_CreateWindow("flushpoint test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
        c->_error = std::string("no GL window: ") + SDL_GetError();
        return c;
    }
    c->_window = w;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        c->_error = std::string("no GLES 3.0 context: ") + SDL_GetError();
        return c;
    }
    c->_context = ctx;
    KeepDriverLoaded();
    SDL_GL_MakeCurrent(w, ctx);
    SDL_GL_SetSwapInterval(0);
    return c;
}

GlTestContext::~GlTestContext()
{
    if (_context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    // SDL video stays up until the process ends. Quitting it unloads the GL driver, which leaves the
    // driver's own allocations unreachable, and LeakSanitizer would report them as leaks of the tests.
}

void GlTestContext::MakeCurrent()
{
    if (_context)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context));
}

void GlTestContext::Present()
{
    if (!_context)
        return;
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    glFinish();
}

void GlTestContext::Finish()
{
    if (_context)
        glFinish();
}

} // namespace testsupport
