#include "bot/RewardedAdWatcher.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/ui/Button.h"

namespace game {

using namespace platform;

void RewardedAdWatcher::Tap(Vector2 screen)
{
    InputState& input = Engine::Current()->input;
    input.PushPointer({pointerId, PointerPhase::Down, screen});
    input.PushPointer({pointerId, PointerPhase::Up, screen});
}

bool RewardedAdWatcher::Update()
{
    AdOverlayView* overlay = AdOverlayView::Active();
    if (!overlay) {
        _watching = false;
        return false;
    }
    if (!_watching) {
        _watching = true;
        _clickedThis = false;
        _doneFor = 0.0f;
    }
    // UI objects sit at window pixels: a button's position is the screen point of its centre.
    if (tapLearnMore && !_clickedThis && overlay->LearnMoreButton()) {
        const Vector3 at = overlay->LearnMoreButton()->transform().position();
        Tap({at.x, at.y});
        _clickedThis = true;
        ++_clicked;
        return true;
    }
    if (overlay->SecondsLeft() > 0.0f)
        return true;
    _doneFor += Time::unscaledDeltaTime();
    if (_doneFor >= reactionTime && overlay->CloseButton()) {
        const Vector3 at = overlay->CloseButton()->transform().position();
        Tap({at.x, at.y});
        _doneFor = -1e9f; // one tap per ad; the overlay goes with it
        ++_closed;
    }
    return true;
}

} // namespace game
