/*
 * Answers where the player stands and whether it is dead, through one replaceable function pointer
 * that falls back to the game controller's player.
 */
#include "ai/PlayerQuery.h"

#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "player/PlayerController.h"

namespace game {

namespace {

bool (*g_source)(PlayerView&) = nullptr;

bool FromGameController(PlayerView& out)
{
    const GameController* gc = GameController::instance;
    // On false `out` is left untouched, so a caller must test the result before reading it.
    if (!gc || !gc->playerController)
        return false;
    out.position = gc->playerController->transform().position();
    out.isDead = gc->playerController->IsDead();
    return true;
}

} // namespace

bool FindPlayer(PlayerView& out)
{
    return g_source ? g_source(out) : FromGameController(out);
}

void SetPlayerSource(bool (*source)(PlayerView& out))
{
    g_source = source;
}

} // namespace game
