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

class BossBar;
class HpBar;
class LevelCompletePanel;
class PausePanel;
class SaveSetAsideNotice;

/// What the scene builder made that the bot (and tests) steer by.
struct GameSceneHandles {
    platform::Button* startButton = nullptr;   ///< on the menu screen
    platform::Joystick* joystick = nullptr;    ///< on the play screen
    platform::Button* restartButton = nullptr; ///< on the lose panel
    SaveSetAsideNotice* saveNotice = nullptr;  ///< over the menu when the save was set aside; else null
    HpBar* playerHpBar = nullptr;              ///< the player's bar on the play screen
    BossBar* bossBar = nullptr;                ///< the boss's bar under it
    platform::Button* pauseButton = nullptr;   ///< on the play screen, top right
    platform::Button* resumeButton = nullptr;  ///< on the pause panel
    PausePanel* pausePanel = nullptr;          ///< the pause panel and the back key
    LevelCompletePanel* levelCompletePanel = nullptr; ///< a won level's results; its button is the screen

    // Empty slots of the screens, sized and placed for their widgets; whoever builds a widget parents it
    // under its slot and stretches it over it (RectTransform::Stretch()).
    platform::RectTransform* upgradePanelSlot = nullptr;    ///< menu, bottom: 984 x 340
    platform::RectTransform* chestSlot = nullptr;           ///< menu, right column: 260 x 300
    platform::RectTransform* currencySlot = nullptr;        ///< top bar, every screen, top left: 600 x 110
    platform::RectTransform* expBarSlot = nullptr;          ///< menu, under the top bar: 984 x 100
    platform::RectTransform* inventoryButtonSlot = nullptr; ///< menu, right column under the chest: 200 x 200
    platform::RectTransform* questListSlot = nullptr;       ///< menu, left column: 300 x 560
    platform::RectTransform* boxOpenScreen = nullptr;       ///< the chest-opening screen's content area
    platform::RectTransform* inventoryScreen = nullptr;     ///< the inventory screen's content area
    EconomyUiHandles economy; ///< the economy's widgets, built into the slots above
};

/// Builds the game scene into the running engine; LoadGameData must have succeeded.
void BuildGameScene();
/// The handles of the scene built last.
GameSceneHandles& SceneHandles();

} // namespace game
