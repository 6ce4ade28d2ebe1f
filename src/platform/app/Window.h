#pragma once
// The game's window: SDL video, one resizable, high-DPI-aware window and a current GLES 3.0 context. On
// SDL's offscreen driver (EGL on the software renderer) the same window renders with no display at all.
// SDL's types stay behind a pointer; only the app folder calls SDL.

#include "platform/app/PointerMapping.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

enum class WindowStatus {
    Ok,
    NoVideo,   ///< SDL's video could not start (no usable driver)
    NoWindow,  ///< the window could not be made
    NoContext, ///< no GLES 3.0 context on this driver
};

/// How the window opens; every field has the game's default.
struct WindowSettings {
    std::string title = "Flushpoint";
    int width = 540;  ///< [Units: window units] [Limit: 64..8192] portrait by default
    int height = 960; ///< [Units: window units] [Limit: 64..8192]
    std::string
        videoDriver; ///< SDL video driver to use ("offscreen"); empty: SDL_VIDEODRIVER or SDL's choice
};

class AppWindow {
public:
    AppWindow();
    ~AppWindow(); ///< closes the window and stops SDL's video
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    /// Starts SDL's video, opens the window and makes its GLES 3.0 context current. On failure returns the
    /// reason, keeps a sentence in Error() and leaves nothing open.
    WindowStatus Open(const WindowSettings& settings);
    /// Destroys the context and the window and stops SDL's video; safe when closed.
    void Close();
    bool IsOpen() const;
    /// Why the last Open failed, for the player.
    const std::string& Error() const;

    /// SDL's video driver: "x11", "wayland", "offscreen"...; empty when closed.
    std::string VideoDriver() const;
    /// True on a driver with no display (offscreen or dummy): nothing is shown and vsync means nothing.
    bool IsOffscreen() const;
    /// GL_VERSION of the context, e.g. "OpenGL ES 3.2 Mesa 22.3.6".
    std::string ContextVersion() const;

    /// The window and drawable sizes now (they change on resize and differ on high-DPI screens).
    ScreenMetrics Metrics() const;
    /// Asks for vsync; true when the driver accepted (Xvfb refuses; offscreen accepts and ignores it).
    bool SetVsync(bool on);
    /// The display's refresh rate [Units: Hz]; 0 when unknown.
    int DisplayRefreshRate() const;
    /// Allows or blocks the screen saver while the game runs.
    void SetScreenSaverAllowed(bool allowed);
    /// Presents the frame drawn into the back buffer.
    void SwapBuffers();

    /// For the inspector's backends, which speak SDL themselves.
    SDL_Window* NativeWindow() const;
    void* NativeContext() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace platform
