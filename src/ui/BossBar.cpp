/*
 * Shows a health bar for the living boss of the current level and fades it in and out. Each
 * LateUpdate finds the boss, feeds its state to BossBarRule, and compares the rule's answer with
 * the one before to choose between filling, draining, hiding and fading. The health last shown is
 * kept here, so a change can be drawn from the old value to the new.
 */
#include "ui/BossBar.h"

#include "ai/AICharacter.h"
#include "flow/GameController.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldAnchor.h"
#include "ui/CanvasController.h"
#include "ui/HealthBar.h"
#include "ui/UiTerms.h"

namespace game {

namespace {

/// The middle of `enemy` lies inside the main camera's view.
bool IsOnScreen(const AICharacter& enemy)
{
    const platform::Vector3 middle =
        enemy.transform().position() + platform::Vector3(0.0f, enemy.Height() * 0.5f, 0.0f);
    platform::Vector2 screen;
    if (!platform::WorldAnchor::WorldToScreen(middle, screen))
        return false;
    const auto width = static_cast<float>(platform::Camera::ScreenWidth());
    const auto height = static_cast<float>(platform::Camera::ScreenHeight());
    return screen.x >= 0.0f && screen.x <= width && screen.y >= 0.0f && screen.y <= height;
}

} // namespace

// Being seen is remembered: a boss that walks out of view stays seen until the level ends or the
// boss pointer changes. The pointer is only compared, never followed.
bool BossBarRule::Update(const void* boss, bool onScreen, bool inLevel, bool covered)
{
    // A level left, a boss gone (dead) or another one: whatever was seen no longer counts.
    if (!inLevel || boss != _boss) {
        _boss = inLevel ? boss : nullptr;
        _seen = false;
    }
    if (_boss && onScreen)
        _seen = true;
    _covered = covered;
    return IsShowing();
}

AICharacter* BossBar::FindLivingBoss(const std::vector<AICharacter*>& enemies)
{
    // The first match in list order wins. A dead boss is skipped, so its death reaches the rule as
    // a null boss.
    for (AICharacter* enemy : enemies)
        if (enemy && enemy->hpBarType == AICharacter::HpBarType::Boss && !enemy->IsDead())
            return enemy;
    return nullptr;
}

void BossBar::Awake()
{
    FP_ASSERT(bar && group, "the boss bar needs its health bar and its fade group");
    if (nameText)
        nameText->SetText(platform::Localization::Translate(terms::kBossName));
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
}

void BossBar::Fade(float alpha, float seconds)
{
    platform::CanvasGroup* g = group;
    // Ends a running fade first, or two tweens would write the same alpha.
    platform::Tweens::KillTweensOf(g);
    platform::Tweens::To(
        platform::TweenTarget(g, g->gameObject().handle()), [g] { return g->alpha; },
        [g](float a) { g->alpha = a; }, alpha, seconds);
}

void BossBar::LateUpdate()
{
    const GameController* game = GameController::instance;
    AICharacter* boss = game ? FindLivingBoss(game->EnemyList()) : nullptr;
    const bool inLevel = game && game->CurrentGameState() == GameState::Game;
    const bool covered = game && game->canvasController && game->canvasController->IsLoseShown();
    // Both must be read before the rule's Update, which overwrites them.
    const bool wasShowing = _rule.IsShowing();
    const void* wasBoss = _rule.Boss();
    _rule.Update(boss, boss && IsOnScreen(*boss), inLevel, covered);

    if (_rule.IsShowing()) {
        if (!wasShowing || wasBoss != boss) {
            // A bar that just appeared or changed boss starts at the current health, with old and
            // new value equal, so no earlier boss's health drains.
            _maxHp = boss->maxHp;
            _shownHp = boss->CurrHp();
            bar->UpdateBar(_maxHp, _shownHp, _shownHp);
            Fade(1.0f, fadeInSeconds);
        } else if (boss->CurrHp() != _shownHp) {
            bar->UpdateBar(_maxHp, _shownHp, boss->CurrHp());
            _shownHp = boss->CurrHp();
        }
        return;
    }
    if (!wasShowing)
        return;
    if (covered) {
        // Hides at once; a fade-in left running would raise the alpha again.
        platform::Tweens::KillTweensOf(group);
        group->alpha = 0.0f;
        return;
    }
    // The boss died this frame (or the level ended): its last hit drains the bar to empty as it fades.
    if (inLevel && !boss && _shownHp > 0.0f) {
        // With 30 last shown, the bar goes from 30 to 0.
        bar->UpdateBar(_maxHp, _shownHp, 0.0f);
        _shownHp = 0.0f;
    }
    Fade(0.0f, fadeOutSeconds);
}

} // namespace game
