#pragma once
// The base of everything the UI draws (images, texts): a colour, a tint that buttons drive, and whether
// pointer events can hit it. A graphic fills its object's rect; one graphic per UI object.

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class RectTransform;
class UiMeshWriter;

class Graphic : public Component {
public:
    Vector4 color{1.0f, 1.0f, 1.0f, 1.0f}; ///< RGBA 0..1; tweens of colour and alpha write it
    bool raycastTarget = true;             ///< false: pointer events pass through this graphic

    /// The RectTransform on this object (asserted present: create UI objects with CreateUiObject).
    RectTransform& rectTransform() const;
    /// Multiplies `color` when drawing, leaving `color` itself to tweens (buttons tint their graphic).
    Vector4 tint() const { return _tint; }
    void SetTint(const Vector4& tint) { _tint = tint; }
    /// Whether the window point `screen` [Units: px] lies on this graphic.
    virtual bool Raycast(Vector2 screen) const;
    /// Appends this graphic's triangles; the UI system has set the writer's transform, alpha and clip.
    virtual void Populate(UiMeshWriter& out) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// color * tint packed, with the inherited alpha applied.
    uint32_t PackedColor(const UiMeshWriter& out) const;

private:
    mutable RectTransform* _rt = nullptr;
    RectTransform* _registeredAt = nullptr;
    Vector4 _tint{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace platform
