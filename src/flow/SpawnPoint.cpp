/*
 * Spawns at most one enemy per call, asking the enemy manager whether a boss is needed and which
 * model to use.
 */
#include "flow/SpawnPoint.h"

#include "flow/EnemyManager.h"
#include "flow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace game {

void SpawnPoint::StartSpawn()
{
    EnemyManager* manager = GameController::instance ? GameController::instance->EnemyManager : nullptr;
    if (!manager) {
        platform::Log::Warning("Spawn point \"{}\": no enemy manager in the scene", gameObject().name());
    } else if (!manager->IsNeedBoss() || isBoss) {
        // On a boss level ordinary points skip this branch; a null model likewise spawns nothing.
        if (const platform::Template* model = manager->GetModel()) {
            // The model keeps the template's own local placement under the point.
            platform::Transform& t = transform();
            platform::Instantiate(*model, t.position(), t.rotation(), &t);
        }
    }
    // Set on every path, even when nothing spawned: otherwise a boss level's skipped points would
    // keep LevelPart::AllEnemiesIsSpawned false.
    _isEmpty = true;
}

} // namespace game
