/*
 * Binds a table of SDL function pointers once per process and hands out the same table afterwards.
 * The desktop build looks each name up in the shared library, while the browser build takes the
 * linked functions' addresses. Callers go through LoadSdl first, which can report a failure; Sdl
 * then only asserts.
 */
#include "platform/sdl/SdlCalls.h"

#include "platform/core/Assert.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace platform {

namespace {

struct Bound {
    SdlCalls calls;
    bool ok = false;
    std::string error;
};

Bound Bind()
{
    Bound b;
#ifdef __EMSCRIPTEN__
#define FP_SDL_BIND(name) b.calls.name = &::name;
    FP_SDL_CALLS(FP_SDL_BIND)
#undef FP_SDL_BIND
#else
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // dlerror may return null, which must not reach std::string.
        const char* why = dlerror();
        b.error = std::string("cannot load SDL: ") + (why ? why : "libSDL2-2.0.so.0 not found");
        return b;
    }
// Expanded once per table entry; the first missing symbol returns early with ok still false.
#define FP_SDL_BIND(name)                                                                                    \
    b.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                                   \
    if (!b.calls.name) {                                                                                     \
        b.error = "cannot load SDL: its library lacks " #name;                                               \
        return b;                                                                                            \
    }
    FP_SDL_CALLS(FP_SDL_BIND)
#undef FP_SDL_BIND
#endif
    b.ok = true;
    return b;
}

const Bound& Library()
{
    // The static keeps a failure too: a later call returns the same error without retrying.
    static const Bound bound = Bind();
    return bound;
}

} // namespace

const SdlCalls* LoadSdl(std::string* whyNot)
{
    const Bound& b = Library();
    if (!b.ok && whyNot)
        *whyNot = b.error;
    return b.ok ? &b.calls : nullptr;
}

const SdlCalls& Sdl()
{
    const SdlCalls* calls = LoadSdl();
    FP_ASSERT(calls, "SDL is called before LoadSdl() succeeded");
    return *calls;
}

} // namespace platform
