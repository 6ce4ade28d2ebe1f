#pragma once
// The game scene (build index 0): the game controller and its collaborators, the level track, the player
// character with its guns, the camera rig and the back wall, and the canvas with the menu, play and lose
// screens. Every tuned number comes from the data loaded by LoadGameData.

namespace platform {
class Button;
class Joystick;
class RectTransform;
} // namespace platform

namespace game {

class HpBar;

/// What the scene builder made that the bot (and tests) steer by.
struct GameSceneHandles {
    platform::Button* startButton = nullptr;          ///< on the menu screen
    platform::Joystick* joystick = nullptr;           ///< on the play screen
    platform::Button* restartButton = nullptr;        ///< on the lose panel
    HpBar* playerHpBar = nullptr;                     ///< the player's bar on the play screen
    platform::RectTransform* questListSlot = nullptr; ///< on the menu screen: the quest list's parent
};

/// Builds the game scene into the running engine; LoadGameData must have succeeded.
void BuildGameScene();
/// The handles of the scene built last.
GameSceneHandles& SceneHandles();

} // namespace game
