#pragma once
// The root of a UI tree: scales its 1080 x 1920 reference layout to the window. The root object's Transform
// maps canvas units to window pixels (its position is the screen point of its pivot, its scale the scale
// factor), so a UI object's world position is its point on the screen in pixels.
//
// Scale rule (the default, Expand): scaleFactor = min(width / 1080, height / 1920). The whole reference
// rect always fits: on a taller phone the canvas grows taller (1080 x 2400 units at 1080 x 2400 px), on a
// wide window it grows wider (3413 x 1920 units at 1920 x 1080 px), and the full 1080-unit width stays
// visible in portrait.

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/ui/UiTypes.h"

#include <string_view>

namespace platform {

class RectTransform;

enum class ScreenMatchMode {
    Expand,             ///< min of the two axis ratios: the reference rect always fits (default)
    Shrink,             ///< max of the two ratios: the reference rect always covers the window
    MatchWidthOrHeight, ///< blends the width and height ratios by matchWidthOrHeight (log scale)
};

class Canvas final : public Component {
public:
    Vector2 referenceResolution{1080.0f, 1920.0f}; ///< [Units: canvas units] the size layouts are made for
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.0f; ///< [Limit: 0..1] with MatchWidthOrHeight: 0 follows width, 1 height
    int sortingOrder = 0;            ///< root canvases draw in ascending order; higher ones are on top

    /// Pixels per canvas unit for a window of `width` x `height` pixels under these settings.
    static float ComputeScale(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match);

    /// [Units: px per canvas unit] as last applied.
    float scaleFactor() const { return _scale; }
    /// [Units: canvas units] the canvas rect's size as last applied.
    Vector2 size() const { return _size; }
    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }
    /// Whether this canvas is a root (its object has no parent); nested canvases are plain UI groups.
    bool isRootCanvas() const;
    /// Sizes and places the root rect for a `width` x `height` pixel window, inside `safeArea`'s margins
    /// (the scale follows the safe rect); the UI system calls it every frame (nothing changes while the
    /// window keeps its size and margins).
    void Apply(int width, int height, const ScreenInsets& safeArea = {});

private:
    void OnEnable() override;
    void OnDisable() override;

    float _scale = 1.0f;
    Vector2 _size{0.0f};
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    bool _applied = false;
    Vector2 _appliedReference{0.0f};
    ScreenMatchMode _appliedMode = ScreenMatchMode::Expand;
    float _appliedMatch = 0.0f;
    ScreenInsets _appliedInsets;
};

/// Creates a root canvas object (RectTransform and Canvas) sized for the running engine's screen.
Canvas* CreateCanvas(std::string_view name = "Canvas", int sortingOrder = 0);

} // namespace platform
