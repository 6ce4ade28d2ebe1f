#include "ui/CanvasController.h"

#include "flow/GameController.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "ui/DamageText.h"
#include "ui/HealthBar.h"

#include <cmath>

namespace game {

namespace {

constexpr float kLoseFadeSeconds = 0.3f;
constexpr float kRestartDelaySeconds = 0.3f; ///< [Units: s] of real time after the click

platform::Tween FadeTo(platform::CanvasGroup* group, float alpha, float seconds)
{
    return platform::Tweens::To(
        platform::TweenTarget(group, group->gameObject().handle()), [group] { return group->alpha; },
        [group](float a) { group->alpha = a; }, alpha, seconds);
}

} // namespace

void CanvasController::Initialize()
{
    for (Layout& layout : layouts)
        if (layout.layoutType != defaultLayout)
            ForceHide(layout);
    ChangeLayout(defaultLayout);
    if (!_subscribed && GameController::instance) {
        GameController::instance->OnChangedGameState.Add(this, &CanvasController::GameStateChanged);
        _subscribed = true;
    }
    if (losePanel)
        losePanel->gameObject().SetActive(false);
    // A number lives 1.6 s; the fastest rifle fires every 0.09 s, about 18 at once, and a few more come
    // from hits landing together: with these ready a fight allocates nothing for its numbers.
    constexpr int kDamageTextsAtOnce = 32;
    if (damageTextTemplate && !_damageTextsPrewarmed) {
        DamageText::Prewarm(*damageTextTemplate, indicatorCanvas, kDamageTextsAtOnce);
        _damageTextsPrewarmed = true;
    }
}

void CanvasController::OnDestroy()
{
    if (_subscribed && GameController::instance)
        GameController::instance->OnChangedGameState.Remove(this, &CanvasController::GameStateChanged);
    _subscribed = false;
}

Layout* CanvasController::FindLayout(LayoutType type)
{
    for (Layout& layout : layouts)
        if (layout.layoutType == type)
            return &layout;
    return nullptr;
}

void CanvasController::ShowLayout(LayoutType layoutType)
{
    ChangeLayout(layoutType);
}

void CanvasController::ShowLayout(int layoutId)
{
    ChangeLayout(static_cast<LayoutType>(layoutId));
}

void CanvasController::ShowPreviousLayout()
{
    ChangeLayout(_previousLayout);
}

void CanvasController::ChangeLayout(LayoutType layout)
{
    if (layout == _currLayout)
        return;
    if (_currLayout != LayoutType::None) {
        if (Layout* old = FindLayout(_currLayout))
            ShowLayoutParts(*old, false);
        _previousLayout = _currLayout;
    }
    _currLayout = layout;
    // A screen without a layout shows nothing: the old one is hidden all the same.
    if (Layout* next = FindLayout(_currLayout))
        ShowLayoutParts(*next, true);
}

void CanvasController::ShowLayoutParts(Layout& layout, bool show)
{
    if (layout._isAnimating)
        for (LayoutPart& part : layout.layoutParts)
            if (part.canvasGroup)
                platform::Tweens::KillTweensOf(part.canvasGroup);
    layout._isAnimating = true;
    layout._currPartAnimated = 0;
    Layout* owner = &layout;
    const int partCount = static_cast<int>(layout.layoutParts.size());
    auto partDone = [owner, partCount] {
        if (++owner->_currPartAnimated == partCount)
            owner->_isAnimating = false;
    };
    for (LayoutPart& part : layout.layoutParts) {
        platform::CanvasGroup* group = part.canvasGroup;
        if (!group) {
            partDone();
            continue;
        }
        platform::Tweens::KillTweensOf(group);
        // A hiding panel lets go of the pointer at once; a showing one only once it is fully there,
        // unless it holds a widget the thumb rests on.
        group->blocksRaycasts = show && part.inputWhileShowing;
        if (show) {
            group->gameObject().SetActive(true);
            FadeTo(group, 1.0f, part.showDuration).OnComplete([group, partDone] {
                group->blocksRaycasts = true;
                partDone();
            });
        } else {
            FadeTo(group, 0.0f, part.hideDuration).OnComplete(partDone);
        }
    }
    if (show)
        layout.OnStartShowing.Raise();
    else
        layout.OnStartHiding.Raise();
}

void CanvasController::ForceHide(Layout& layout)
{
    for (LayoutPart& part : layout.layoutParts) {
        if (!part.canvasGroup)
            continue;
        part.canvasGroup->alpha = 0.0f;
        part.canvasGroup->blocksRaycasts = false;
    }
    layout.OnStartHiding.Raise();
}

void CanvasController::GameStateChanged(GameState state)
{
    if (state == GameState::Game)
        ChangeLayout(LayoutType::Gameplay);
    else if (state == GameState::Menu)
        ChangeLayout(LayoutType::Menu);
}

void CanvasController::JoystickSetActive(bool value)
{
    if (!joystick)
        return;
    joystick->gameObject().SetActive(value);
    joystick->Release();
}

void CanvasController::ShowMessage(std::string_view message, std::string_view eventKey)
{
    // Floating messages arrive with their own widget; until then the player-facing text goes to the log.
    (void)eventKey;
    platform::Log::Info("Message: {}", message);
}

HpBar* CanvasController::InitializeWorldHpBar(ITargetable* owner)
{
    (void)owner;
    if (!worldSpaceHpBarTemplate)
        return nullptr;
    HpBar* bar =
        platform::Pool::Spawn<HpBar>(*worldSpaceHpBarTemplate, platform::Vector3(0.0f, 0.0f, -100.0f),
                                     platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), indicatorCanvas);
    if (!bar)
        return nullptr;
    // UI objects sit at window pixels, so a parked point would still show at the lower-left corner: the
    // bar is hidden instead, forgets the target of its last owner, and shows once given a target.
    bar->SetTarget(nullptr, 0.0f);
    if (auto* rt = bar->GetComponent<platform::RectTransform>())
        rt->SetHidden(true);
    return bar;
}

void CanvasController::ShowDamageDeal(DamageTextType type, platform::Vector3 worldPos, float value)
{
    if (!damageTextTemplate)
        return;
    DamageText* text =
        platform::Pool::Spawn<DamageText>(*damageTextTemplate, platform::Vector3(0.0f),
                                          platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), indicatorCanvas);
    if (text)
        text->Initialize(type, worldPos, std::nearbyint(value)); // halves to even
}

void CanvasController::ShowLose()
{
    if (!losePanel)
        return;
    losePanel->alpha = 0.0f;
    losePanel->gameObject().SetActive(true);
    FadeTo(losePanel, 1.0f, kLoseFadeSeconds);
}

void CanvasController::OnRestart()
{
    if (platform::AudioManager* audio = platform::AudioManager::Get())
        audio->PlaySound("ClickButton", {}, 1.0f, 0.0f);
    platform::Tweens::DelayedCall(
        kRestartDelaySeconds,
        [] {
            if (GameController::instance)
                GameController::instance->OnRestart();
        },
        true);
}

} // namespace game
