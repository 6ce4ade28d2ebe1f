#pragma once
// The in-play UI pieces built in code: the pooled enemy health bar and damage number, the player's own
// bar and the boss's bar on the play screen, the edge arrows toward enemies out of view, and the ring that
// marks the player's current target on the ground.

namespace platform {
class GameObject;
class RectTransform;
} // namespace platform

namespace game {

class BossBar;
class EdgeArrows;
class HpBar;
class TargetMark;

/// Builds a pooled enemy health bar on `root` (a 150 x 22 unit pill, red fill over a pale trail).
void BuildEnemyHpBar(platform::GameObject& root);
/// Builds a pooled damage number on `root` (bold white digits with a dark outline).
void BuildDamageText(platform::GameObject& root);
/// Builds a pooled floating message on `root` (a dark pill with a bold line of text that shrinks to fit).
void BuildCanvasMessage(platform::GameObject& root);
/// The player's health bar with its hit-point number, anchored at the top of `parent`.
HpBar* BuildPlayerHpBar(platform::RectTransform* parent);
/// The target ring: a flat red ring on the ground, shown and hidden through its fade group.
TargetMark* BuildTargetMark();
/// The boss's bar: its name over a wide red bar, anchored at the top of `parent` `top` units down.
BossBar* BuildBossBar(platform::RectTransform* parent, float top);
/// `count` edge arrows (red arrowheads) under `parent`, hidden until an enemy leaves the view.
EdgeArrows* BuildEdgeArrows(platform::RectTransform* parent, int count);

} // namespace game
