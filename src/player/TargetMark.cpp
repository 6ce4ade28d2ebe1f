/*
 * Keeps a marker on the current target: SetTarget shows, pops or hides it through the canvas
 * group's alpha, and Update copies the target's position every frame.
 */
#include "player/TargetMark.h"

#include "combat/ITargetable.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

void TargetMark::Start()
{
    _canvasGroup = GetComponentInChildren<platform::CanvasGroup>(true);
}

void TargetMark::SetAlpha(float alpha)
{
    if (_canvasGroup)
        _canvasGroup->alpha = alpha;
}

void TargetMark::SetTarget(ITargetable* target)
{
    if (target) {
        if (target == _currTarget)
            return;
        _currTarget = target;
        SetAlpha(1.0f);
        platform::Transform& t = transform();
        // An earlier pop may still be running; without the kill, two tweens would write the same
        // scale.
        platform::Tweens::KillTweensOf(&t);
        t.SetLocalScale(platform::Vector3(1.2f));
        platform::Tweens::Scale(t, 1.0f, 0.2f).SetEase(platform::Ease::OutBounce);
    } else {
        SetAlpha(0.0f);
        _currTarget = nullptr;
    }
}

void TargetMark::Update()
{
    if (_currTarget)
        transform().SetPosition(_currTarget->SceneObject().transform().position());
}

} // namespace game
