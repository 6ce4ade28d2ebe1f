#pragma once
// The UI layer: canvases of rect-transformed objects with groups, images, texts, buttons, a joystick and
// world-anchored items; pointer-event dispatch and the triangles the renderer draws over the 3D view.
// Everything here runs on the CPU without a GL context; it knows the renderer only through DrawList2D and
// Renderer::AddOverlay, and never touches SDL or GL.
//
// UiSystem is the engine service behind it. It is made on first use (UiSystem::Get, or the first canvas)
// and then, every frame: in the Input phase sizes the root canvases to the screen and dispatches the
// frame's pointer events; in the Render phase (before the renderer) places world-anchored items; and, when
// a Renderer service exists, fills the renderer's overlay list through BuildDrawList.

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiMesh.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Canvas;
class Font;
class GridLayout;
class RectTransform;
class Renderer;
class WorldAnchor;

class UiSystem final : public EngineService {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    /// Creates the engine's UI system and hooks it into the frame; once per engine (the app or the test
    /// fixture that owns the engine calls it).
    static UiSystem& Install(Engine& engine);
    /// The running engine's UI system; asserts that it is installed.
    static UiSystem& Get();
    /// The running engine's UI system, or null when none is installed.
    static UiSystem* Current();

    // ---- fonts and sprites
    /// Loads the font at `path` for every text without its own font; false (and a warning) keeps the old
    /// one. Without a call the first of Comfortaa Bold and DejaVu Sans Bold is loaded on first use.
    bool SetFontPath(const std::string& path);
    /// The UI font, loaded on first use; null when no font file could be read.
    Font* DefaultFont();
    const SpriteAtlas& sprites() const { return _sprites; }
    /// Reads the built-in sprites' files again and shows them at once. False with `error` when they fail
    /// to load or the image changed size (that takes a restart): the sprites shown before stay.
    [[nodiscard]] bool ReloadSprites(std::string& error);
    /// The built-in sprite of that name; null and a warning when there is none.
    const Sprite* GetSprite(std::string_view name) const;

    // ---- input
    float pixelDragThreshold = 10.0f; ///< [Units: px] how far a press moves before a drag begins
    /// Dispatches pointer events to UI handlers; the Input hook calls it with the frame's events.
    void ProcessPointerEvents(std::span<const PointerEvent> events);
    /// The object of the topmost raycast-target graphic under `screen` [Units: px], or null.
    GameObject* Raycast(Vector2 screen);
    /// Whether a pointer is down now and went down on a UI handler (the game should ignore it).
    bool IsPointerCaptured(int pointerId) const;

    // ---- drawing
    /// Sizes every root canvas for a `width` x `height` pixel window.
    void UpdateCanvases(int width, int height);
    /// Replaces `list` with the triangles of every active root canvas (ascending sorting order, then in
    /// order of enabling), for a `width` x `height` pixel window. Allocation-free once the list has grown.
    void BuildDrawList(DrawList2D& list, int width, int height);
    /// Places every enabled WorldAnchor; the Render hook calls it before the renderer draws.
    void RefreshWorldAnchors();
    /// Registers BuildDrawList as an overlay of `renderer` (done by itself once a Renderer service exists).
    void AttachRenderer(Renderer& renderer);

    // ---- registration (the components call these)
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    void RegisterAnchor(WorldAnchor* anchor);
    void UnregisterAnchor(WorldAnchor* anchor);
    void RegisterLayout(GridLayout* layout);
    void UnregisterLayout(GridLayout* layout);
    /// Applies every enabled layout component (done before hit testing and before drawing).
    void UpdateLayouts();
    int canvasCount() const { return static_cast<int>(_canvases.size()); }

private:
    struct PointerState {
        PointerEventData data;
        bool down = false;
    };
    struct Affine {
        float scale = 1.0f;
        Vector2 offset{0.0f};
    };

    void SortCanvases();
    void DrawNode(RectTransform& rt, RectTransform* parent, UiMeshWriter& out, float alpha, Affine extra,
                  ClipRect clip);
    GameObject* RaycastNode(RectTransform& rt, RectTransform* parent, Vector2 screen);
    PointerState& StateFor(int pointerId);
    void TryAttachRenderer();
    void UseFont(std::unique_ptr<Font> font);
    /// Decodes the sprites' image on the first draw; headless runs never call it.
    void EnsureSpritePixels();

    Engine& _engine;
    std::vector<Canvas*> _canvases; ///< sorted by sortingOrder, stable
    std::vector<WorldAnchor*> _anchors;
    std::vector<GridLayout*> _layouts;
    std::vector<PointerState> _pointers;
    SpriteAtlas _sprites;
    bool _spritePixelsTried = false;
    std::unique_ptr<Font> _font;
    std::string _fontPath;
    bool _fontTried = false;
    Renderer* _renderer = nullptr;
    int _overlayId = -1;
    int _inputHook = 0;
    int _renderHook = 0;
};

} // namespace platform
