#include "flow/LevelGenerator.h"

#include "economy/Pickup.h"
#include "flow/GameController.h"
#include "flow/LevelPart.h"
#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"

#include <algorithm>
#include <cmath>

namespace game {

LevelGenerator* LevelGenerator::instance = nullptr;

void LevelGenerator::Initialize()
{
    FP_ASSERT(levelParts.size() >= 3, "the level track needs at least 3 part templates");
    instance = this;
    // Saved values from an edited or damaged save: a counter below zero starts at the first level, one
    // past the limit plays on from the limit; a last index naming no template is no index.
    _currLevel = platform::Saves::LoadIntInRange(KEY_SAVE_LEVEL, 0, 0, kMaxLevelCounter);
    _lastIndexLocation = platform::Saves::LoadInt(KEY_SAVE_LAST_INDEX, -1);
    if (_lastIndexLocation < -1 || _lastIndexLocation >= TotalCountLevel()) {
        platform::Log::Warning("save: '{}' = {} names none of the {} part templates; using -1 (none)",
                               KEY_SAVE_LAST_INDEX, _lastIndexLocation, TotalCountLevel());
        _lastIndexLocation = -1;
    }
    Generate();
    Subscribe();
}

void LevelGenerator::OnDestroy()
{
    Unsubscribe();
    if (instance == this)
        instance = nullptr;
}

void LevelGenerator::Subscribe()
{
    if (_subscribed || !GameController::instance)
        return;
    GameController::instance->OnChangedGameState.Add(this, &LevelGenerator::GameStateChanged);
    _subscribed = true;
}

void LevelGenerator::Unsubscribe()
{
    if (!_subscribed)
        return;
    if (GameController::instance)
        GameController::instance->OnChangedGameState.Remove(this, &LevelGenerator::GameStateChanged);
    _subscribed = false;
}

void LevelGenerator::GameStateChanged(GameState state)
{
    if (state != GameState::Game)
        return;
    if (LevelPart* part = CurrentPart())
        part->Initialize();
}

LevelPart* LevelGenerator::CurrentPart() const
{
    if (_currPartId < 0 || _currPartId >= static_cast<int>(_levelParts.size()))
        return nullptr;
    return _levelParts[static_cast<size_t>(_currPartId)];
}

int LevelGenerator::GetIndexCurLevel() const
{
    const LevelPart* part = CurrentPart();
    return part ? part->Index() : 0;
}

bool LevelGenerator::CurrPartIsEmpty() const
{
    const LevelPart* part = CurrentPart();
    return part ? part->AllEnemiesIsSpawned() : false;
}

platform::Vector2 LevelGenerator::CameraClamp() const
{
    const LevelPart* part = CurrentPart();
    if (!part)
        return platform::Vector2(0.0f);
    const float start = part->transform().localPosition().z;
    return platform::Vector2(start, start + part->Length());
}

void LevelGenerator::CompletePart()
{
    if (LevelPart* part = CurrentPart())
        part->OpenDoor();
}

int LevelGenerator::FindLastIndex() const
{
    if (_indexInCurrPart < 0 || _indexInCurrPart >= static_cast<int>(_levelParts.size()))
        return -1;
    if (_indexInCurrPart >= static_cast<int>(_trackIndex.size()))
        return -1;
    const int wanted = _trackIndex[static_cast<size_t>(_indexInCurrPart)];
    // A template's index is known once it has been built; the entry's own template always has been.
    for (size_t i = 0; i < _templateIndexValues.size(); ++i)
        if (_templateIndexValues[i] && *_templateIndexValues[i] == wanted)
            return static_cast<int>(i);
    return -1;
}

void LevelGenerator::GoNextPart()
{
    if (GameController::instance)
        GameController::instance->EndLevel();
    if (LevelPart* part = CurrentPart())
        part->CloseDoor();
    const int p = TotalCountLevel();
    ++_currPartId;
    ++_currLevel;
    // The second index wraps before the end of a run through the templates: the saved last index then
    // names an early entry of the track, which the next launch's first shuffled batch starts with.
    ++_indexInCurrPart;
    if (_indexInCurrPart >= p - 1)
        _indexInCurrPart = 0;
    _lastIndexLocation = FindLastIndex();
    platform::Saves::SaveInt(KEY_SAVE_LEVEL, _currLevel);
    platform::Saves::SaveInt(KEY_SAVE_LAST_INDEX, _lastIndexLocation);
    IsRandom = _currLevel >= p ? 1 : 0;
    if (p > 2 && _currLevel % (p - 2) == 0)
        Generate();
    ReleasePartsBehind();
}

void LevelGenerator::ReleasePartsBehind()
{
    // The parts two and more behind the player are out of sight for good (the back wall and the closed
    // door of the part just finished stand between): a track that only grew would hold every part and
    // building ever played, and each level would cost a little more memory and time than the last.
    const int keepFrom = _currPartId - 1;
    if (keepFrom <= 0 || keepFrom > static_cast<int>(_levelParts.size()))
        return;
    float releasedTo = -1e30f; // [Units: m] world z up to which the track is gone
    for (int i = 0; i < keepFrom; ++i) {
        LevelPart*& part = _levelParts[static_cast<size_t>(i)];
        if (!part)
            continue;
        releasedTo = std::max(releasedTo, part->transform().position().z + part->Length());
        platform::GameObject::Destroy(&part->gameObject());
        part = nullptr;
    }
    if (releasedTo <= -1e29f)
        return;
    // Buildings stand every 10 m from their part's start; those wholly inside the released stretch go back
    // to the pool.
    std::erase_if(_spawnedBuildings, [releasedTo](platform::GameObject* b) {
        if (b->transform().position().z + 10.0f > releasedTo + 0.01f)
            return false;
        platform::Pool::Despawn(b);
        return true;
    });
    // Coins and orbs nobody walked over stay where they landed; back there they are out of reach.
    platform::Transform* garbage =
        GameController::instance ? GameController::instance->garbageContainer : nullptr;
    if (!garbage)
        return;
    _releasedPickups.clear();
    for (platform::Transform* child : garbage->children())
        if (child->gameObject().activeSelf() && child->position().z < releasedTo &&
            child->gameObject().GetComponent<Pickup>())
            _releasedPickups.push_back(&child->gameObject());
    for (platform::GameObject* pickup : _releasedPickups)
        platform::Pool::Despawn(pickup);
}

void LevelGenerator::Generate()
{
    const int p = TotalCountLevel();
    const bool shuffled = _currLevel >= p - 2;
    bool firstPick = false;
    if (shuffled) {
        _rndIndexs.clear();
        for (int i = 0; i < p; ++i)
            _rndIndexs.push_back(i);
        firstPick = true;
    }
    for (int i = 0; i < p; ++i) {
        int templateIndex = i;
        if (!shuffled) {
            if (i < _currLevel)
                continue;
        } else {
            const int count = static_cast<int>(_rndIndexs.size());
            int k = count > 2 ? platform::Random::Range(0, count - 2) : 0;
            if (firstPick && _lastIndexLocation != -1) {
                k = _lastIndexLocation;
                firstPick = false;
            }
            if (k < 0 || k >= count) {
                platform::Log::Warning("Saved last part index {} is outside the {} templates left; drawing",
                                       k, count);
                k = 0;
            }
            templateIndex = _rndIndexs[static_cast<size_t>(k)];
            _rndIndexs.erase(_rndIndexs.begin() + k);
        }
        const platform::Template* tmpl = levelParts[static_cast<size_t>(templateIndex)];
        platform::GameObject* obj =
            platform::Instantiate(*tmpl, platform::Vector3(0.0f, 0.0f, _currPartLength),
                                  platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), &transform());
        LevelPart* part = obj->GetComponent<LevelPart>();
        FP_ASSERT(part, "a level part template must carry a LevelPart on its root");
        _levelParts.push_back(part);
        _trackIndex.push_back(part->Index());
        _templateIndexValues.resize(levelParts.size());
        _templateIndexValues[static_cast<size_t>(templateIndex)] = part->Index();
        _currPartLength += part->Length();
        GenerateBuildings(part->transform().position().z, part->Length());
    }
}

void LevelGenerator::GenerateBuildings(float start, float length)
{
    if (leftBuildingParts.empty() || rightBuildingParts.empty())
        return;
    const int count = static_cast<int>(std::nearbyint(length / 10.0f)); // halves to even
    for (int i = 0; i < count; ++i) {
        const platform::Vector3 pos(0.0f, 0.0f, start + 10.0f * static_cast<float>(i));
        const platform::Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
        const int left = platform::Random::Range(0, static_cast<int>(leftBuildingParts.size()));
        _spawnedBuildings.push_back(platform::Pool::Spawn(*leftBuildingParts[static_cast<size_t>(left)], pos,
                                                          identity, buildingsHolder));
        const int right = platform::Random::Range(0, static_cast<int>(rightBuildingParts.size()));
        _spawnedBuildings.push_back(platform::Pool::Spawn(*rightBuildingParts[static_cast<size_t>(right)],
                                                          pos, identity, buildingsHolder));
    }
}

} // namespace game
