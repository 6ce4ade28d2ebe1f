/*
 * Runs the fade and slide tweens that show or hide a panel through its CanvasGroup. Initialize
 * comes first, then listeners are added, then Play is called. Play kills earlier tweens on its
 * key, sets the pointer state and starts one tween whose completion raises OnCompleteEvent. Fades
 * are keyed on the group and the slide on the group's transform, so each Stop must kill by the key
 * its Play used. The completion callbacks capture this, so the animation object has to outlive a
 * running tween.
 */
#include "ui/LayoutAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

namespace {

// The group pointer is the key that Play and Stop kill by; another key here would leave fades
// running after Stop.
platform::Tween FadeTo(platform::CanvasGroup* group, float alpha, float seconds)
{
    return platform::Tweens::To(
        platform::TweenTarget(group, group->gameObject().handle()), [group] { return group->alpha; },
        [group](float a) { group->alpha = a; }, alpha, seconds);
}

} // namespace

void LayoutAnimation::Initialize(platform::CanvasGroup* partCanvasGroup)
{
    canvasGroup = partCanvasGroup;
    OnCompleteEvent.Clear();
}

void LayoutAnimation::StopTweensOf(const void* key) const
{
    platform::Tweens::KillTweensOf(key, endThanKill);
}

// ---- fade in

void LayoutAnimationDefaultShow::Play()
{
    platform::CanvasGroup* group = canvasGroup;
    if (!group)
        return;
    platform::Tweens::KillTweensOf(group);
    group->blocksRaycasts = inputWhileShowing;
    group->gameObject().SetActive(true);
    FadeTo(group, 1.0f, duration).OnComplete([this, group] {
        group->blocksRaycasts = true;
        OnCompleteEvent.Raise();
    });
}

void LayoutAnimationDefaultShow::Stop()
{
    if (canvasGroup)
        StopTweensOf(canvasGroup);
}

std::unique_ptr<LayoutAnimation> LayoutAnimationDefaultShow::Clone() const
{
    return std::make_unique<LayoutAnimationDefaultShow>(*this);
}

// ---- fade out

void LayoutAnimationDefaultHide::Play()
{
    platform::CanvasGroup* group = canvasGroup;
    if (!group)
        return;
    platform::Tweens::KillTweensOf(group);
    group->blocksRaycasts = false;
    FadeTo(group, 0.0f, duration).OnComplete([this] { OnCompleteEvent.Raise(); });
}

void LayoutAnimationDefaultHide::Stop()
{
    if (canvasGroup)
        StopTweensOf(canvasGroup);
}

std::unique_ptr<LayoutAnimation> LayoutAnimationDefaultHide::Clone() const
{
    return std::make_unique<LayoutAnimationDefaultHide>(*this);
}

// ---- slide in

void LayoutAnimationMoveShow::Play()
{
    platform::CanvasGroup* group = canvasGroup;
    if (!group)
        return;
    platform::Transform& node = group->transform();
    platform::Tweens::KillTweensOf(&node);
    // A fade-out leaves alpha at 0 and the slide never changes it, so without this the panel would
    // slide in unseen.
    group->alpha = 1.0f;
    // The slide runs in the parent's space, so a window resized mid-slide still ends at the resting place.
    const platform::Vector3 from = node.localPosition() + offset;
    node.SetLocalPosition(from);
    group->blocksRaycasts = false;
    group->gameObject().SetActive(true);
    // Subtracting the offset again gives the resting place: resting x 100 with offset 300 starts
    // at 400 and ends at 100.
    platform::Tweens::LocalMove(node, from - offset, duration).OnComplete([this, group] {
        group->blocksRaycasts = true;
        OnCompleteEvent.Raise();
    });
}

void LayoutAnimationMoveShow::Stop()
{
    if (canvasGroup)
        StopTweensOf(&canvasGroup->transform());
}

std::unique_ptr<LayoutAnimation> LayoutAnimationMoveShow::Clone() const
{
    return std::make_unique<LayoutAnimationMoveShow>(*this);
}

} // namespace game
