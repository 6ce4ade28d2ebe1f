#include "combat/Rifle.h"

#include "combat/ITargetable.h"
#include "combat/MyBullet.h"
#include "economy/PlayerManager.h"
#include "items/ItemWeapon.h"
#include "platform/audio/AudioManager.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/save/SaveStore.h"
#include "support/GameFixture.h"
#include "support/SessionStandIns.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace game;
using platform::Vector3;

namespace {

/// A target that keeps still and records the damage of each hit.
class StandInTarget final : public platform::Component, public ITargetable {
public:
    platform::GameObject& SceneObject() override { return gameObject(); }
    float CurrHp() const override { return 100.0f; }
    float Height() const override { return 1.6f; }
    TargetType type() const override { return TargetType::NPC; }
    void OnTargeted(ITargetable*) override {}
    void OnUntargeted(ITargetable*) override {}
    void GetHit(Weapon*, const platform::Vector3&, float damage) override { hits.push_back(damage); }

    std::vector<float> hits;
};

// A gun at (0, 1, 0) with its muzzle, firing pooled bullets into the session's transient container for a
// stand-in character.
class RifleTest : public testsupport::GameFixture {
protected:
    RifleTest()
    {
        item.rate = 0.5f;
        item.damage = 10.0f;
        item.ShotAudio = "Shot";
        item.weaponType = WeaponType::Machine;
        bulletTemplate =
            platform::Template{"Bullet", [](platform::GameObject& root) {
                                   root.AddComponent<platform::SphereCollider>()->SetRadius(0.05f);
                                   auto* body = root.AddComponent<platform::Rigidbody>();
                                   body->SetMass(0.1f);
                                   body->SetUseGravity(false);
                                   body->SetCollisionDetectionMode(platform::CollisionDetectionMode::Swept);
                                   root.AddComponent<MyBullet>()->moveSpeed = 3.0f;
                               }};
        session.player = &player;

        platform::GameObject* gun = platform::GameObject::Create("Rifle");
        gun->transform().SetPosition(Vector3(0.0f, 1.0f, 0.0f));
        rifle = gun->AddComponent<Rifle>();
        rifle->item = &item;
        rifle->bullet = &bulletTemplate;
        rifle->effectPos = &platform::GameObject::Create("Muzzle", &gun->transform())->transform();
        AppMetricaWrapper::SetLevelCount(1);
        Step();
    }
    int Shots() const
    {
        const auto& requests = platform::AudioManager::Get().Requests();
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(),
                          [](const platform::AudioRequest& r) { return r.name == "Shot"; }));
    }

    ItemWeapon item;
    platform::Template bulletTemplate;
    testsupport::StandInSession session;
    testsupport::StandInPlayer player;
    Rifle* rifle = nullptr;
};

TEST_F(RifleTest, FiresAtOnceThenEveryRateSeconds)
{
    rifle->Attack();
    EXPECT_EQ(Shots(), 1); // the first bullet leaves inside the call
    Step(29);              // 0.483 s
    rifle->Attack();       // already attacking: neither fires nor resets the interval
    EXPECT_EQ(Shots(), 1);
    Step(1); // 0.5 s
    EXPECT_EQ(Shots(), 2);
    Step(30);
    EXPECT_EQ(Shots(), 3);
    // Stopping and attacking again in one frame fires at once.
    rifle->StopAttack();
    EXPECT_FALSE(rifle->IsFiring());
    rifle->Attack();
    EXPECT_EQ(Shots(), 4);
    Step(10);
    EXPECT_EQ(Shots(), 4);
    EXPECT_EQ(player.recoils, 4); // the character shows each shot's recoil
}

TEST_F(RifleTest, ADeadPlayerStopsTheRoutineButKeepsTheRequest)
{
    rifle->Attack();
    player.GetHit(1000.0f, Vector3(0.0f, 0.0f, 1.0f));
    Step(60);
    EXPECT_EQ(Shots(), 1);
    EXPECT_FALSE(rifle->IsFiring());
    EXPECT_TRUE(rifle->IsAttacking());
    rifle->Attack(); // still "attacking": nothing
    EXPECT_EQ(Shots(), 1);
}

TEST_F(RifleTest, SpreadTurnsOnlyTheYaw)
{
    rifle->bulletSpread = 5.0f;
    rifle->effectPos->SetRotation(platform::Euler(Vector3(10.0f, 30.0f, 0.0f)));
    for (int i = 0; i < 8; ++i) {
        rifle->StopAttack();
        rifle->Attack();
    }
    int bullets = 0;
    for (platform::Transform* t : session.transientParent->children()) {
        const Vector3 e = platform::EulerAngles(t->rotation());
        EXPECT_NEAR(e.x, 10.0f, 0.01f);
        EXPECT_NEAR(e.z, 0.0f, 0.01f);
        EXPECT_LE(std::fabs(e.y - 30.0f), 5.0f + 1e-3f);
        ++bullets;
    }
    EXPECT_EQ(bullets, 8);
}

