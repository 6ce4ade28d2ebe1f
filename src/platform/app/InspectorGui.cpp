/*
 * Runs Dear ImGui on the window and draws the inspector with it. Start creates the context and
 * both backends, and until it succeeds the event, query and draw calls do nothing or answer false.
 * Draw wraps one ImGui frame around DrawFrame, which shows timings and counts, walks the scene
 * tree through DrawObject and then lets the Inspector service's panels draw themselves. Shutdown
 * undoes whatever Start achieved, even partly, and leaves the object ready for another Start.
 */
#include "platform/app/InspectorGui.h"

#include "platform/app/Inspector.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace platform {

// Holds the ImGui state out of the header. The flags record how far Start got, so Shutdown closes
// only what was opened.
struct InspectorGui::Impl {
    bool started = false;
    bool sdlBackend = false;
    bool glBackend = false;
    ImGuiContext* context = nullptr;
    // Demangled once per component type; later frames only look the name up.
    std::unordered_map<std::type_index, std::string> typeNames;

    // Falls back to the raw type name when demangling fails. The returned reference survives later
    // insertions, because an unordered_map does not move its elements when it grows.
    const std::string& TypeName(const Component& c)
    {
        std::type_index key(typeid(c));
        auto it = typeNames.find(key);
        if (it != typeNames.end())
            return it->second;
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : typeid(c).name();
        // __cxa_demangle allocates with malloc, so the buffer is released with free once its text
        // has been copied; free accepts null.
        std::free(demangled);
        return typeNames.emplace(key, std::move(name)).first->second;
    }

    void DrawObject(GameObject& go);
    void DrawFrame(Engine& engine, Inspector& inspector, const ScreenMetrics& m);
};

// Defined here, like the destructor, because unique_ptr needs the complete Impl to create and
// delete it.
InspectorGui::InspectorGui() : _impl(std::make_unique<Impl>())
{}

InspectorGui::~InspectorGui()
{
    Shutdown();
}

bool InspectorGui::Start(SDL_Window* window, void* glContext)
{
    if (_impl->started)
        return true;
    Impl& d = *_impl;
    IMGUI_CHECKVERSION();
    d.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini in the working directory
    ImGui::StyleColorsDark();
    d.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    d.glBackend = d.sdlBackend && ImGui_ImplOpenGL3_Init("#version 300 es");
    // glBackend stays false when either backend fails, so one test covers both. Shutdown then
    // closes the SDL backend if it did start, and destroys the context.
    if (!d.glBackend) {
        Log::Warning("inspector: Dear ImGui could not start on this window; F1 does nothing");
        Shutdown();
        return false;
    }
    d.started = true;
    return true;
}

// Goes in the reverse order of Start: the backends still use the context, so it is destroyed last.
// Without a context there is nothing to do, which lets the destructor follow an explicit call.
void InspectorGui::Shutdown()
{
    Impl& d = *_impl;
    if (!d.context)
        return;
    if (d.glBackend)
        ImGui_ImplOpenGL3_Shutdown();
    if (d.sdlBackend)
        ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(d.context);
    // Clears the flags and the context pointer, so a later Start begins from nothing.
    d = Impl{};
}

bool InspectorGui::IsStarted() const
{
    return _impl->started;
}

void InspectorGui::ProcessEvent(const SDL_Event& event)
{
    if (_impl->started)
        ImGui_ImplSDL2_ProcessEvent(&event);
}

// `started` is tested first because GetIO needs a live context.
bool InspectorGui::WantsPointer() const
{
    return _impl->started && ImGui::GetIO().WantCaptureMouse;
}

bool InspectorGui::WantsKeyboard() const
{
    return _impl->started && ImGui::GetIO().WantCaptureKeyboard;
}

