/*
 * Waits a few frames, then makes a single attempt to bring up the chosen screen through the game's
 * own reward, layout and experience calls.
 */
#include "content/ScreenPreview.h"

#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "ui/CanvasController.h"
#include "ui/LootView.h"

namespace game {

bool ScreenPreview::IsKnown(const std::string& name)
{
    return name == "loot" || name == "loot-grid" || name == "inventory" || name == "chests";
}

void ScreenPreview::Update()
{
    // With a delay of 5, the first four updates return and the fifth goes on; 0 or 1 acts on the
    // first.
    if (_done || ++_frames < delayFrames)
        return;
    _done = true;
    GameController* game = GameController::instance;
    PlayerManager* progress = PlayerManager::instance;
    if (!game || !progress || !game->canvasController)
        return;
    if (screen == "loot" || screen == "loot-grid") {
        progress->GetReward(PlayerManager::kSimpleBoxDraws * 2);
        // The grid: tap through every card, as a player would.
        if (auto* loot = dynamic_cast<LootView*>(progress->lootView); screen == "loot-grid" && loot)
            while (!loot->GridStarted() && !loot->CurrLoot().empty())
                loot->ButtonHideView();
    } else if (screen == "inventory") {
        game->canvasController->ShowLayout(LayoutType::Inventory);
    } else if (screen == "chests") {
        // Two calls, because the second reads MaxExperience again after the first has been
        // applied.
        progress->AddExperience(progress->MaxExperience());
        progress->AddExperience(progress->MaxExperience() + 5);
    }
}

} // namespace game
