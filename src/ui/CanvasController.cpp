#include "ui/CanvasController.h"

#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldAnchor.h"
#include "player/PlayerController.h"
#include "player/TargetMark.h"
#include "ui/CanvasMessage.h"
#include "ui/DamageText.h"
#include "ui/HealthBar.h"
#include "ui/LevelCompletePanel.h"
#include "ui/PausePanel.h"
#include "ui/UiTerms.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kLoseFadeSeconds = 0.3f;
constexpr float kRestartDelaySeconds = 0.3f; ///< [Units: s] of real time after the click
constexpr float kMessageRise = 175.0f;       ///< [Units: canvas units] where messages appear, above centre

platform::Tween FadeTo(platform::CanvasGroup* group, float alpha, float seconds)
{
    return platform::Tweens::To(
        platform::TweenTarget(group, group->gameObject().handle()), [group] { return group->alpha; },
        [group](float a) { group->alpha = a; }, alpha, seconds);
}

} // namespace

// ---- layout parts

LayoutPart LayoutPart::Fading(platform::CanvasGroup* group, float showSeconds, float hideSeconds,
                              bool inputWhileShowing)
{
    auto show = std::make_shared<LayoutAnimationDefaultShow>();
    show->duration = showSeconds;
    show->inputWhileShowing = inputWhileShowing;
    auto hide = std::make_shared<LayoutAnimationDefaultHide>();
    hide->duration = hideSeconds;
    LayoutPart part;
    part.canvasGroup = group;
    part.showAnimation = std::move(show);
    part.hideAnimation = std::move(hide);
    return part;
}

void LayoutPart::InitializeAnimations(Layout& layout)
{
    // Copies made before are about to go: their running tweens must not call into them afterwards.
    if (canvasGroup && (_initializedShowAnimation || _initializedHideAnimation)) {
        platform::Tweens::KillTweensOf(canvasGroup);
        platform::Tweens::KillTweensOf(&canvasGroup->transform());
    }
    _layout = &layout;
    auto copy = [this](const std::shared_ptr<const LayoutAnimation>& asset) {
        std::unique_ptr<LayoutAnimation> anim = asset ? asset->Clone() : nullptr;
        if (anim) {
            anim->Initialize(canvasGroup);
            anim->OnCompleteEvent.Add([owner = _layout] { owner->GetPartComplete(); });
        }
        return anim;
    };
    _initializedShowAnimation = copy(showAnimation);
    _initializedHideAnimation = copy(hideAnimation);
}

void LayoutPart::Show()
{
    if (_initializedShowAnimation)
        _initializedShowAnimation->Play();
    else if (_layout)
        _layout->GetPartComplete(); // a part without a show animation has nothing to wait for
}

void LayoutPart::Hide()
{
    if (_initializedHideAnimation)
        _initializedHideAnimation->Play();
    else if (_layout)
        _layout->GetPartComplete();
}

void LayoutPart::Stop()
{
    if (_initializedShowAnimation)
        _initializedShowAnimation->Stop();
    if (_initializedHideAnimation)
        _initializedHideAnimation->Stop();
}

void LayoutPart::ForceHide()
{
    if (!canvasGroup)
        return;
    canvasGroup->alpha = 0.0f;
    canvasGroup->blocksRaycasts = false;
}

// ---- layouts

void Layout::Initialize()
{
    for (LayoutPart& part : layoutParts)
        part.InitializeAnimations(*this);
}

void Layout::Show()
{
    Play(true);
}

void Layout::Hide()
{
    Play(false);
}

void Layout::Play(bool show)
{
    if (_isAnimating)
        for (LayoutPart& part : layoutParts)
            part.Stop();
    // Counted from here: the ends a stop with endThanKill raised above belong to the animation it ended.
    _isAnimating = true;
    _currPartAnimated = 0;
    for (LayoutPart& part : layoutParts) {
        if (show)
            part.Show();
        else
            part.Hide();
    }
    if (show)
        OnStartShowing.Raise();
    else
        OnStartHiding.Raise();
}

void Layout::ForceHide()
{
    for (LayoutPart& part : layoutParts)
        part.ForceHide();
    OnStartHiding.Raise();
}

void Layout::GetPartComplete()
{
    ++_currPartAnimated;
    if (_currPartAnimated == static_cast<int>(layoutParts.size()))
        _isAnimating = false;
}

// ---- the controller

void CanvasController::Initialize()
{
    for (Layout& layout : layouts) {
        layout.Initialize();
        if (layout.layoutType != defaultLayout)
            layout.ForceHide();
    }
    ChangeLayout(defaultLayout);
    if (!_subscribed && GameController::instance) {
        GameController::instance->OnChangedGameState.Add(this, &CanvasController::GameStateChanged);
        _subscribed = true;
        if ((_wallet = GameController::instance->currencyManager))
            _wallet->OnNotEnoughCurrencyEvent.Add(this, &CanvasController::NotEnoughCurrency);
        if ((_progress = PlayerManager::instance))
            _progress->OnNothingDealtEvent.Add(this, &CanvasController::NothingDealt);
        GameController::instance->OnLevelCompleteEvent.Add(this, &CanvasController::LevelCompleted);
    }
    if (losePanel)
        losePanel->gameObject().SetActive(false);
    if (levelCompletePanel && levelCompletePanel->group)
        levelCompletePanel->group->gameObject().SetActive(false);
    if (pausePanel && GameController::instance)
        pausePanel->Initialize();
    if (_prewarmed)
        return;
    _prewarmed = true;
    _liveNumbers.reserve(64);
    _numberBoxes.reserve(64);
    // A number lives 1.6 s; the fastest rifle fires every 0.09 s, about 18 at once, and a few more come
    // from hits landing together: with these ready a fight allocates nothing for its numbers.
    constexpr int kDamageTextsAtOnce = 32;
    if (damageTextTemplate)
        DamageText::Prewarm(*damageTextTemplate, indicatorCanvas, kDamageTextsAtOnce);
    // Messages live 1.3 s and come from taps: a handful covers a player hammering a button.
    constexpr int kMessagesAtOnce = 6;
    if (canvasMessageTemplate)
        platform::Pool::Prewarm(*canvasMessageTemplate, kMessagesAtOnce);
}