// The backends' NewFrame calls come before ImGui::NewFrame, since they supply the display size,
// timing and input it works from. Render must finish the frame before its draw data is handed to
// OpenGL.
void InspectorGui::Draw(Engine& engine, Inspector& inspector, const ScreenMetrics& metrics)
{
    if (!_impl->started)
        return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    _impl->DrawFrame(engine, inspector, metrics);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void InspectorGui::Impl::DrawObject(GameObject& go)
{
    // Every node has the label "object", so the address keeps their IDs apart. An open node also
    // stays open when its name or the inactive suffix changes.
    ImGui::PushID(&go);
    bool inactive = !go.activeInHierarchy();
    if (inactive)
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const auto& children = go.transform().children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick;
    bool open = ImGui::TreeNodeEx("object", flags, "%s%s", go.name().c_str(), inactive ? " (inactive)" : "");
    // Popped before the details and children are drawn, so the grey covers just this object's
    // label.
    if (inactive)
        ImGui::PopStyleColor();
    if (open) {
        Vector3 p = go.transform().position();
        ImGui::TextDisabled("tag %s, layer %d, at (%.2f, %.2f, %.2f)", go.tag().c_str(), go.layer(), p.x, p.y,
                            p.z);
        for (const auto& c : go.components())
            ImGui::BulletText("%s%s", TypeName(*c).c_str(), c->enabled() ? "" : " (disabled)");
        for (Transform* child : children)
            DrawObject(child->gameObject());
        // TreePop matches a node that is open; PopID below is needed in both cases.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void InspectorGui::Impl::DrawFrame(Engine& engine, Inspector& inspector, const ScreenMetrics& m)
{
    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f), ImGuiCond_FirstUseEver);
    // Leaves 8 units free on each side of a narrow window: a width of 320 gives min(400, 304) =
    // 304.
    float width = std::min(400.0f, float(m.windowWidth) - 16.0f);
    ImGui::SetNextWindowSize(ImVec2(width, float(m.windowHeight) * 0.6f), ImGuiCond_FirstUseEver);
    // ImGui requires End even when Begin returns false for a collapsed window.
    if (!ImGui::Begin("Inspector (F1)")) {
        ImGui::End();
        return;
    }
    if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) {
        const auto& times = inspector.FrameTimes();
        int count = inspector.FrameTimeCount();
        float sum = 0.0f, worst = 0.0f;
        // The ring fills from index 0, so the first `count` entries are the valid ones; their
        // order does not matter for a sum or a maximum.
        for (int i = 0; i < count; ++i) {
            sum += times[i];
            worst = std::max(worst, times[i]);
        }
        float mean = count > 0 ? sum / float(count) : 0.0f;
        char overlay[64];
        std::snprintf(overlay, sizeof overlay, "%.2f ms mean, %.2f ms worst", mean, worst);
        // The offset makes the graph start at the oldest sample. The scale reaches at least 33.4
        // ms, so small jitter stays small, while a 50 ms frame stretches it to 50.
        ImGui::PlotLines("##frame ms", times.data(), count, inspector.FrameTimeOffset(), overlay, 0.0f,
                         std::max(33.4f, worst), ImVec2(-1.0f, 60.0f));
        // A mean of 20 ms shows as 50 fps; with no frames recorded the guard shows 0 and avoids a
        // division by zero.
        ImGui::Text("%.0f fps over %d frames", mean > 0.0f ? 1000.0f / mean : 0.0f, count);
        ImGui::Text("frame %lld, time %.2f s, time scale %.2f",
                    static_cast<long long>(engine.time.frameCount), engine.time.time, engine.time.timeScale);
        ImGui::Text("window %dx%d, drawable %dx%d px, focus %s", m.windowWidth, m.windowHeight,
                    m.drawableWidth, m.drawableHeight, engine.HasFocus() ? "yes" : "no");
    }
    if (ImGui::CollapsingHeader("Counts", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Text("objects %d, components %d", engine.scene.ObjectCount(), engine.scene.ComponentCount());
        ImGui::Text("routines running %d", engine.routines.RunningCount());
    }
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
        for (GameObject* root : engine.scene.roots())
            DrawObject(*root);
    }
    // The panel's id keeps two panels with the same name from sharing one header state. An empty
    // draw function is skipped, as calling it would throw.
    inspector.ForEachPanel([](const Inspector::Panel& panel) {
        ImGui::PushID(panel.id);
        if (ImGui::CollapsingHeader(panel.name.c_str()) && panel.draw)
            panel.draw();
        ImGui::PopID();
    });
    ImGui::End();
}

} // namespace platform
