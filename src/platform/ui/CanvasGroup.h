#pragma once
// A UI group: its alpha multiplies down the tree, it can let pointer events pass through, and it can turn
// off the buttons below it. Layout animations fade panels through it.

#include "platform/core/Component.h"

namespace platform {

class RectTransform;

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;         ///< [Limit: 0..1] multiplies the alpha of everything below; 0 skips drawing
    bool blocksRaycasts = true; ///< false: the graphics below are not hit and events reach what lies under
    bool interactable = true;   ///< false: the buttons below do not respond and draw disabled

    /// Whether every enabled group from `rt` up to its root lets buttons respond.
    static bool IsInteractableAt(const RectTransform& rt);

private:
    void OnEnable() override;
    void OnDisable() override;

    RectTransform* _rt = nullptr; ///< where this group is registered while enabled
};

/// Clips the drawing and the hit testing of its children to its own rect (an axis-aligned window rect).
class RectMask final : public Component {
private:
    void OnEnable() override;
    void OnDisable() override;

    RectTransform* _rt = nullptr;
};

} // namespace platform
