#include "ui/HealthBar.h"

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldAnchor.h"

#include <fmt/format.h>

namespace game {

void HpBar::Awake()
{
    _anchor = GetComponent<platform::WorldAnchor>();
    if (!_anchor) {
        // A new anchor places its object at once; a bar without a target (the player's) stays where the
        // layout put it.
        const platform::Vector3 laidOut = transform().position();
        platform::RectTransform* rt = GetComponent<platform::RectTransform>();
        const bool hidden = rt && rt->IsHidden();
        _anchor = gameObject().AddComponent<platform::WorldAnchor>();
        if (!target) {
            _anchor->SetEnabled(false);
            transform().SetPosition(laidOut);
            if (rt)
                rt->SetHidden(hidden);
        }
    }
    _anchor->SetEnabled(target != nullptr);
}

void HpBar::OnDisable()
{
    // A bar back in the pool keeps no drains: the next owner starts from a clean queue.
    ClearQueue(true);
}

void HpBar::SetTarget(platform::Transform* newTarget, float _offset)
{
    target = newTarget;
    offset = platform::Vec3Up() * _offset;
    if (!_anchor)
        return;
    _anchor->target = newTarget ? &newTarget->gameObject() : nullptr;
    _anchor->offset = offset;
    _anchor->SetEnabled(newTarget != nullptr);
}

void HpBar::UpdateBar(float maxHp, float oldHp, float newHp)
{
    const float fill = maxHp > 0.0f ? newHp / maxHp : 0.0f;
    if (hpBarValue)
        hpBarValue->SetFillAmount(fill);
    if (damageIndicator) {
        if (oldHp > newHp && maxHp > 0.0f) {
            const float duration = (oldHp / maxHp - newHp / maxHp) * 2.0f;
            platform::Image* indicator = damageIndicator;
            platform::Tween drain = platform::Tweens::To(
                                        *indicator, [indicator] { return indicator->fillAmount(); },
                                        [indicator](float v) { indicator->SetFillAmount(v); }, fill, duration)
                                        .SetEase(platform::Ease::Linear);
            platform::Sequence seq = platform::Tweens::CreateSequence();
            seq.Append(drain).SetTarget(*this).OnComplete([this] { OnComplete(); }).Pause();
            if (_queueCount == kMaxQueued) {
                // Full: the newest waiting drain gives way to this one (the head keeps playing).
                Slot(_queueCount - 1).Kill(false);
                Slot(_queueCount - 1) = seq;
            } else {
                Slot(_queueCount) = seq;
                ++_queueCount;
            }
            if (_queueCount == 1)
                Slot(0).Play();
        } else {
            ClearQueue(true);
            damageIndicator->SetFillAmount(hpBarValue ? hpBarValue->fillAmount() : fill);
        }
    }
    if (hpText)
        hpText->SetText(fmt::format("{}", platform::RoundToInt(newHp)));
}

void HpBar::OnComplete()
{
    if (_queueCount == 0)
        return;
    _queueHead = (_queueHead + 1) % kMaxQueued;
    --_queueCount;
    if (_queueCount > 0)
        Slot(0).Play();
}

void HpBar::ClearQueue(bool complete)
{
    // Empty the ring first: completing a drain calls OnComplete, which must find nothing left to start.
    const int count = _queueCount;
    const int head = _queueHead;
    _queueCount = 0;
    _queueHead = 0;
    for (int i = 0; i < count; ++i)
        _damageIndicatorSequenceQueue[(head + i) % kMaxQueued].Kill(complete);
}

} // namespace game
