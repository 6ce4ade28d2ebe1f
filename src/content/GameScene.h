#pragma once
// The game scene (build index 0): the game controller and its collaborators, the level track, the player
// character with its guns, the camera rig and the back wall, and the canvas with the menu, play and lose
// screens. Every tuned number comes from the data loaded by LoadGameData.

#include "content/EconomyUi.h"

namespace platform {
class Button;
class Joystick;
class RectTransform;
} // namespace platform

namespace game {

class HpBar;

/// What the scene builder made that the bot (and tests) steer by.
struct GameSceneHandles {
    platform::Button* startButton = nullptr;   ///< on the menu screen
    platform::Joystick* joystick = nullptr;    ///< on the play screen
    platform::Button* restartButton = nullptr; ///< on the lose panel
    HpBar* playerHpBar = nullptr;              ///< the player's bar on the play screen
    // Where the economy's widgets and screens go (the menu's slots; the two full screens).
    platform::RectTransform* upgradePanelSlot = nullptr;
    platform::RectTransform* chestSlot = nullptr;
    platform::RectTransform* currencySlot = nullptr;
    platform::RectTransform* expBarSlot = nullptr;
    platform::RectTransform* inventoryButtonSlot = nullptr;
    platform::RectTransform* boxOpenScreen = nullptr;
    platform::RectTransform* inventoryScreen = nullptr;
    EconomyUiHandles economy; ///< the economy's widgets, built into the slots above
};

/// Builds the game scene into the running engine; LoadGameData must have succeeded.
void BuildGameScene();
/// The handles of the scene built last.
GameSceneHandles& SceneHandles();

} // namespace game
