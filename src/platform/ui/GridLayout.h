#pragma once
// Arranges the active children of its object in a grid of equal cells, left to right, then top to bottom
// (inventory slots cloned under one parent). It owns those children's anchors, sizes and anchored positions;
// inactive children are skipped. The UI system applies it every frame before hit testing and drawing.

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace platform {

class GridLayout final : public Component {
public:
    Vector2 cellSize{200.0f, 200.0f}; ///< [Units: canvas units]
    Vector2 spacing{0.0f, 0.0f};      ///< [Units: canvas units] between cells
    Vector4 padding{0.0f};            ///< [Units: canvas units] left, right, top, bottom
    int columns = 0;                  ///< 0: as many as fit the padded width (at least 1)
    /// Where the block of cells sits inside the padded rect when it does not fill it.
    TextAnchor childAlignment = TextAnchor::UpperCenter;

    /// Places the children now.
    void Apply();

private:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
