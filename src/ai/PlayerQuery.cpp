/*
 * Answers where the player is through one replaceable function pointer: a source that has been set
 * wins outright, otherwise the session's player is looked up afresh on each call.
 */
#include "ai/PlayerQuery.h"

#include "session/IGameSession.h"
#include "session/IPlayerCharacter.h"

#include "platform/core/Transform.h"

namespace game {

namespace {

bool (*g_source)(PlayerView&) = nullptr;

bool FromSession(PlayerView& out)
{
    const IGameSession* session = IGameSession::Current();
    IPlayerCharacter* player = session ? session->Player() : nullptr;
    // `out` is left untouched here, so use it only after a true result.
    if (!player)
        return false;
    out.position = player->CharacterTransform().position();
    out.isDead = player->IsDead();
    return true;
}

} // namespace

bool FindPlayer(PlayerView& out)
{
    return g_source ? g_source(out) : FromSession(out);
}

void SetPlayerSource(bool (*source)(PlayerView& out))
{
    g_source = source;
}

} // namespace game
