/*
 * Runs the chest widget and its count badges. Earned boxes wait in a queue, and each
 * ShowBoxAnimation call takes one out, slides the widget in and flies a pooled box to its button.
 * PlayerManager holds the real counts: the queue drives the animation alone, and buttons are sized
 * from the manager's numbers. On landing BoxView raises OnChangeBoxCount, which BoxCounter hears
 * alongside the manager's own opening event. Start must run before the first flight, since it
 * notes the end points and the manager.
 */
#include "ui/BoxView.h"

#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace game {

using platform::Tweens;

namespace {

// Without a game controller this is false, so the widget then takes no input.
bool InMenu()
{
    return GameController::instance && GameController::instance->CurrentGameState() == GameState::Menu;
}

} // namespace

void BoxView::Start()
{
    _playerManager = PlayerManager::instance;
    _rectTransform = GetComponent<platform::RectTransform>();
    _canvasGroup = GetComponent<platform::CanvasGroup>();
    if (simpleBoxViewTarget)
        _simpleBoxTargetPos = simpleBoxViewTarget->position();
    if (adBoxViewTarget)
        _adBoxTargetPos = adBoxViewTarget->position();
    if (_playerManager) {
        _playerManager->OnOpenBoxEvent.Add(this, &BoxView::OnOpenBox);
        _subscribed = true;
    }
    if (GameController::instance) {
        GameController::instance->OnChangedGameState.Add(this, &BoxView::ChangedGameState);
        _stateSubscribed = true;
    }
    // The delay gives badges whose Start runs later time to subscribe; a raise made right here
    // would miss them.
    platform::ObjectHandle self = handle();
    Tweens::DelayedCall(
        0.1f,
        [this, self] {
            if (!platform::IsAlive(self))
                return;
            if (progressBarReward && _playerManager)
                progressBarReward->sprite = SpriteOf(_playerManager->CurrBoxReward());
            UpdateView();
            OnChangeBoxCount.Raise(BoxType::Simple, CountOf(BoxType::Simple));
            OnChangeBoxCount.Raise(BoxType::Ad, CountOf(BoxType::Ad));
            SetActive(true);
        },
        true)
        .SetTarget(*this);
}

void BoxView::OnDestroy()
{
    // Comparing the pointers first means a manager that has been replaced or is gone is never
    // touched.
    if (_subscribed && PlayerManager::instance == _playerManager && _playerManager)
        _playerManager->OnOpenBoxEvent.Remove(this, &BoxView::OnOpenBox);
    _subscribed = false;
    if (_stateSubscribed && GameController::instance)
        GameController::instance->OnChangedGameState.Remove(this, &BoxView::ChangedGameState);
    _stateSubscribed = false;
}

void BoxView::ChangedGameState(GameState state)
{
    // Back in the menu the chests slide in and take taps again; a level slides them out.
    if (state == GameState::Menu || state == GameState::Game)
        SetActive(state == GameState::Menu);
}

const platform::Sprite* BoxView::SpriteOf(BoxType type) const
{
    return type == BoxType::Ad ? adBoxSprite : simpleBoxSprite;
}

int BoxView::CountOf(BoxType type) const
{
    // With no manager both counts read 0, which hides both buttons.
    if (!_playerManager)
        return 0;
    return type == BoxType::Ad ? _playerManager->CountOfAdBox() : _playerManager->CountOfSimpleBox();
}

// The arguments are ignored because UpdateView reads both counts afresh; the badges hear the same
// event themselves.
void BoxView::OnOpenBox(BoxType, int)
{
    UpdateView();
}

void BoxView::UpdateView()
{
    for (BoxType type : {BoxType::Simple, BoxType::Ad}) {
        platform::Transform* button = type == BoxType::Simple ? simpleButton : adButton;
        if (!button)
            continue;
        // A growth still running would go on writing the scale and bring back a button just set to
        // 0.
        Tweens::KillTweensOf(button);
        if (CountOf(type) > 0)
            Tweens::Scale(*button, 1.0f, 0.05f);
        else
            button->SetLocalScale(platform::Vector3(0.0f));
    }
}

// The value decides only the slide. Input follows the game state, so a widget slid in during a
// level is visible but takes no taps.
void BoxView::SetActive(bool value)
{
    if (_canvasGroup) {
        _canvasGroup->interactable = InMenu();
        _canvasGroup->blocksRaycasts = InMenu();
    }
    if (!_rectTransform)
        return;
    // An unfinished slide is dropped and the new one starts from the current x, so a quick
    // reversal does not jump.
    Tweens::KillTweensOf(&transform());
    platform::RectTransform* rt = _rectTransform;
    Tweens::To(
        transform(), [rt] { return rt->anchoredPosition().x; },
        [rt](float x) {
            rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
        },
        value ? shownX : hiddenX, 0.35f);
}

void BoxView::AddBoxToQueue(BoxType type)
{
    _gainedBoxQueue.push_back(type);
}

