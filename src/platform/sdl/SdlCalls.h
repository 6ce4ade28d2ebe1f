#pragma once
// SDL2's entry points as one table: on the desktop the library is opened (dlopen) the first time a
// window or a sound device is asked for, so a headless run never maps it, nor the forty-odd libraries
// it pulls in (X11, Wayland, PulseAudio, ALSA, D-Bus...). The browser build links SDL and the table
// holds its functions as they are. For the .cpp files that speak SDL (the window, its loop, the input
// layer, the mixer output); no header of ours includes this one.

#include <SDL.h>

#include <string>

namespace platform {

// Every SDL call the game makes (and the inspector's SDL backend), each written once.
#define FP_SDL_CALLS(X)                                                                                      \
    X(SDL_InitSubSystem)                                                                                     \
    X(SDL_QuitSubSystem)                                                                                     \
    X(SDL_WasInit)                                                                                           \
    X(SDL_Quit)                                                                                              \
    X(SDL_GetError)                                                                                          \
    X(SDL_SetHint)                                                                                           \
    X(SDL_free)                                                                                              \
    X(SDL_PollEvent)                                                                                         \
    X(SDL_GetPerformanceCounter)                                                                             \
    X(SDL_GetPerformanceFrequency)                                                                           \
    X(SDL_GetCurrentVideoDriver)                                                                             \
    X(SDL_GetCurrentDisplayMode)                                                                             \
    X(SDL_CreateWindow)                                                                                      \
    X(SDL_DestroyWindow)                                                                                     \
    X(SDL_GetWindowSize)                                                                                     \
    X(SDL_GetWindowPosition)                                                                                 \
    X(SDL_GetWindowFlags)                                                                                    \
    X(SDL_GetWindowDisplayIndex)                                                                             \
    X(SDL_EnableScreenSaver)                                                                                 \
    X(SDL_DisableScreenSaver)                                                                                \
    X(SDL_GL_SetAttribute)                                                                                   \
    X(SDL_GL_CreateContext)                                                                                  \
    X(SDL_GL_DeleteContext)                                                                                  \
    X(SDL_GL_MakeCurrent)                                                                                    \
    X(SDL_GL_SetSwapInterval)                                                                                \
    X(SDL_GL_GetDrawableSize)                                                                                \
    X(SDL_GL_SwapWindow)                                                                                     \
    X(SDL_GetKeyboardFocus)                                                                                  \
    X(SDL_GetModState)                                                                                       \
    X(SDL_GetMouseFocus)                                                                                     \
    X(SDL_GetMouseState)                                                                                     \
    X(SDL_GetGlobalMouseState)                                                                               \
    X(SDL_CaptureMouse)                                                                                      \
    X(SDL_WarpMouseInWindow)                                                                                 \
    X(SDL_ShowCursor)                                                                                        \
    X(SDL_CreateSystemCursor)                                                                                \
    X(SDL_SetCursor)                                                                                         \
    X(SDL_FreeCursor)                                                                                        \
    X(SDL_GetClipboardText)                                                                                  \
    X(SDL_SetClipboardText)                                                                                  \
    X(SDL_GameControllerOpen)                                                                                \
    X(SDL_GameControllerGetButton)                                                                           \
    X(SDL_GameControllerGetAxis)

/// SDL's entry points, bound once per process; a member is named as the call it stands for.
struct SdlCalls {
#define FP_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    FP_SDL_CALLS(FP_SDL_MEMBER)
#undef FP_SDL_MEMBER
};

/// Opens SDL at the first call and binds every call of the table; later calls return the same table.
/// Null when the library or one of its calls is missing, with the reason in `whyNot` when given. The
/// library stays loaded for the rest of the process (its threads may still run inside it at exit).
const SdlCalls* LoadSdl(std::string* whyNot = nullptr);

/// The table once LoadSdl() has succeeded; asserts that it has.
const SdlCalls& Sdl();

} // namespace platform
