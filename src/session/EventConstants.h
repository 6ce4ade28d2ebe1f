#pragma once
// The well-known names of the event bus. Quest goals in assets/data/quests.json count raises of these.

#include <string_view>

namespace game {

struct EventConstants {
    static constexpr std::string_view TUTORIAL_CAMERA = "Tutorial_Camera";
    static constexpr std::string_view TUTORIAL_JOY = "Tutorial_Joy"; ///< the first joystick drag of a scene
    static constexpr std::string_view START_DIALOGUE = "StartDialogue";
    static constexpr std::string_view END_DIALOGUE = "EndDialogue";
};

/// What players do, raised by the game for quest goals to count.
struct GameEvents {
    static constexpr std::string_view ENEMY_KILLED = "EnemyKilled";       ///< any enemy, the boss included
    static constexpr std::string_view BOSS_KILLED = "BossKilled";         ///< a boss, after ENEMY_KILLED
    static constexpr std::string_view LEVEL_WON = "LevelWon";             ///< the finish reached
    static constexpr std::string_view UPGRADE_BOUGHT = "UpgradeBought";   ///< one level of any track bought
    static constexpr std::string_view CHEST_OPENED = "ChestOpened";       ///< a chest of either kind opened
    static constexpr std::string_view WEAPON_EQUIPPED = "WeaponEquipped"; ///< a new weapon put in hand
};

} // namespace game
