#pragma once
// A button: clicks when the pointer goes down on it and comes up on it, tints its graphic and squeezes
// while pressed, and draws dimmed and ignores the pointer while disabled (its own flag or a canvas group's
// interactable above it).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTypes.h"

#include <cstdint>

namespace platform {

class Graphic;
class RectTransform;

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr; ///< tinted by the state; null: the graphic on this object
    Vector4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 pressedColor{0.85f, 0.85f, 0.85f, 1.0f};
    Vector4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;       ///< [Limit: > 0] the squeeze while held, about the pivot (draw only)
    float transitionDuration = 0.08f; ///< [Units: s, unscaled] tint and squeeze ease over this time

    /// Raised on each click, after the pointer came up over the button it went down on.
    Event<> onClick;

    /// Whether it responds now: its flag, its object active and enabled, every canvas group above
    /// interactable.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    /// Clicks in code (the bot, key shortcuts): raises onClick when interactable.
    void Click();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    Graphic* Target() const;
    void Apply(bool instant);

    RectTransform* _rt = nullptr; ///< this object's, found when enabled
    // The graphic on this object, found again only when its component list changes.
    mutable Graphic* _ownGraphic = nullptr;
    mutable uint32_t _ownGraphicVersion = 0;
    mutable bool _ownGraphicFound = false;
    bool _pressed = false;
    float _squeeze = 0.0f; ///< 0 released .. 1 fully squeezed
    Vector4 _tint{1.0f};
};

} // namespace platform
