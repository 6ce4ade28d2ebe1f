/*
 * Animates wallet and experience changes on the HUD. A currency counter waits for the wallet, then
 * counts its text towards each new amount. A bar moves its front image at once and lets a second
 * image catch up through a queue of segments, one at a time, so that a level-up plays to the full
 * mark before the next level's fill begins. The experience bar feeds player events into that bar,
 * flashes its image, spawns floating gain labels and passes on the level-up when the animation
 * gets there.
 */
#include "ui/EconomyHud.h"

#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/pool/ObjectPool.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

namespace game {

using platform::Tweens;

namespace {

platform::Tween FillTo(platform::Image* image, float fill, float seconds)
{
    return Tweens::To(
        *image, [image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, fill,
        seconds);
}

platform::Tween ColorTo(platform::Graphic* g, platform::Vector4 color, float seconds)
{
    return Tweens::To(
        *g, [g] { return g->color; }, [g](platform::Vector4 c) { g->color = c; }, color, seconds);
}

platform::Tween AlphaTo(platform::Graphic* g, float alpha, float seconds)
{
    return Tweens::To(
        *g, [g] { return g->color.w; }, [g](float a) { g->color.w = a; }, alpha, seconds);
}

} // namespace

// ---- currency counter

void CurrencyCounter::Start()
{
    StartCoroutine(WaitForCurrencies());
}

platform::Routine CurrencyCounter::WaitForCurrencies()
{
    // Polls once per frame, since the controller, its manager or the currencies may not be ready
    // when Start runs.
    while (!GameController::instance || !GameController::instance->currencyManager ||
           !GameController::instance->currencyManager->IsInitialized())
        co_await platform::NextFrame();
    _text = GetComponentInChildren<platform::Text>();
    Currency& currency = GameController::instance->currencyManager->GetCurrency(currencyType);
    // The counter lives as long as the scene's wallet: it never unsubscribes.
    currency.OnChangedCurrencyEvent.Add(this, &CurrencyCounter::ValueChanged);
    _tempValue = currency.currValue;
    if (_text)
        _text->SetText(std::to_string(currency.currValue));
}

void CurrencyCounter::ValueChanged(int oldValue, int newValue, bool set)
{
    // A set starts from the new value, so the text jumps there; otherwise a change from 100 to 150
    // counts through the numbers between in 0.5 s.
    _tempValue = set ? newValue : oldValue;
    Tweens::To(
        *this, [this] { return _tempValue; },
        [this](int v) {
            _tempValue = v;
            if (_text)
                _text->SetText(std::to_string(v));
        },
        newValue, 0.5f);
}

// ---- bar

void Bar::UpdateBar(float currValue, float newValue, float maxValue, bool set)
{
    if (!barIndicator || !additionalIndicator || maxValue <= 0.0f)
        return;
    const float a = newValue / maxValue;
    if (set) {
        barIndicator->SetFillAmount(a);
        additionalIndicator->SetFillAmount(barIndicator->fillAmount());
    }
    // The front image only moves forward here. After a level-up is queued it stands at 1, and the
    // next level's smaller fill has to wait for Complete to apply it.
    if (a > barIndicator->fillAmount())
        barIndicator->SetFillAmount(a);
    // `_currFill` is the sum of the queued lengths. Going from 80 to 100 of 100 adds 0.2, then 0
    // to 30 of 120 adds 0.25, giving 0.45. When the first segment completes, 0.25 is left, which
    // is just the fill the new level needs.
    const float length = a - currValue / maxValue;
    _currFill += length;
    platform::ObjectHandle self = handle();
    platform::Sequence seq = Tweens::CreateSequence().SetTarget(*this).Pause().OnComplete([this, self] {
        if (platform::IsAlive(self))
            Complete();
    });
    // The level-up test is an exact float comparison, so the caller must pass the maximum itself
    // as the new value to mark the segment that fills the bar.
    _barUnitsQueue.push_back({seq, length, a, newValue == maxValue});
    // Only a segment that finds the queue empty starts itself; the others stay paused until
    // Complete reaches them.
    if (QueuedSegments() == 1)
        PlaySequenceFromQueue();
}

void Bar::PlaySequenceFromQueue()
{
    BarQueueUnit& unit = _barUnitsQueue[_head];
    // The fill tween is added only when its turn comes, so it starts from where the previous
    // segment left the image. The result of GetSpeed serves as a duration in seconds.
    unit.sequence.Append(
        FillTo(additionalIndicator, unit.fillAmountTarget, std::max(0.0f, GetSpeed(unit)))
            .SetEase(platform::Ease::Linear)); // a segment that moves back (a set) takes no time
    unit.sequence.Play();
}

void Bar::Complete()
{
    if (QueuedSegments() == 0)
        return;
    // A copy, because a level-up listener may call UpdateBar, and growing the vector would
    // invalidate a reference. The head has not moved yet at that point, so such a new segment does
    // not start itself and is played at the end of this method.
    const BarQueueUnit unit = _barUnitsQueue[_head];
    _currFill -= unit.fillAmountLength;
    if (unit.isLevelUp) {
        OnBarLevelUpEvent.Raise();
        additionalIndicator->SetFillAmount(0.0f);
        barIndicator->SetFillAmount(_currFill);
    }
    // Finished entries stay in place behind the head and are dropped together once the queue has
    // drained, so nothing is shifted per segment.
    if (++_head == _barUnitsQueue.size()) {
        _barUnitsQueue.clear();
        _head = 0;
    }
    if (QueuedSegments() > 0)
        PlaySequenceFromQueue();
}

// ---- experience bar

void ExperienceBar::Start()
{
    if (bar)
        bar->OnBarLevelUpEvent.Add(this, &ExperienceBar::LevelUp);
    RefreshLevelText();
    if (PlayerManager::instance) {
        PlayerManager::instance->OnChangedExperienceEvent.Add(this, &ExperienceBar::ExperienceValueChanged);
        PlayerManager::instance->OnGainedExperienceEvent.Add(this, &ExperienceBar::GainedExperience);
        _subscribed = true;
    }
    if (barImage)
        barImageStartColor = barImage->color;
}

void ExperienceBar::OnDestroy()
{
    // The manager may already be gone at teardown, so it is tested again before the handlers are
    // removed.
    if (_subscribed && PlayerManager::instance) {
        PlayerManager::instance->OnChangedExperienceEvent.Remove(this,
                                                                 &ExperienceBar::ExperienceValueChanged);
        PlayerManager::instance->OnGainedExperienceEvent.Remove(this, &ExperienceBar::GainedExperience);
    }
    _subscribed = false;
}

void ExperienceBar::RefreshLevelText()
{
    if (levelText && PlayerManager::instance)
        levelText->SetText(_levelPattern.Format(PlayerManager::instance->CurrLevel()));
}

void ExperienceBar::ExperienceValueChanged(float currValue, float newValue, float maxValue, bool set)
{
    if (barImage) {
        // The previous flash has to end first, or two tweens would write the colour at once. The
        // new one holds white for 0.15 s and returns to the start colour over 0.35 s.
        Tweens::KillTweensOf(barImage, true);
        barImage->color = platform::Vector4(1.0f);
        ColorTo(barImage, barImageStartColor, 0.35f).SetDelay(0.15f);
    }
    if (bar)
        bar->UpdateBar(currValue, newValue, maxValue, set);
    RefreshLevelText();
}

void ExperienceBar::GainedExperience(int experienceValue)
{
    if (!xpTextTemplate || !experienceBar)
        return;
    platform::GameObject* label =
        platform::Pool::Spawn(*xpTextTemplate, experienceBar->transform().position(),
                              platform::QuatIdentity(), &experienceBar->transform());
    auto* text = label->GetComponent<platform::Text>();
    auto* rt = label->GetComponent<platform::RectTransform>();
    if (!text || !rt) {
        platform::Pool::Despawn(label);
        return;
    }
    text->SetText(_gainedPattern.Format(experienceValue));
    text->color.w = 0.0f;
    const float fill = barImage ? barImage->fillAmount() : 0.0f;
    // Puts the label at the filled end of the bar: a width of 200 at a fill of 0.25 gives x = 50.
    // The label keeps its own y.
    rt->SetAnchoredPosition({experienceBar->size().x * fill, rt->anchoredPosition().y});
    platform::Transform& t = label->transform();
    // Read before the enlargement to 1.2, so the tween below can shrink the label back to its own
    // scale.
    const platform::Vector3 scale = t.localScale();
    t.SetLocalScale(platform::Vector3(1.2f));
    platform::ObjectHandle handle = label->handle();
    // The label fades in over 0.1 s while it shrinks for 0.3 s, then shakes for 1 s. The fade-out
    // waits 0.8 s into the shake and takes its last 0.2 s, so the label despawns after 1.3 s.
    Tweens::CreateSequence()
        .Append(AlphaTo(text, 1.0f, 0.1f))
        .Join(Tweens::Scale(t, scale, 0.3f))
        .Append(Tweens::ShakePosition(t, 1.0f, platform::Vector3(1.0f), 10, 90.0f))
        .Join(AlphaTo(text, 0.0f, 0.2f).SetDelay(0.8f))
        .SetTarget(t)
        .OnComplete([label, handle] {
            if (platform::IsAlive(handle))
                platform::Pool::Despawn(label);
        });
}

// Called from the bar's Complete, so listeners hear of the level when the fill reaches the end,
// not when the experience is gained.
void ExperienceBar::LevelUp()
{
    OnReachedLevelUp.Raise();
    RefreshLevelText();
}

} // namespace game
