/*
 * Runs the UI once per frame over non-owning lists of canvases, layouts and world anchors. The
 * Input hook sizes canvases, applies layouts and only then hit-tests pointer events, so taps meet
 * current positions; the Render hook then places anchors, and the renderer's overlay callback
 * rebuilds the triangle list. Drawing and hit testing walk the same tree in opposite orders, so
 * what is drawn last is hit first. Press state is kept per pointer id between events, and sprites
 * live inside the font's atlas once a font is loaded.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldAnchor.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kAnchorHookOrder = -1000; ///< before the renderer's own Render hook, whatever its order

/// The nearest object from `start` up whose components include an enabled handler of kind I.
template <class I> GameObject* FindHandler(GameObject* start)
{
    // Starts at the object itself and climbs, so a hit on a button's icon finds the button. An
    // object whose matching component is disabled is passed over and the climb goes on; a null
    // start gives null.
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        for (const auto& c : go.components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get()))
                return &go;
    }
    return nullptr;
}

/// Calls `fn` on every enabled handler of kind I on `go`.
template <class I, class F> void Execute(GameObject* go, F&& fn)
{
    // Callers pass the result of a search or a stored target straight in, and either may be null.
    if (!go)
        return;
    // By index: a handler may add components to its object.
    for (size_t i = 0; i < go->components().size(); ++i) {
        // Fetched again on each pass, because a component added by a handler can reallocate the
        // vector.
        Component* c = go->components()[i].get();
        if (!c->isActiveAndEnabled())
            continue;
        // No break here: two components of the same kind on one object both get the call.
        if (I* h = dynamic_cast<I*>(c))
            fn(*h);
    }
}

ClipRect Intersect(const ClipRect& a, const ClipRect& b, bool& empty)
{
    // A disjoint result needs its own flag, because a returned width of 0 would read as "no
    // clipping" and show what should be hidden. For example, {0, 0, 100, 50} and {80, 20, 60, 60}
    // give x 80 to 100 and y 20 to 50, so {80, 20, 20, 30}.
    empty = false;
    if (a.width == 0)
        return b;
    if (b.width == 0)
        return a;
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rects that only share an edge count as disjoint.
    if (x1 <= x0 || y1 <= y0) {
        empty = true;
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

UiSystem::UiSystem(Engine& engine) : _engine(engine)
{
    // The index only: the image is decoded when the UI is first drawn (EnsureSpritePixels).
    std::string error;
    if (!LoadDefaultSprites(_sprites, false, error))
        Log::Error("ui: {}", error);
    // The order matters: layouts work on sized canvases, and pointer events are tested against the
    // result. The renderer is looked for last and again each frame, since its service may be added
    // after this one.
    _inputHook = _engine.AddHook(Phase::Input, [this] {
        UpdateCanvases(_engine.input.screenWidth, _engine.input.screenHeight);
        UpdateLayouts();
        ProcessPointerEvents(_engine.input.PointerEvents());
        TryAttachRenderer();
    });
    _renderHook = _engine.AddHook(
        Phase::Render, [this] { RefreshWorldAnchors(); }, kAnchorHookOrder);
    _canvases.reserve(8);
    _anchors.reserve(64);
    _layouts.reserve(8);
    _pointers.reserve(4);
}

UiSystem::~UiSystem()
{
    // Both hooks capture this, so they must not outlive the object; the same holds for the overlay
    // callback below.
    _engine.RemoveHook(_inputHook);
    _engine.RemoveHook(_renderHook);
    // A renderer added after this service is gone already (services go in reverse order): only a renderer
    // still present may be told.
    if (_renderer && _engine.GetService<Renderer>() == _renderer)
        _renderer->RemoveOverlay(_overlayId);
}

UiSystem& UiSystem::Install(Engine& engine)
{
    FP_ASSERT(engine.GetService<UiSystem>() == nullptr, "UiSystem is installed once per engine");
    // Where the assert does not stop the program, a second call returns the existing system
    // instead of adding another.
    if (UiSystem* ui = engine.GetService<UiSystem>())
        return *ui;
    return engine.AddService(std::make_unique<UiSystem>(engine));
}

UiSystem& UiSystem::Get()
{
    return RequireService<UiSystem>("a UI object is used before UiSystem::Install on this engine");
}

UiSystem* UiSystem::Current()
{
    return CurrentService<UiSystem>();
}

// ---- fonts and sprites

bool UiSystem::SetFontPath(const std::string& path)
{
    // Loaded into a local first, so a file that fails to load leaves the current font and path in
    // place.
    auto font = std::make_unique<Font>();
    if (!font->Load(path))
        return false;
    UseFont(std::move(font));
    _fontPath = path;
    _fontTried = true;
    return true;
}

Font* UiSystem::DefaultFont()
{
    if (!_font && !_fontTried) {
        // Set before the attempt, so a missing or unreadable font is tried and logged once, not on
        // each draw.
        _fontTried = true;
        std::string path = _fontPath.empty() ? Font::FindDefaultPath() : _fontPath;
        if (path.empty()) {
            Log::Warning("ui: no font found (fonts-comfortaa or fonts-dejavu-core); texts will not be drawn");
        } else {
            auto font = std::make_unique<Font>();
            if (font->Load(path))
                UseFont(std::move(font));
        }
    }
    return _font.get();
}

void UiSystem::UseFont(std::unique_ptr<Font> font)
{
    // The sprites move into the font's atlas, so images and texts share one texture and a screen draws
    // in one batch (split only by masks).
    font->ReserveTop(_sprites.texture);
    // Must come before the old font is released on the next line, so the sprites no longer refer
    // to its atlas when it is destroyed.
    _sprites.Retarget(&font->atlas());
    _font = std::move(font);
}

void UiSystem::EnsureSpritePixels()
{
    if (_spritePixelsTried)
        return;
    // Marked before decoding, so a failed image is reported once and not decoded again on each
    // frame.
    _spritePixelsTried = true;
    std::string error;
    if (!LoadDefaultSpritePixels(_sprites.texture, error)) {
        Log::Error("ui: {}", error);
        return;
    }
    // With a font present, its atlas already has room reserved for the sprites and gets their
    // pixels here. With none, UseFont later passes it the decoded texture.
    if (_font)
        _font->FillReserved(_sprites.texture);
}

bool UiSystem::ReloadSprites(std::string& error)
{
    if (!ReloadDefaultSprites(error))
        return false;
    // Everything is loaded into a separate atlas and checked before _sprites is touched, so the
    // early returns leave the shown sprites as they were.
    SpriteAtlas fresh;
    if (!LoadDefaultSprites(fresh, true, error))
        return false;
    // The space reserved in the font's atlas was made for the old image's size, so only an image
    // of equal width and height can take its place.
    if (fresh.texture.width != _sprites.texture.width || fresh.texture.height != _sprites.texture.height) {
        error = "assets/ui/sprites.png: the atlas changed size; restart the game to see it";
        return false;
    }
    _sprites.UpdateFrom(fresh);
    // The frames were just updated from an atlas that knows nothing of the font, so they are
    // pointed at the font's atlas again.
    if (_font)
        _sprites.Retarget(&_font->atlas());
    _sprites.texture.rgba = std::move(fresh.texture.rgba);
    // The pixels changed in place at the same size; the version number is what records that.
    ++_sprites.texture.version;
    // The pixels are loaded now, so a first draw after this must not decode them again.
    _spritePixelsTried = true;
    if (_font)
        _font->FillReserved(_sprites.texture);
    return true;
}

const Sprite* UiSystem::GetSprite(std::string_view name) const
{
    const Sprite* s = _sprites.Find(name);
    if (!s)
        Log::Warning("ui: no sprite named '{}'", name);
    return s;
}

// ---- registration

void UiSystem::RegisterCanvas(Canvas* canvas)
{
    // Registering twice keeps the first place in the list. Canvases of equal sortingOrder stay in
    // the order they were registered.
    if (std::find(_canvases.begin(), _canvases.end(), canvas) == _canvases.end())
        _canvases.push_back(canvas);
    SortCanvases();
}

void UiSystem::UnregisterCanvas(Canvas* canvas)
{
    std::erase(_canvases, canvas);
}

void UiSystem::RegisterAnchor(WorldAnchor* anchor)
{
    if (std::find(_anchors.begin(), _anchors.end(), anchor) == _anchors.end())
        _anchors.push_back(anchor);
}

void UiSystem::UnregisterAnchor(WorldAnchor* anchor)
{
    std::erase(_anchors, anchor);
}

void UiSystem::RegisterLayout(GridLayout* layout)
{
    if (std::find(_layouts.begin(), _layouts.end(), layout) == _layouts.end())
        _layouts.push_back(layout);
}

void UiSystem::UnregisterLayout(GridLayout* layout)
{
    std::erase(_layouts, layout);
}

void UiSystem::UpdateLayouts()
{
    // By index, so a layout registered while another is applied does not invalidate the loop.
    for (size_t i = 0; i < _layouts.size(); ++i)
        _layouts[i]->Apply();
}

void UiSystem::SortCanvases()
{
    // Insertion sort: stable, allocation-free, and linear when nothing moved (the usual frame).
    for (size_t i = 1; i < _canvases.size(); ++i) {
        Canvas* c = _canvases[i];
        size_t j = i;
        // Strictly greater keeps equal orders in place, which makes the sort stable. Orders 0, 5,
        // 2 become 0, 2, 5: the 5 moves up one slot and the 2 drops into the gap.
        while (j > 0 && _canvases[j - 1]->sortingOrder > c->sortingOrder) {
            _canvases[j] = _canvases[j - 1];
            --j;
        }
        _canvases[j] = c;
    }
}

void UiSystem::TryAttachRenderer()
{
    if (_renderer)
        return;
    if (Renderer* r = _engine.GetService<Renderer>())
        AttachRenderer(*r);
}

void UiSystem::AttachRenderer(Renderer& renderer)
{
    if (_renderer == &renderer)
        return;
    // The stored pointer is used only if the engine still holds that renderer; otherwise it may
    // already be destroyed.
    if (_renderer && _engine.GetService<Renderer>() == _renderer)
        _renderer->RemoveOverlay(_overlayId);
    _renderer = &renderer;
    _overlayId = renderer.AddOverlay(
        [this](DrawList2D& list, int width, int height) { BuildDrawList(list, width, height); });
}

// ---- drawing

void UiSystem::UpdateCanvases(int width, int height)
{
    for (Canvas* c : _canvases)
        c->Apply(width, height, _engine.input.safeArea);
}

void UiSystem::RefreshWorldAnchors()
{
    if (_anchors.empty())
        return;
    // One projection for the pass: anchors only move UI, never the camera.
    Camera* cam = Camera::main();
    Camera::ScreenProjection projection;
    if (cam)
        projection = cam->Projection();
    // Without a main camera the anchors are still refreshed, with null in place of a projection.
    for (size_t i = 0; i < _anchors.size(); ++i)
        _anchors[i]->Refresh(cam ? &projection : nullptr);
}

void UiSystem::BuildDrawList(DrawList2D& list, int width, int height)
{
    // Repeats the Input hook's sizing and layout with the size being drawn, so changes made since
    // then, or a different size, show in this frame.
    UpdateCanvases(width, height);
    UpdateLayouts();
    // Nothing here is told when a canvas's sortingOrder changes, so the order is checked again
    // before each use.
    SortCanvases();
    EnsureSpritePixels();
    Font* font = DefaultFont();
    if (font)
        font->BeginFrame();
    // A glyph atlas that grew during the build moved the v coordinates of the glyphs written before it grew:
    // build once more (rare: only while new sizes are first seen).
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Taken before any graphic writes, so the comparison after the loop shows whether this
        // attempt made the atlas grow.
        const int atlasHeight = font ? font->atlas().height : 0;
        list.Clear();
        UiMeshWriter out(list);
        out.SetDefaults(_sprites.Find("white"), font);
        for (size_t i = 0; i < _canvases.size(); ++i) {
            Canvas* c = _canvases[i];
            // A nested canvas is reached through its parent's tree; starting from it here too
            // would draw it twice.
            if (!c->isActiveAndEnabled() || !c->isRootCanvas())
                continue;
            if (RectTransform* rt = c->GetComponent<RectTransform>())
                DrawNode(*rt, nullptr, out, 1.0f, Affine{}, ClipRect{});
        }
        if (!font || font->atlas().height == atlasHeight)
            break;
    }
}

void UiSystem::DrawNode(RectTransform& rt, RectTransform* parent, UiMeshWriter& out, float alpha,
                        Affine extra, ClipRect clip)
{
    // alpha, extra and clip are passed by value: changes made here reach this node's subtree but
    // not its siblings.
    GameObject& go = rt.gameObject();
    if (!go.activeInHierarchy() || rt._hidden)
        return;
    // Has to precede any read of the matrix or screen rect. Parents are synced before their
    // children because the walk goes downwards.
    rt.SyncWith(parent);
    if (rt._group)
        alpha *= Clamp01(rt._group->alpha);
    if (alpha <= 0.0f)
        return; // a faded-out panel draws nothing below it
    const Matrix4& m = rt.transform().localToWorldMatrix();
    // The pivot stays put because the offset absorbs the change. With scale 1, offset 0, pivot x
    // 100 and a visual scale of 0.5, the new offset is (0 - 100) * 0.5 + 100 = 50, and 100 * 0.5 +
    // 50 is 100 again.
    if (rt._visualScale != 1.0f) {
        // Scale about the pivot's screen point, after whatever scaling the parents applied.
        Vector2 pivot = Vector2(m[3][0], m[3][1]) * extra.scale + extra.offset;
        extra.scale *= rt._visualScale;
        extra.offset = (extra.offset - pivot) * rt._visualScale + pivot;
    }
    if (rt._mask) {
        Rect r = rt.ScreenRect();
        Vector2 lo = r.min() * extra.scale + extra.offset, hi = r.max() * extra.scale + extra.offset;
        // Rounded outwards so partly covered pixels stay visible: an edge pair of 10.2 and 20.1
        // becomes x 10, width 11.
        ClipRect mine{static_cast<int>(std::floor(lo.x)), static_cast<int>(std::floor(lo.y)), 0, 0};
        mine.width = static_cast<int>(std::ceil(hi.x)) - mine.x;
        mine.height = static_cast<int>(std::ceil(hi.y)) - mine.y;
        // An empty mask must stop here, as a width of 0 passed on would switch clipping off for
        // the subtree.
        if (mine.width <= 0 || mine.height <= 0)
            return;
        bool empty = false;
        clip = Intersect(clip, mine, empty);
        if (empty)
            return;
    }
    bool culled = false;
    if (rt._graphic && clip.width > 0) {
        // Under a mask (a scrolling list), skip graphics wholly outside the clip; their children may still
        // reach inside, so only the graphic itself is skipped.
        Rect r = rt.ScreenRect();
        Vector2 lo = r.min() * extra.scale + extra.offset, hi = r.max() * extra.scale + extra.offset;
        culled =
            hi.x <= clip.x || hi.y <= clip.y || lo.x >= clip.x + clip.width || lo.y >= clip.y + clip.height;
    }
    // The parent's graphic is written before its children, so children appear on top of it.
    if (rt._graphic && !culled) {
        out.SetTransform(m, extra.scale, extra.offset);
        out.SetAlpha(alpha);
        out.SetClip(clip);
        rt._graphic->Populate(out);
    }
    const auto& children = rt.transform().children();
    // A child without a RectTransform is skipped along with its whole subtree.
    for (size_t i = 0; i < children.size(); ++i)
        if (RectTransform* child = children[i]->gameObject().GetComponent<RectTransform>())
            DrawNode(*child, &rt, out, alpha, extra, clip);
}

// ---- input

GameObject* UiSystem::Raycast(Vector2 screen)
{
    SortCanvases();
    // From the highest sorting order down, so the canvas drawn on top gets the first chance at the
    // point.
    for (size_t i = _canvases.size(); i-- > 0;) {
        Canvas* c = _canvases[i];
        if (!c->isActiveAndEnabled() || !c->isRootCanvas())
            continue;
        if (RectTransform* rt = c->GetComponent<RectTransform>())
            if (GameObject* hit = RaycastNode(*rt, nullptr, screen))
                return hit;
    }
    return nullptr;
}

GameObject* UiSystem::RaycastNode(RectTransform& rt, RectTransform* parent, Vector2 screen)
{
    GameObject& go = rt.gameObject();
    if (!go.activeInHierarchy() || rt._hidden)
        return nullptr;
    rt.SyncWith(parent);
    // Turns off hits for the whole subtree, not just the group's own object. Group alpha plays no
    // part in this walk.
    if (rt._group && !rt._group->blocksRaycasts)
        return nullptr;
    // Content scrolled out of a mask cannot be hit, even where its own rect covers the point.
    if (rt._mask && !rt.ContainsScreenPoint(screen))
        return nullptr;
    // Reverse draw order: later siblings, and children over their parent, are on top.
    const auto& children = rt.transform().children();
    for (size_t i = children.size(); i-- > 0;)
        if (RectTransform* child = children[i]->gameObject().GetComponent<RectTransform>())
            if (GameObject* hit = RaycastNode(*child, &rt, screen))
                return hit;
    // Tested only after the children have all missed, since they lie over this graphic.
    if (rt._graphic && rt._graphic->raycastTarget && rt._graphic->Raycast(screen))
        return &go;
    return nullptr;
}

UiSystem::PointerState& UiSystem::StateFor(int pointerId)
{
    for (PointerState& s : _pointers)
        if (s.data.pointerId == pointerId)
            return s;
    // States are reused by id and not removed. Adding one can reallocate the vector, so a
    // reference returned earlier is good only until a new id appears.
    _pointers.emplace_back();
    _pointers.back().data.pointerId = pointerId;
    return _pointers.back();
}

bool UiSystem::IsPointerCaptured(int pointerId) const
{
    // Once a drag has taken over, pointerPress may be null while pointerDrag is still set, so
    // either one counts as captured.
    for (const PointerState& s : _pointers)
        if (s.data.pointerId == pointerId)
            return s.down && (s.data.pointerPress || s.data.pointerDrag);
    return false;
}

void UiSystem::ProcessPointerEvents(std::span<const PointerEvent> events)
{
    for (const PointerEvent& e : events) {
        PointerState& s = StateFor(e.pointerId);
        PointerEventData& d = s.data;
        const bool release = e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel;

        if (e.phase == PointerPhase::Down && s.down) {
            // A down without its up (a lost event): end the old press without a click first.
            PointerEvent cancel = e;
            cancel.phase = PointerPhase::Cancel;
            // Ends the old press where it was last seen, not at the new touch, so its handlers get
            // a delta of zero.
            cancel.position = d.position;
            // Recurses one level only, because a Cancel does not enter this branch. It leaves
            // s.down false, so the new press starts with no delta.
            ProcessPointerEvents(std::span<const PointerEvent>(&cancel, 1));
        }
        // Computed before the stored position is overwritten on the next line.
        d.delta = s.down ? e.position - d.position : Vector2(0.0f);
        d.position = e.position;

        if (e.phase == PointerPhase::Down) {
            s.down = true;
            d.pressPosition = e.position;
            d.dragging = false;
            // Reset for each press before the handlers receive the data. While it is false, the
            // first move starts the drag, whatever its distance.
            d.useDragThreshold = true;
            d.eligibleForClick = true;
            GameObject* hit = Raycast(e.position);
            d.pointerCurrentRaycast = hit;
            // The nearest down handler takes the press; a click handler is looked for only if
            // there is none. The drag target is searched for separately, so a button inside a list
            // can have the press while the list has the drag.
            GameObject* press = FindHandler<IPointerDownHandler>(hit);
            if (!press)
                press = FindHandler<IPointerClickHandler>(hit);
            d.pointerPress = press;
            Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
            GameObject* drag = FindHandler<IDragHandler>(hit);
            d.pointerDrag = drag;
            Execute<IInitializePotentialDragHandler>(
                drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
        } else if (e.phase == PointerPhase::Move) {
            if (!s.down)
                continue; // hovering: nothing on a touch screen listens
            GameObject* drag = d.pointerDrag.Get();
            if (!drag)
                continue;
            // The distance is measured from where the press began, not from the last event. With
            // the default of 10, a press at (100, 100) starts dragging at (106, 108), which is
            // exactly 10 away.
            if (!d.dragging &&
                (!d.useDragThreshold || glm::length(e.position - d.pressPosition) >= pixelDragThreshold)) {
                GameObject* press = d.pointerPress.Get();
                // When one object holds both press and drag, it keeps the press and can still be
                // clicked on release.
                if (press && press != drag) {
                    // Dragging something else (a list under a button) takes the press away from the button.
                    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                    d.eligibleForClick = false;
                    d.pointerPress = nullptr;
                }
                d.dragging = true;
                // The move that begins a drag also delivers the first OnDrag, right after
                // OnBeginDrag.
                Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            }
            if (d.dragging)
                Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
        } else if (release) {
            if (!s.down)
                continue;
            // A cancel hits nothing, so it ends the press and any drag but cannot click.
            GameObject* hit = e.phase == PointerPhase::Up ? Raycast(e.position) : nullptr;
            d.pointerCurrentRaycast = hit;
            GameObject* press = d.pointerPress.Get();
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            // The release must lead to the same object as the press: sliding off a button before
            // letting go gives no click, while moving between two of its children still does.
            if (e.phase == PointerPhase::Up && press && d.eligibleForClick &&
                FindHandler<IPointerClickHandler>(hit) == press)
                Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
            GameObject* drag = d.pointerDrag.Get();
            if (d.dragging && drag)
                Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
            // Cleared after the up, click and end-drag calls, so those handlers still see the
            // press, the drag target and the dragging flag.
            s.down = false;
            d.dragging = false;
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.pointerDrag = nullptr;
        }
    }
}

} // namespace platform
