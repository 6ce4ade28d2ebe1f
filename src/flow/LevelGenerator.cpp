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
    if (LevelPart* part = CurrentPart()) {
        part->CloseDoor();
        if (part->finish)
            part->finish->SetActive(false);
    }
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
    BuildPartsAhead();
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
        std::vector<const platform::Template*>().swap(_planned[static_cast<size_t>(i)].buildings);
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
        _templateIndexValues.resize(levelParts.size());
        _templateLengths.resize(levelParts.size());
        _templateThemes.resize(levelParts.size(), 0);
        PlannedPart plan;
        plan.part = tmpl;
        plan.z = _currPartLength;
        _planned.push_back(std::move(plan));
        _levelParts.push_back(nullptr);
        const size_t entry = _planned.size() - 1;
        // A template seen before needs no instance to be planned: far-ahead parts wait to be built until the
        // player comes near (a track that only grew ahead would cost memory and time for ever).
        const std::optional<float> known = _templateLengths[static_cast<size_t>(templateIndex)];
        if (!known || static_cast<int>(entry) <= _currPartId + kPartsAhead) {
            BuildEntry(entry);
            _templateIndexValues[static_cast<size_t>(templateIndex)] = _levelParts[entry]->Index();
            _templateLengths[static_cast<size_t>(templateIndex)] = _levelParts[entry]->Length();
            _templateThemes[static_cast<size_t>(templateIndex)] = _levelParts[entry]->theme;
        }
        _trackIndex.push_back(*_templateIndexValues[static_cast<size_t>(templateIndex)]);
        const float length = *_templateLengths[static_cast<size_t>(templateIndex)];
        _currPartLength += length;
        GenerateBuildings(length, _templateThemes[static_cast<size_t>(templateIndex)],
                          _planned[entry].buildings);
        if (_planned[entry].built)
            SpawnBuildings(_planned[entry].z, _planned[entry].buildings);
    }
}

void LevelGenerator::BuildEntry(size_t entry)
{
    PlannedPart& plan = _planned[entry];
    if (plan.built)
        return;
    platform::GameObject* obj =
        platform::Instantiate(*plan.part, platform::Vector3(0.0f, 0.0f, plan.z),
                              platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), &transform());
    LevelPart* part = obj->GetComponent<LevelPart>();
    FP_ASSERT(part, "a level part template must carry a LevelPart on its root");
    _levelParts[entry] = part;
    plan.built = true;
}

void LevelGenerator::BuildPartsAhead()
{
    const size_t last =
        std::min(_planned.size(), static_cast<size_t>(std::max(0, _currPartId + kPartsAhead + 1)));
    for (size_t entry = static_cast<size_t>(std::max(0, _currPartId)); entry < last; ++entry) {
        if (_planned[entry].built)
            continue;
        BuildEntry(entry);
        SpawnBuildings(_planned[entry].z, _planned[entry].buildings);
    }
}

void LevelGenerator::GenerateBuildings(float length, int theme, std::vector<const platform::Template*>& out)
{
    const bool themed = theme > 0 && theme <= static_cast<int>(themedBuildingParts.size());
    const std::vector<const platform::Template*>& lefts =
        themed ? themedBuildingParts[static_cast<size_t>(theme - 1)].left : leftBuildingParts;
    const std::vector<const platform::Template*>& rights =
        themed ? themedBuildingParts[static_cast<size_t>(theme - 1)].right : rightBuildingParts;
    if (lefts.empty() || rights.empty())
        return;
    const int count = static_cast<int>(std::nearbyint(length / 10.0f)); // halves to even
    for (int i = 0; i < count; ++i) {
        const int left = platform::Random::Range(0, static_cast<int>(lefts.size()));
        out.push_back(lefts[static_cast<size_t>(left)]);
        const int right = platform::Random::Range(0, static_cast<int>(rights.size()));
        out.push_back(rights[static_cast<size_t>(right)]);
    }
}

void LevelGenerator::SpawnBuildings(float start, const std::vector<const platform::Template*>& buildings)
{
    const platform::Quaternion identity(1.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < buildings.size(); ++i) {
        const platform::Vector3 pos(0.0f, 0.0f, start + 10.0f * static_cast<float>(i / 2));
        _spawnedBuildings.push_back(platform::Pool::Spawn(*buildings[i], pos, identity, buildingsHolder));
    }
}

} // namespace game
