#pragma once
// The game's screens.

namespace game {

/// A screen of the UI; numbers are what controls pass to CanvasController::ShowLayout(int).
enum class LayoutType : int {
    None = -1,     ///< no screen
    BoxOpen = 0,   ///< chest opening and loot
    Gameplay = 1,  ///< in-level HUD
    Menu = 2,      ///< menu between levels
    Inventory = 3, ///< weapon inventory
};

} // namespace game
