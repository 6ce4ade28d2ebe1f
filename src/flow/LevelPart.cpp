/*
 * Runs one track part by passing level start, spawn checks and door commands on to its components.
 */
#include "flow/LevelPart.h"

#include "flow/PartDoor.h"
#include "flow/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshSurface.h"

namespace game {

float LevelPart::Length() const
{
    // The track generator adds this to the next part's z: a door at local z 30 puts that part 30 m
    // further on.
    return door ? door->transform().localPosition().z : 0.0f;
}

bool LevelPart::AllEnemiesIsSpawned() const
{
    for (const SpawnPoint* point : spawnPoints)
        if (!point->IsEmpty())
            return false;
    return true;
}

void LevelPart::Initialize()
{
    // The bake precedes spawning so that enemies appear on a finished surface; a failed bake is
    // only logged and spawning still goes ahead.
    if (navMesh && !navMesh->BuildNavMesh())
        platform::Log::Warning("Level part {}: its navigation mesh did not bake; enemies cannot walk", index);
    for (SpawnPoint* point : spawnPoints)
        point->StartSpawn();
}

void LevelPart::OpenDoor()
{
    if (door)
        door->Open();
}

void LevelPart::CloseDoor()
{
    if (door)
        door->Close();
}

} // namespace game
