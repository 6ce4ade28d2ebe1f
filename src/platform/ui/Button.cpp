/*
 * Turns pointer events into a click event and a visual state. The pointer handlers only set
 * _pressed or raise onClick; Apply, run from Update and once on enable, reads that flag and eases
 * tint and squeeze toward their targets. Disabling puts the graphic and the scale back to neutral
 * at once.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Graphic* Button::Target() const
{
    if (targetGraphic)
        return targetGraphic;
    const uint32_t version = gameObject().componentsVersion();
    // The found flag marks that a search was made, so a null result is cached too, until the
    // component version changes.
    if (!_ownGraphicFound || _ownGraphicVersion != version) {
        _ownGraphic = GetComponent<Graphic>();
        _ownGraphicVersion = version;
        _ownGraphicFound = true;
    }
    return _ownGraphic;
}

bool Button::IsInteractable() const
{
    if (!interactable || !isActiveAndEnabled())
        return false;
    return !_rt || CanvasGroup::IsInteractableAt(*_rt);
}

void Button::Click()
{
    if (IsInteractable())
        onClick.Raise();
}

void Button::OnPointerDown(PointerEventData&)
{
    if (IsInteractable())
        _pressed = true;
}

void Button::OnPointerUp(PointerEventData&)
{
    _pressed = false;
}

void Button::OnPointerClick(PointerEventData&)
{
    if (IsInteractable())
        onClick.Raise();
}

void Button::OnEnable()
{
    _rt = GetComponent<RectTransform>();
    _pressed = false;
    Apply(true);
}

void Button::OnDisable()
{
    _pressed = false;
    _squeeze = 0.0f;
    if (_rt)
        _rt->SetVisualScale(1.0f);
    if (Graphic* g = Target())
        g->SetTint({1.0f, 1.0f, 1.0f, 1.0f});
}

void Button::Update()
{
    Apply(false);
}

void Button::Apply(bool instant)
{
    const bool usable = IsInteractable();
    // Drops the press, so becoming usable again does not resume it.
    if (!usable)
        _pressed = false;
    const Vector4 target = !usable ? disabledColor : _pressed ? pressedColor : normalColor;
    const float targetSqueeze = _pressed ? 1.0f : 0.0f;
    // The largest change in one frame: 0.016 s over a 0.08 s duration gives 0.2, so a full squeeze
    // takes five frames while a channel going from 1 to 0.85 needs one.
    const float step =
        instant || transitionDuration <= 0.0f ? 1.0f : Time::unscaledDeltaTime() / transitionDuration;
    for (int i = 0; i < 4; ++i)
        _tint[i] = MoveTowards(_tint[i], target[i], step);
    _squeeze = MoveTowards(_squeeze, targetSqueeze, step);
    if (Graphic* g = Target())
        g->SetTint(_tint);
    if (_rt)
        _rt->SetVisualScale(LerpUnclamped(1.0f, pressedScale, _squeeze));
}

} // namespace platform
