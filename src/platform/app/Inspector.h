#pragma once
// The inspector's registration point: an engine service where any folder or the game adds its own panel
// (pools in use, running tweens, game state...). A panel is a function that makes Dear ImGui calls; it
// runs only while the inspector is shown (F1 in the window). Header-only, so a folder can add a panel
// without linking the app layer (it links the ImGui library for its own calls).
//
//   if (auto* inspector = engine.GetService<platform::Inspector>())
//       inspector->AddPanel("Pools", [this] { ImGui::Text("in use: %d", InUse()); });

#include "platform/core/Engine.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Inspector final : public EngineService {
public:
    using PanelFn = std::function<void()>;
    struct Panel {
        int id = 0;
        std::string name; ///< the panel's collapsing header
        PanelFn draw;
        bool removed = false; ///< removed while panels were drawing; erased after
    };
    static constexpr int kFrameHistory = 240; ///< frames kept for the frame-time graph

    /// Adds a panel drawn after the built-in ones, in adding order; returns an id for RemovePanel.
    int AddPanel(std::string name, PanelFn draw)
    {
        // Added while panels draw: joins after the loop, so the vector never moves under a running panel.
        (_drawing ? _added : _panels).push_back({_nextId, std::move(name), std::move(draw)});
        return _nextId++;
    }
    /// Removes a panel; unknown ids are ignored. A panel may remove itself (or another) while it draws.
    void RemovePanel(int id)
    {
        for (std::vector<Panel>* list : {&_panels, &_added})
            for (auto it = list->begin(); it != list->end(); ++it)
                if (it->id == id) {
                    if (_drawing)
                        it->removed = true;
                    else
                        list->erase(it);
                    return;
                }
    }
    /// Calls fn(panel) for every panel in adding order; removals made meanwhile take effect after.
    template <class Fn> void ForEachPanel(Fn&& fn)
    {
        _drawing = true;
        for (size_t i = 0; i < _panels.size(); ++i)
            if (!_panels[i].removed)
                fn(static_cast<const Panel&>(_panels[i]));
        _drawing = false;
        for (Panel& p : _added)
            _panels.push_back(std::move(p));
        _added.clear();
        std::erase_if(_panels, [](const Panel& p) { return p.removed; });
    }
    /// Panels registered now (a removal made while drawing already counts).
    int PanelCount() const
    {
        int n = 0;
        for (const std::vector<Panel>* list : {&_panels, &_added})
            for (const Panel& p : *list)
                n += p.removed ? 0 : 1;
        return n;
    }

    bool IsVisible() const { return _visible; }           ///< shown in the window now
    void SetVisible(bool visible) { _visible = visible; } ///< the window loop starts ImGui when first shown
    void Toggle() { _visible = !_visible; }               ///< what F1 does

    /// Records one frame's real duration for the graph [Units: ms].
    void RecordFrameTime(float ms)
    {
        _frameMs[_frameHead] = ms;
        _frameHead = (_frameHead + 1) % kFrameHistory;
        if (_frameCount < kFrameHistory)
            ++_frameCount;
    }
    /// The recorded frame times, oldest first from FrameTimeOffset() in a ring of kFrameHistory.
    const std::array<float, kFrameHistory>& FrameTimes() const { return _frameMs; }
    /// Index of the oldest
    int FrameTimeOffset() const { return _frameCount < kFrameHistory ? 0 : _frameHead; }
    int FrameTimeCount() const { return _frameCount; } ///< frames recorded, at most kFrameHistory

private:
    std::vector<Panel> _panels, _added;
    std::array<float, kFrameHistory> _frameMs{};
    int _frameHead = 0;
    int _frameCount = 0;
    int _nextId = 1;
    bool _visible = false;
    bool _drawing = false;
};

} // namespace platform
