/*
 * Requests rewarded ads from the menu one at a time and counts how they end. Update checks the
 * conditions every frame; a request sets _pending, and either callback clears it so that the next
 * can go out while _asked is below requests.
 */
#include "content/RewardedAdDemo.h"

#include "ads/AdManager.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"

#include <cstdio>

namespace game {

void RewardedAdDemo::Update()
{
    GameController* game = GameController::instance;
    AdManager* ads = AdManager::Instance;
    if (_pending || _asked >= requests || !game || !ads || game->CurrentGameState() != GameState::Menu ||
        !ads->IsRewardReady())
        return;
    ++_asked;
    // Set before the call, so a callback that runs inside it is not overwritten.
    _pending = true;
    platform::ObjectHandle self = handle();
    game->TryShowReward(
        "OpenBox",
        [this, self](const std::string& placement) {
            // The callback may outlive the component, so the handle is tested before members are
            // touched.
            if (!platform::IsAlive(self))
                return;
            _pending = false;
            ++_paid;
            std::printf("rewarded ad %s paid\n", placement.c_str());
            std::fflush(stdout);
        },
        [this, self](const std::string& placement) {
            if (!platform::IsAlive(self))
                return;
            _pending = false;
            ++_failed;
            std::printf("rewarded ad %s not paid\n", placement.c_str());
            std::fflush(stdout);
        });
}

} // namespace game
