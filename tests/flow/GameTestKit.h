#pragma once
// Shared pieces for the tests that drive the game controller (flow and above): the game fixture
// (support/GameFixture.h), a stand-in enemy that skips its brain, and code-built level part templates.

#include "ai/AICharacter.h"
#include "analytics/AppMetricaWrapper.h"
#include "flow/LevelPart.h"
#include "flow/PartDoor.h"
#include "flow/SpawnPoint.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/tween/Tween.h"
#include "support/GameFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

using testsupport::GameFixture;
using testsupport::RecordingAnalyticsSdk;

/// An enemy without a brain: it keeps still, never registers itself, and records its hits.
class TestEnemy final : public game::AICharacter {
public:
    float height = 1.6f;
    std::vector<float> hits;

    platform::GameObject& SceneObject() override { return gameObject(); }
    float Height() const override { return height; }
    void OnTargeted(game::ITargetable*) override {}
    void OnUntargeted(game::ITargetable*) override {}
    void GetHit(game::Weapon*, const platform::Vector3&, float damage) override { hits.push_back(damage); }
    void Attack() override {}
    void StopAttack() override {}

protected:
    void Start() override {}
    void Update() override {}
};

/// An enemy standing at `pos` with a 1 x height x 1 box collider, alive with 100 hit points.
inline TestEnemy* MakeEnemy(platform::Vector3 pos, float height = 1.6f)
{
    platform::GameObject* go = platform::GameObject::Create("Enemy");
    go->transform().SetPosition(pos);
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->SetSize(platform::Vector3(1.0f, height, 1.0f));
    box->SetCenter(platform::Vector3(0.0f, height * 0.5f, 0.0f));
    auto* enemy = go->AddComponent<TestEnemy>();
    enemy->height = height;
    enemy->SetCurrHp(100.0f);
    return enemy;
}

/// A level part template: a LevelPart with `index`, a door at local z `length` (wings and a lock child),
/// and one spawn point per entry of `spawnIsBoss` (true: a boss point).
inline platform::Template MakePartTemplate(int index, float length, std::vector<bool> spawnIsBoss = {},
                                           int theme = 0)
{
    return platform::Template{
        "Part" + std::to_string(index), [index, length, spawnIsBoss, theme](platform::GameObject& root) {
            auto* part = root.AddComponent<game::LevelPart>();
            part->index = index;
            part->theme = theme;
            for (size_t i = 0; i < spawnIsBoss.size(); ++i) {
                platform::GameObject* pointObj = platform::GameObject::Create("Spawn", &root.transform());
                pointObj->transform().SetLocalPosition(platform::Vector3(static_cast<float>(i), 0.0f, 10.0f));
                auto* point = pointObj->AddComponent<game::SpawnPoint>();
                point->isBoss = spawnIsBoss[i];
                part->spawnPoints.push_back(point);
            }
            platform::GameObject* doorObj = platform::GameObject::Create("Door", &root.transform());
            doorObj->transform().SetLocalPosition(platform::Vector3(0.0f, 0.0f, length));
            auto* door = doorObj->AddComponent<game::PartDoor>();
            door->leftDoor = &platform::GameObject::Create("Left", &doorObj->transform())->transform();
            door->rightDoor = &platform::GameObject::Create("Right", &doorObj->transform())->transform();
            door->lockCollider = platform::GameObject::Create("Lock", &doorObj->transform());
            part->door = door;
            part->finish = platform::GameObject::Create("Finish", &root.transform());
            part->finish->transform().SetLocalPosition(platform::Vector3(0.0f, 0.0f, length + 1.0f));
            part->finish->SetTag("Finish");
        }};
}

} // namespace gametest
