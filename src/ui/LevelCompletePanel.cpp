/*
 * Fills in a finished level's numbers, fades the panel in and takes it away on the first tap. Show
 * sets `_shown`, hooks the button to Close and starts the alpha tween; Close clears `_shown` and
 * kills that tween before hiding the panel. Unset texts, group or button are skipped, so a partly
 * wired panel still tracks whether it is shown.
 */
#include "ui/LevelCompletePanel.h"

#include "flow/GameController.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

namespace {
constexpr float kFadeSeconds = 0.25f;
} // namespace

void LevelCompletePanel::OnDestroy()
{
    if (button && _subscribed)
        button->onClick.Remove(this, &LevelCompletePanel::Close);
    _subscribed = false;
}

void LevelCompletePanel::FormatTime(float seconds, char* out, int size)
{
    // Testing for above zero first also turns NaN into 0, which the cast could not take. For 125.4
    // s, whole is 125, giving 125 / 60 = 2 and 125 % 60 = 5, so "2:05".
    const long whole = seconds > 0.0f ? static_cast<long>(std::floor(seconds)) : 0L;
    std::snprintf(out, static_cast<size_t>(size), "%ld:%02ld", whole / 60, whole % 60);
}

void LevelCompletePanel::Show(const LevelSummary& summary)
{
    if (killsText)
        killsText->SetText(std::to_string(summary.kills));
    if (coinsText)
        coinsText->SetText(std::to_string(summary.coins));
    if (experienceText)
        experienceText->SetText(std::to_string(summary.experience));
    if (timeText) {
        char time[24];
        FormatTime(summary.seconds, time, static_cast<int>(sizeof time));
        timeText->SetText(time);
    }
    _shown = true;
    // Wired here, not at creation: the builder sets the button after adding this component.
    if (button && !_subscribed) {
        button->onClick.Add(this, &LevelCompletePanel::Close);
        _subscribed = true;
    }
    if (!group)
        return;
    group->alpha = 0.0f;
    group->gameObject().SetActive(true);
    platform::CanvasGroup* g = group;
    platform::Tweens::To(
        platform::TweenTarget(g, g->gameObject().handle()), [g] { return g->alpha; },
        [g](float a) { g->alpha = a; }, 1.0f, kFadeSeconds);
}

void LevelCompletePanel::Close()
{
    if (!_shown)
        return;
    // Clearing the flag makes a second tap do nothing, the click sound included.
    _shown = false;
    if (group) {
        platform::Tweens::KillTweensOf(group);
        group->gameObject().SetActive(false);
    }
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("ClickButton", {}, 1.0f, 0.0f);
}

} // namespace game
