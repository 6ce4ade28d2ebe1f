#pragma once
// The canvas of the game scene: the screens (menu, play, chest opening, inventory) as panels that the
// layout data animates, the top bar, the lose panel, the message area and the indicator layer for world
// health bars and damage numbers. Laid out on the 1080 x 1920 reference canvas with safe margins; the
// economy and quest widgets go into the empty slots it leaves (GameSceneHandles).

#include "flow/MenuFraming.h"
#include "ui/LayoutType.h"

#include <span>
#include <string>
#include <string_view>

namespace game {

class CanvasController;
struct GameSceneHandles;
struct LayoutsData;

/// The panels the builder makes for a screen, each one fading or sliding on its own.
std::span<const std::string_view> ScreenPanels(LayoutType type);
bool IsScreenPanel(LayoutType type, std::string_view panel);
/// The panel names of a screen as one comma-separated list (for data errors).
std::string ScreenPanelList(LayoutType type);

/// The part of the menu's canvas its title, columns and buttons leave free, where the camera shows the
/// character.
MenuStage MenuStageInsets();

/// Builds the canvas and its controller with the screens and animations of `layouts`, filling the UI
/// handles and slots of `handles`. The controller is initialised later by the game controller.
CanvasController* BuildScreens(GameSceneHandles& handles, const LayoutsData& layouts);

} // namespace game