TEST_F(RifleTest, BulletStrikingAChildColliderDamagesItsEnemy)
{
    // Damage upgrade at level 1 with value 1.5: every hit passes 10 x 1.5.
    PlayerManager* manager = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
    Upgrade damage;
    damage.Type = UpgradeType::Damage;
    damage.Costs = {10, 20, 30};
    damage.Value = {1.0f, 1.5f, 2.0f};
    manager->UpgradeConfig.upgrades = {damage};
    platform::Saves::SaveInt("Upgrade[Damage]", 1);

    // The enemy's own object has no collider; a limb below it does.
    platform::GameObject* enemyObj = platform::GameObject::Create("Enemy");
    enemyObj->transform().SetPosition(Vector3(0.0f, 0.0f, 3.0f));
    auto* enemy = enemyObj->AddComponent<StandInTarget>();
    platform::GameObject* limb = platform::GameObject::Create("Limb", &enemyObj->transform());
    limb->transform().SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
    limb->AddComponent<platform::BoxCollider>()->SetSize(Vector3(2.0f, 2.0f, 0.5f));
    Step();

    rifle->Attack();
    rifle->StopAttack();
    Step(120);
    ASSERT_EQ(enemy->hits.size(), 1u);
    EXPECT_FLOAT_EQ(enemy->hits[0], 15.0f);
    // The spent bullet is frozen and returns to the pool 3 s after the contact.
    EXPECT_EQ(platform::ObjectPool::Get().InUseCount(bulletTemplate), 1);
    Step(200);
    EXPECT_EQ(platform::ObjectPool::Get().InUseCount(bulletTemplate), 0);
}

TEST_F(RifleTest, ABulletThatTouchesNothingReturnsAfterItsRangeOrItsFlightTime)
{
    struct Case {
        const char* name;
        float range;   // the weapon's [Units: m]
        float impulse; // [Units: N·s] on the 0.1 kg test bullet
        float seconds; // when it should be back in the pool
    };
    const Case cases[] = {
        {"range first, 30 m/s", 6.0f, 3.0f, (6.0f + MyBullet::kRangeMargin) / 30.0f},
        {"time first, 2 m/s", 6.0f, 0.2f, MyBullet::kMaxFlightSeconds},
    };
    const Vector3 muzzle = rifle->effectPos->position();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rifle->range = c.range;
        platform::GameObject* shot = platform::Pool::Spawn(
            bulletTemplate, muzzle, platform::Quaternion(1, 0, 0, 0), session.transientParent);
        ASSERT_NE(shot, nullptr);
        auto* bullet = shot->GetComponent<MyBullet>();
        auto* body = shot->GetComponent<platform::Rigidbody>();
        bullet->moveSpeed = c.impulse;
        bullet->Initialize(rifle);
        const float speed = c.impulse / 0.1f;
        const float start = platform::Time::time();
        float flown = 0.0f;
        for (int frame = 0; frame < 600 && platform::ObjectPool::Get().InUseCount(bulletTemplate) > 0;
             ++frame) {
            // Until it goes, it flies as it was launched: straight on at its launch speed.
            EXPECT_NEAR(body->velocity().z, speed, 1e-3f);
            flown = shot->transform().position().z - muzzle.z;
            Step();
        }
        EXPECT_EQ(platform::ObjectPool::Get().InUseCount(bulletTemplate), 0);
        EXPECT_NEAR(platform::Time::time() - start, c.seconds, 1.5f * kDt);
        EXPECT_LE(flown, c.range + MyBullet::kRangeMargin + speed * kDt);
    }
}

// A gun without its muzzle is reported once, where it starts, with a sentence; it then stays silent instead
// of playing its shot sound and firing nothing.
TEST_F(RifleTest, AMisWiredGunIsReportedOnceAndNeverFires)
{
    std::vector<std::string> errors;
    engine.logger.SetCapture([&errors](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error)
            errors.emplace_back(line);
    });
    Rifle* bare = platform::GameObject::Create("Bare gun")->AddComponent<Rifle>();
    bare->item = &item;
    bare->bullet = &bulletTemplate; // but no muzzle
    Step();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Rifle \"Bare gun\" is missing its muzzle (effectPos): it will not fire");
    bare->Attack();
    Step(60);
    EXPECT_TRUE(bare->IsAttacking());
    EXPECT_EQ(Shots(), 0);
    EXPECT_EQ(platform::ObjectPool::Get().InUseCount(bulletTemplate), 0);
    EXPECT_EQ(errors.size(), 1u); // once, not per shot
    engine.logger.SetCapture({});
}

} // namespace
