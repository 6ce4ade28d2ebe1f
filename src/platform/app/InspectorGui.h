#pragma once
// Draws the inspector with Dear ImGui over the window's GLES 3 context: frame time, counts, the scene tree
// with each object's components, then the panels registered on the Inspector service. ImGui starts the
// first time the inspector is shown and no ImGui frame runs while it is hidden. App folder only.

#include "platform/app/PointerMapping.h"

#include <memory>

struct SDL_Window;
union SDL_Event;

namespace platform {

class Engine;
class Inspector;

class InspectorGui {
public:
    InspectorGui();
    ~InspectorGui(); ///< shuts ImGui down; the GL context must still be current
    InspectorGui(const InspectorGui&) = delete;
    InspectorGui& operator=(const InspectorGui&) = delete;

    /// Starts ImGui with its SDL2 and GLES 3 backends on `window`; false (and a warning) when it cannot.
    bool Start(SDL_Window* window, void* glContext);
    void Shutdown();
    bool IsStarted() const;

    /// Hands an event to ImGui (only while it is shown, from the window loop).
    void ProcessEvent(const SDL_Event& event);
    /// True when the pointer is over an inspector window, so a press there is not the game's.
    bool WantsPointer() const;
    /// True when an inspector widget has the keyboard.
    bool WantsKeyboard() const;

    /// One ImGui frame into the current framebuffer.
    void Draw(Engine& engine, Inspector& inspector, const ScreenMetrics& metrics);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace platform