void BoxView::ShowBoxAnimation()
{
    if (QueuedBoxes() == 0)
        return;
    const BoxType type = _gainedBoxQueue[_queueHead];
    // Advancing a head index avoids shifting the vector. With three boxes queued the head goes 1,
    // 2, 3; at 3 the list is cleared and the head returns to 0, ready for new entries.
    if (++_queueHead == _gainedBoxQueue.size()) {
        _gainedBoxQueue.clear();
        _queueHead = 0;
    }
    if (progressBarReward && _playerManager)
        progressBarReward->sprite = SpriteOf(_playerManager->CurrBoxReward());
    // Slides in even during a level, so the button is in view for the landing; the end of the
    // sequence slides it out again.
    SetActive(true);
    if (!boxTemplate)
        return;
    const platform::Vector3 from = boxSpawnPoint ? boxSpawnPoint->position() : transform().position();
    platform::GameObject* box = platform::Pool::Spawn(*boxTemplate, from, platform::QuatIdentity(), canvas);
    if (auto* image = box->GetComponent<platform::Image>())
        image->sprite = SpriteOf(type);
    platform::Transform& t = box->transform();
    t.SetLocalScale(platform::Vector3(0.0f));
    // The end point is the position noted in Start, not where the target stands now.
    const platform::Vector3 target = type == BoxType::Simple ? _simpleBoxTargetPos : _adBoxTargetPos;
    // The callbacks run later, when widget or box may be gone, so they check these handles before
    // using the raw pointers.
    platform::ObjectHandle self = handle();
    platform::ObjectHandle boxHandle = box->handle();
    platform::Tween move = Tweens::Move(t, target, 0.45f).OnComplete([this, self, box, boxHandle, type] {
        if (!platform::IsAlive(self) || !platform::IsAlive(boxHandle))
            return;
        platform::GameObject* landed = box;
        landed->transform().SetAsFirstSibling();
        platform::Transform* spot = type == BoxType::Simple ? simpleBoxViewTarget : adBoxViewTarget;
        if (CountOf(type) > 1 && spot)
            landed->transform().SetParent(spot);
        // The button is refreshed before the badge is told, and the badge gets the manager's total
        // rather than a tally of landings.
        UpdateView();
        OnChangeBoxCount.Raise(type, CountOf(type));
    });
    // Timeline: pop up until 0.35 s, hold until 0.6, fly until 1.05, swell until 1.4, hold until
    // 1.7, then back to the pool.
    Tweens::CreateSequence()
        .Append(Tweens::Scale(t, 1.35f, 0.35f).SetEase(platform::Ease::OutBounce))
        .AppendInterval(0.25f)
        .Append(move)
        .Append(Tweens::Scale(t, 1.4f, 0.35f).SetEase(platform::Ease::OutBounce))
        .AppendInterval(0.3f)
        .SetTarget(t)
        .OnComplete([this, self, box, boxHandle] {
            // Checked apart from the widget, so the box returns to the pool even if the widget
            // died meanwhile.
            if (platform::IsAlive(boxHandle))
                platform::Pool::Despawn(box);
            if (platform::IsAlive(self))
                SetActive(InMenu());
        });
}

void BoxCounter::Start()
{
    // Climbs from the parent and stops at the nearest BoxView, or at the root with none found.
    for (platform::Transform* t = transform().parent(); t && !_boxView; t = t->parent())
        _boxView = t->gameObject().GetComponent<BoxView>();
    _valueText = GetComponentInChildren<platform::Text>();
    _manager = PlayerManager::instance;
    if (_manager)
        _manager->OnOpenBoxEvent.Add(this, &BoxCounter::ChangeBoxCount);
    if (_boxView)
        _boxView->OnChangeBoxCount.Add(this, &BoxCounter::ChangeBoxCount);
}

void BoxCounter::OnDestroy()
{
    if (_manager && PlayerManager::instance == _manager)
        _manager->OnOpenBoxEvent.Remove(this, &BoxCounter::ChangeBoxCount);
    if (_boxView && platform::IsAlive(_boxView->handle()))
        _boxView->OnChangeBoxCount.Remove(this, &BoxCounter::ChangeBoxCount);
}

// A count of 0 or less hides the badge by scale and leaves its old text. Any other count jumps to
// 1.2 and settles to 1 within 0.2 s; the kill beforehand keeps an earlier settling from undoing
// the hide.
void BoxCounter::ChangeBoxCount(BoxType type, int value)
{
    if (type != counterType)
        return;
    Tweens::KillTweensOf(&transform());
    if (value <= 0) {
        transform().SetLocalScale(platform::Vector3(0.0f));
        return;
    }
    transform().SetLocalScale(platform::Vector3(1.2f));
    Tweens::Scale(transform(), 1.0f, 0.2f);
    if (_valueText)
        _valueText->SetText(std::to_string(value));
}

} // namespace game
