/*
 * Ties a graphic to the RectTransform on its object: enabling stores a back pointer in that rect,
 * and disabling clears it again. The default hit test is left to the rect, and derived classes
 * take their vertex colour from PackedColor.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiMesh.h"

namespace platform {

RectTransform& Graphic::rectTransform() const
{
    if (!_rt)
        _rt = GetComponent<RectTransform>();
    FP_ASSERT(_rt != nullptr, "a UI graphic needs a RectTransform on its object (use CreateUiObject)");
    return *_rt;
}

bool Graphic::Raycast(Vector2 screen) const
{
    return rectTransform().ContainsScreenPoint(screen);
}

void Graphic::OnEnable()
{
    if (!_rt)
        _rt = GetComponent<RectTransform>();
    FP_ASSERT(_rt != nullptr, "a UI graphic needs a RectTransform on its object (use CreateUiObject)");
    if (!_rt)
        return;
    FP_ASSERT(_rt->_graphic == nullptr || _rt->_graphic == this, "one graphic (Image or Text) per UI object");
    _rt->_graphic = this;
    _registeredAt = _rt;
}

void Graphic::OnDisable()
{
    // Cleared only while it still names this graphic, so disabling one cannot unregister another
    // that holds the rect.
    if (_registeredAt && _registeredAt->_graphic == this)
        _registeredAt->_graphic = nullptr;
    _registeredAt = nullptr;
}

uint32_t Graphic::PackedColor(const UiMeshWriter& out) const
{
    return PackColor(color * _tint, out.alpha());
}

} // namespace platform
