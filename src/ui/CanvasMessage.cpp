/*
 * Runs a pooled message from spawn to despawn. Initialize resets the instance and starts the rise,
 * and both the end of the rise and a raised event lead into Hide, which fades the message and
 * gives it back to the pool. The listening flag pairs each StartListening with one StopListening
 * under the same event name, whether the message leaves through Hide or through OnDestroy.
 */
#include "ui/CanvasMessage.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace game {

IMessageEventSource* CanvasMessage::_eventSource = nullptr;

void CanvasMessage::OnSpawn()
{
    if (!_text)
        _text = GetComponentInChildren<platform::Text>(true);
    if (!_canvasGroup)
        _canvasGroup = GetComponent<platform::CanvasGroup>();
}

void CanvasMessage::Initialize(std::string_view message, platform::Vector3 localPosition,
                               std::string_view waitEventToHide)
{
    // The last use ended with the hiding flag set and alpha at 0, so both must be reset before the
    // message can be seen and hidden again.
    _hiding = false;
    if (_canvasGroup)
        _canvasGroup->alpha = 1.0f;
    transform().SetLocalPosition(localPosition);
    if (_text)
        _text->SetText(message);
    _waitEventToHide.assign(waitEventToHide);
    if (!_waitEventToHide.empty()) {
        if (_eventSource) {
            _eventSource->StartListening(_waitEventToHide, *this);
            _listening = true;
        } else {
            platform::Log::Warning(
                "message '{}' waits for event '{}' but no event bus is connected: it hides "
                "after rising",
                message, waitEventToHide);
            _waitEventToHide.clear();
        }
    }
    // The callback tests the name when the rise ends, so a name cleared above for lack of a bus
    // also leads to Hide.
    platform::Tweens::LocalMoveY(transform(), kRise, kRiseSeconds).SetRelative().OnComplete([this] {
        if (_waitEventToHide.empty())
            Hide();
    });
}

void CanvasMessage::Hide()
{
    if (_hiding || !gameObject().activeInHierarchy())
        return;
    _hiding = true;
    if (_listening && _eventSource)
        _eventSource->StopListening(_waitEventToHide, *this);
    _listening = false;
    // The rise must be gone before the second move starts, or both would drive the same y.
    platform::Tweens::KillTweensOf(&transform());
    platform::Tweens::LocalMoveY(transform(), kHideRise, kHideSeconds).SetRelative();
    // Without a group an empty delayed call of equal length stands in for the fade, so the despawn
    // still comes after 0.5 s.
    platform::Tween fade = _canvasGroup
                               ? platform::Tweens::To(
                                     platform::TweenTarget(_canvasGroup, gameObject().handle()),
                                     [g = _canvasGroup] { return g->alpha; },
                                     [g = _canvasGroup](float a) { g->alpha = a; }, 0.0f, kHideSeconds)
                               : platform::Tweens::DelayedCall(kHideSeconds, [] {}).SetTarget(gameObject());
    fade.OnComplete([this] { platform::Pool::Despawn(&gameObject()); });
}

void CanvasMessage::OnDestroy()
{
    if (_listening && _eventSource)
        _eventSource->StopListening(_waitEventToHide, *this);
    _listening = false;
}

} // namespace game
