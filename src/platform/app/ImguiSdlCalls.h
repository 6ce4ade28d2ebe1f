#pragma once
// Read before Dear ImGui's SDL backend (compiled into this folder from the library's own sources, which
// stay as they are): each SDL call it makes goes through the table in platform/sdl, like the game's own,
// so that the desktop build links no SDL. Only that one source includes this header (-include).

#include "platform/sdl/SdlCalls.h"

#define FP_SDL_ROUTE(name) ::platform::Sdl().name
#define SDL_CaptureMouse FP_SDL_ROUTE(SDL_CaptureMouse)
#define SDL_CreateSystemCursor FP_SDL_ROUTE(SDL_CreateSystemCursor)
#define SDL_FreeCursor FP_SDL_ROUTE(SDL_FreeCursor)
#define SDL_GL_GetDrawableSize FP_SDL_ROUTE(SDL_GL_GetDrawableSize)
#define SDL_GameControllerGetAxis FP_SDL_ROUTE(SDL_GameControllerGetAxis)
#define SDL_GameControllerGetButton FP_SDL_ROUTE(SDL_GameControllerGetButton)
#define SDL_GameControllerOpen FP_SDL_ROUTE(SDL_GameControllerOpen)
#define SDL_GetClipboardText FP_SDL_ROUTE(SDL_GetClipboardText)
#define SDL_GetCurrentVideoDriver FP_SDL_ROUTE(SDL_GetCurrentVideoDriver)
#define SDL_GetGlobalMouseState FP_SDL_ROUTE(SDL_GetGlobalMouseState)
#define SDL_GetKeyboardFocus FP_SDL_ROUTE(SDL_GetKeyboardFocus)
#define SDL_GetModState FP_SDL_ROUTE(SDL_GetModState)
#define SDL_GetMouseFocus FP_SDL_ROUTE(SDL_GetMouseFocus)
#define SDL_GetMouseState FP_SDL_ROUTE(SDL_GetMouseState)
#define SDL_GetPerformanceCounter FP_SDL_ROUTE(SDL_GetPerformanceCounter)
#define SDL_GetPerformanceFrequency FP_SDL_ROUTE(SDL_GetPerformanceFrequency)
#define SDL_GetWindowFlags FP_SDL_ROUTE(SDL_GetWindowFlags)
#define SDL_GetWindowPosition FP_SDL_ROUTE(SDL_GetWindowPosition)
#define SDL_GetWindowSize FP_SDL_ROUTE(SDL_GetWindowSize)
#define SDL_SetClipboardText FP_SDL_ROUTE(SDL_SetClipboardText)
#define SDL_SetCursor FP_SDL_ROUTE(SDL_SetCursor)
#define SDL_SetHint FP_SDL_ROUTE(SDL_SetHint)
#define SDL_ShowCursor FP_SDL_ROUTE(SDL_ShowCursor)
#define SDL_WarpMouseInWindow FP_SDL_ROUTE(SDL_WarpMouseInWindow)
#define SDL_free FP_SDL_ROUTE(SDL_free)
