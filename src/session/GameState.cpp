/*
 * Maps each state to a fixed string, with "None" for values outside the enum.
 */
#include "session/GameState.h"

namespace game {

const char* GameStateName(GameState state)
{
    switch (state) {
    case GameState::None:
        return "None";
    case GameState::Menu:
        return "Menu";
    case GameState::Game:
        return "Game";
    }
    return "None";
}

} // namespace game
