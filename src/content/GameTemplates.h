#pragma once
// The templates the game spawns, built from the loaded data: the two enemies, one bullet per weapon, the
// effects, the building props and the level parts. Built once after LoadGameData and kept at fixed
// addresses for the process (the object pool keys its pools by template address).

#include "platform/core/Scene.h"

#include <vector>

namespace game {

struct LevelPartData;

struct GameTemplates {
    platform::Template toilet;
    platform::Template boss;
    platform::Template muzzleFlash;
    platform::Template impact;
    platform::Template explosion;
    platform::Template coin;                            ///< money pickup
    platform::Template experience;                      ///< experience pickup
    platform::Template hpBar;                           ///< enemy health bar (a UI object)
    platform::Template damageText;                      ///< floating damage number (a UI object)
    platform::Template canvasMessage;                   ///< floating message line (a UI object)
    std::vector<platform::Template> bullets;            ///< one per weapon item, same order
    std::vector<platform::Template> leftBuildings;      ///< 3 variants
    std::vector<platform::Template> rightBuildings;     ///< 3 variants
    std::vector<platform::Template> parkLeftBuildings;  ///< 3 lawn variants beside park parts, left side
    std::vector<platform::Template> parkRightBuildings; ///< the same on the right
    std::vector<platform::Template> levelParts;         ///< one per entry of levels.json, same order
};

/// The templates, built on the first call from Data().
GameTemplates& Templates();
/// A level part template for `data` (its root carries LevelPart and NavMeshSurface).
platform::Template MakeLevelPartTemplate(const LevelPartData& data);

} // namespace game