void CanvasController::OnDestroy()
{
    if (_subscribed && GameController::instance) {
        GameController::instance->OnChangedGameState.Remove(this, &CanvasController::GameStateChanged);
        GameController::instance->OnLevelCompleteEvent.Remove(this, &CanvasController::LevelCompleted);
        // The managers live on the controller's side of the scene and leave with it.
        if (_wallet && GameController::instance->currencyManager == _wallet)
            _wallet->OnNotEnoughCurrencyEvent.Remove(this, &CanvasController::NotEnoughCurrency);
        if (_progress && PlayerManager::instance == _progress)
            _progress->OnNothingDealtEvent.Remove(this, &CanvasController::NothingDealt);
    }
    _wallet = nullptr;
    _progress = nullptr;
    _subscribed = false;
}

void CanvasController::NotEnoughCurrency(CurrencyType)
{
    ShowMessage(platform::Localization::Translate(terms::kNotEnoughMoney), "");
}

void CanvasController::NothingDealt()
{
    ShowMessage(platform::Localization::Translate(terms::kLootNothingHere), "");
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
            old->Hide();
        _previousLayout = _currLayout;
    }
    _currLayout = layout;
    // A screen without a layout shows nothing: the old one is hidden all the same.
    if (Layout* next = FindLayout(_currLayout))
        next->Show();
}

void CanvasController::GameStateChanged(GameState state)
{
    if (state == GameState::Game)
        ChangeLayout(LayoutType::Gameplay);
    else if (state == GameState::Menu)
        ChangeLayout(LayoutType::Menu);
}

void CanvasController::LevelCompleted(const LevelSummary& summary)
{
    // Over the menu, which comes in under it as always: the results take every tap until one closes them,
    // and the menu is settled by then.
    if (levelCompletePanel)
        levelCompletePanel->Show(summary);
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
    platform::Log::Debug("message: {}", message);
    if (!canvasMessageTemplate)
        return;
    CanvasMessage* m =
        platform::Pool::Spawn<CanvasMessage>(*canvasMessageTemplate, platform::Vector3(0.0f),
                                             platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), messageCanvas);
    if (m)
        m->Initialize(message, platform::Vec3Up() * kMessageRise, eventKey);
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
    ShowDamageDeal(type, worldPos, value, nullptr);
}

void CanvasController::ShowDamageDeal(DamageTextType type, platform::Vector3 worldPos, float value,
                                      const void* owner)
{
    if (!damageTextTemplate)
        return;
    const float shown = std::nearbyint(value); // halves to even
    // One draw per hit, merged or not: the game's dice are shared, and a view must not change play.
    const float sideways = platform::Random::Range(-10.0f, 10.0f);
    std::erase_if(_liveNumbers, [](DamageText* n) { return !n->gameObject().activeSelf(); });
    _numberBoxes.clear();
    for (DamageText* n : _liveNumbers)
        _numberBoxes.push_back({n->Owner(), n->LastGrowth(), n->RestingBox()});
    const int merge = DamageNumberStack::MergeInto(_numberBoxes, owner, platform::Time::time());
    if (merge >= 0) {
        _liveNumbers[static_cast<size_t>(merge)]->AddHit(shown);
        return;
    }
    DamageText* text =
        platform::Pool::Spawn<DamageText>(*damageTextTemplate, platform::Vector3(0.0f),
                                          platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), indicatorCanvas);
    if (!text)
        return;
    float rise = 0.0f;
    platform::Vector2 at;
    if (platform::WorldAnchor::WorldToScreen(worldPos, at)) {
        const platform::Rect box =
            text->RestingBoxAt(at + platform::Vector2(sideways, 0.0f), fmt::format("{}", shown));
        rise = DamageNumberStack::Rise(_numberBoxes, box, box.height);
    }
    text->Show(type, worldPos, shown, owner, sideways, rise);
    _liveNumbers.push_back(text);
}

int CanvasController::LiveDamageNumbers() const
{
    return static_cast<int>(std::count_if(_liveNumbers.begin(), _liveNumbers.end(),
                                          [](const DamageText* n) { return n->gameObject().activeSelf(); }));
}

void CanvasController::ShowLose()
{
    if (!losePanel)
        return;
    _loseShown = true;
    losePanel->alpha = 0.0f;
    losePanel->gameObject().SetActive(true);
    FadeTo(losePanel, 1.0f, kLoseFadeSeconds);
    // Under the panel the fight is over: nothing of it stays drawn, and the stick takes no thumb.
    if (indicatorCanvas)
        if (auto* rt = indicatorCanvas->gameObject().GetComponent<platform::RectTransform>())
            rt->SetHidden(true);
    JoystickSetActive(false);
    if (GameController::instance && GameController::instance->playerController)
        if (TargetMark* mark = GameController::instance->playerController->targetMark)
            mark->SetTarget(nullptr);
}

void CanvasController::OnRestart()
{
    // One reload per death: a second tap while the first one waits would reload the fresh scene again.
    if (_restartPending)
        return;
    _restartPending = true;
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("ClickButton", {}, 1.0f, 0.0f);
    platform::Tweens::DelayedCall(
        kRestartDelaySeconds,
        [] {
            if (GameController::instance)
                GameController::instance->OnRestart();
        },
        true)
        .SetTarget(*this);
}

} // namespace game
