#pragma once
// The game's top-level state: the menu between levels and the play of one level.

namespace game {

/// What the game is doing; announced through GameController::OnChangedGameState.
enum class GameState : int {
    None = 0, ///< before the controller's first frame
    Menu = 1, ///< between levels: menus, upgrades, inventory
    Game = 2, ///< a level is being played
};

/// The value's name ("None", "Menu", "Game").
const char* GameStateName(GameState state);

} // namespace game
