#pragma once
// The rectangle of a UI object inside its parent's rectangle: anchors (fractions of the parent), a pivot
// (fraction of itself), an anchored position and a size delta, all in canvas units with y up. The object's
// Transform stays the truth for position, rotation and scale, so tweens and pools that move transforms move
// UI objects too; the anchored position is the Transform's local position measured from the anchor point.
//
//   RectTransform* rt = CreateUiObject("Panel", canvasRt);
//   rt->SetAnchors({0, 0}, {1, 0.5f});          // stretch over the lower half of the parent
//   rt->SetSizeDelta({-48, -48});                // 24 units in from every edge
//   rt->SetAnchoredPosition({0, 0});

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/UiTypes.h"

#include <string_view>

namespace platform {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;

enum class RectAxis { Horizontal, Vertical };

class RectTransform final : public Component {
public:
    /// Lower-left anchor as a fraction of the parent's rect (0..1 on each axis); default the centre.
    Vector2 anchorMin() const { return _anchorMin; }
    /// Upper-right anchor; equal to anchorMin for a fixed size, apart to stretch with the parent.
    Vector2 anchorMax() const { return _anchorMax; }
    /// The point the object turns and scales about, as a fraction of its own rect; default the centre.
    Vector2 pivot() const { return _pivot; }
    /// [Units: canvas units] the size minus the distance between the anchors.
    Vector2 sizeDelta() const { return _sizeDelta; }

    // Changing anchors, pivot or size keeps the anchored position, as the layout data states it; children
    // anchored to this rect follow at once.
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    /// Sets the size along one axis [Units: canvas units], keeping the anchors (sizeDelta takes the rest).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    /// Stretches over the parent with the given insets [Units: canvas units] from each edge.
    void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);

    /// [Units: canvas units] the pivot's offset from the anchor reference point (the Transform's local x, y
    /// measured from where the anchors and pivot put it).
    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 p);

    /// The rect in the object's own local space, relative to the pivot [Units: canvas units].
    Rect rect();
    Vector2 size() { return rect().size(); }
    /// The four corners in window pixels (origin bottom-left): lower-left, upper-left, upper-right,
    /// lower-right.
    void GetWorldCorners(Vector2 out[4]);
    /// [Units: px] the axis-aligned bounds of the world corners.
    Rect ScreenRect();
    /// [Units: canvas units] the bounds measured from the root canvas's lower-left corner.
    Rect CanvasRect();
    /// Converts a window point to this rect's local space (relative to the pivot); false when the object is
    /// scaled to nothing.
    bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local);
    bool ContainsScreenPoint(Vector2 screen);
    /// The root canvas above this object (itself included), or null.
    Canvas* rootCanvas() const;

    /// A draw-only scale about the pivot that leaves layout and hit testing alone (the button squeeze);
    /// it applies to the children too.
    float visualScale() const { return _visualScale; }
    void SetVisualScale(float s) { _visualScale = s; }
    /// Hidden objects (and their children) are neither drawn nor hit, while the object stays active and
    /// its components keep running (items over world points behind the camera).
    bool IsHidden() const { return _hidden; }
    void SetHidden(bool hidden) { _hidden = hidden; }

    /// The enabled graphic, group and mask on this object, or null (one of each at most).
    Graphic* graphic() const { return _graphic; }
    CanvasGroup* group() const { return _group; }
    RectMask* mask() const { return _mask; }

    /// The RectTransform on the parent object, or null.
    RectTransform* ParentRect() const;

private:
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask;
    friend class Canvas;
    friend class UiSystem;

    /// Makes the cached size and anchor point current, first for the parents.
    void Sync();
    /// As Sync, when the caller knows `parent` (this object's parent rect) is current already.
    void SyncWith(RectTransform* parent);
    /// Recomputes after a change of this rect's own layout values or its parent's size, keeping the
    /// anchored position.
    void Relayout();
    void Recompute(RectTransform* parent);
    void PropagateToChildren();
    Vector2 LocalXY() const;
    void SetLocalXY(Vector2 p);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _size{0.0f};      ///< cached: parent size * (anchorMax - anchorMin) + sizeDelta
    Vector2 _anchorRef{0.0f}; ///< cached: where the pivot sits at anchoredPosition 0, in parent local space
    ObjectHandle _parentKey;  ///< the parent rect the caches were computed against
    bool _cacheValid = false;
    bool _hidden = false;
    float _visualScale = 1.0f;
    Graphic* _graphic = nullptr;
    CanvasGroup* _group = nullptr;
    RectMask* _mask = nullptr;
};

/// Creates an active UI object (a GameObject with a RectTransform first) under `parent` (null: at the root).
RectTransform* CreateUiObject(std::string_view name, RectTransform* parent = nullptr);
/// The same, anchored at the point `anchor` of its parent, `size` big, its pivot `pos` from the anchor.
RectTransform* CreateUiObject(std::string_view name, RectTransform* parent, Vector2 anchor, Vector2 size,
                              Vector2 pos);

} // namespace platform
