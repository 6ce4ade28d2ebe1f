/*
 * Defines how enemies, pickups, effects, bullets, buildings and level parts are put together when
 * they are spawned. Templates() pairs names with build functions once; a build function does its
 * work later, when it is run on a root object. The enemy builders follow one path: rig the model,
 * add components, then wire the model's parts and the loaded data into them. Some builders take
 * addresses of other templates, such as the coin for loot, so the shared set must stay in place
 * once built. The data must be loaded before the first call.
 */
#include "content/GameTemplates.h"

#include "ai/AttackCaster.h"
#include "ai/BossToilet.h"
#include "ai/RandomHeads.h"
#include "ai/SimpleToilet.h"
#include "ai/SpiderLegs.h"
#include "combat/MyBullet.h"
#include "content/EffectRig.h"
#include "content/EnemyRig.h"
#include "content/GameData.h"
#include "content/GameLayers.h"
#include "content/HudModels.h"
#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "content/PropModels.h"
#include "content/SceneDressing.h"
#include "economy/Pickup.h"
#include "flow/LevelPart.h"
#include "flow/PartDoor.h"
#include "flow/SpawnPoint.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

#include <string>
#include <vector>

namespace game {

using namespace platform;

namespace {

// The strike probe as the enemy's brain sets it: placed at its origin, sized to reach its attack range.
AttackCaster* AddCaster(Transform& at, const StrikeProbe& strike)
{
    // Overwrites the local position the model gave this node, so the data decides where the probe
    // starts.
    at.SetLocalPosition(strike.origin);
    auto* caster = at.gameObject().AddComponent<AttackCaster>();
    caster->mask = MaskOf(Data().physics.enemyAttackMask);
    caster->radius = strike.radius;
    caster->maxDistance = strike.length;
    return caster;
}

// The wiring uses nodes and the collider returned by the rig, so RigToilet has to run first.
// Data() and Templates() are read when an enemy is built, not when its template is registered.
void BuildToilet(GameObject& root)
{
    ToiletModel m = RigToilet(root);
    auto* agent = root.AddComponent<NavMeshAgent>();
    agent->radius = 0.4f;
    agent->height = 1.5f;
    auto* heads = root.AddComponent<RandomHeads>();
    heads->heads = m.heads;
    heads->hair = m.hair;
    heads->headsWithoutHair = m.headsWithoutHair;
    auto* t = root.AddComponent<SimpleToilet>();
    // The loaded data must hold a "Toilet" brain: the next line reads its strike probe through
    // this pointer.
    t->aIBrains = Data().brains.FindBrain("Toilet");
    t->attackCaster = AddCaster(*m.attackCaster, t->aIBrains->strike);
    t->aliveModels = {m.body};
    t->deadToilet = m.deadToilet;
    t->_collier = m.collider;
    t->height = m.height;
    t->hpBarTarget = m.hpBarTarget;
    t->rotateSpeed = 8.0f;
    const LootData& loot = Data().toiletLoot;
    // Points at the shared templates instead of copying them, because the pool finds its objects
    // by template address.
    t->loot.pickups = {{&Templates().coin, loot.coinsMin, loot.coinsMax},
                       {&Templates().experience, loot.orbsMin, loot.orbsMax}};
    t->lootRadius = loot.radius;
}

// Follows the steps of BuildToilet with a larger agent, and adds walking legs, an explosion
// template and the boss kind of health bar.
void BuildBoss(GameObject& root)
{
    BossModel m = RigBoss(root);
    auto* agent = root.AddComponent<NavMeshAgent>();
    agent->radius = 1.0f;
    agent->height = 3.5f;
    auto* legs = root.AddComponent<SpiderLegsController>();
    // Leg i gets foot target i, so the rig must supply at least as many foot targets as legs.
    for (size_t i = 0; i < m.legs.size(); ++i) {
        auto* leg = m.legs[i]->gameObject().AddComponent<SpiderLeg>();
        leg->target = m.footTargets[i];
        legs->legs.push_back(leg);
    }
    auto* b = root.AddComponent<BossToilet>();
    b->bodyParts = {m.body};
    b->explosionTemplate = &Templates().explosion;
    b->aIBrains = Data().brains.FindBrain("Boss");
    b->attackCaster = AddCaster(*m.attackCaster, b->aIBrains->strike);
    b->spiderLegsAnimation = m.legsAnimator;
    b->height = m.height;
    b->hpBarTarget = m.hpBarTarget;
    b->hpBarType = AICharacter::HpBarType::Boss;
    b->rotateSpeed = 4.0f;
    const LootData& loot = Data().bossLoot;
    b->loot.pickups = {{&Templates().coin, loot.coinsMin, loot.coinsMax},
                       {&Templates().experience, loot.orbsMin, loot.orbsMax}};
    b->lootRadius = loot.radius;
}

// A building or lawn beside the track: its file's art, culled by distance on the main camera and never
// moved. A run that draws nothing keeps only the placed root.
Template StreetArt(const std::string& name)
{
    // The name is captured by value because the builder runs after this function has returned. It
    // serves as both template name and model file name.
    return {name, [name](GameObject& r) {
                r.SetLayer(layers::Get(layers::kBuilding));
                InstantiateModelFile(r, name);
                // The renderers exist only once the model file is instantiated, so they are marked
                // static afterwards; with nothing drawn, the loop has nothing to do.
                std::vector<MeshRenderer*> renderers;
                r.GetComponentsInChildren<MeshRenderer>(renderers, true);
                for (MeshRenderer* m : renderers)
                    m->isStatic = true;
            }};
}

} // namespace

Template MakeLevelPartTemplate(const LevelPartData& d)
{
    // The whole data entry is captured by copy, so the template does not depend on the lifetime of
    // the caller's `d`.
    return Template{
        "LevelPart " + std::to_string(d.index), [d](GameObject& root) {
            Transform& r = root.transform();
            auto* part = root.AddComponent<LevelPart>();
            part->index = d.index;
            part->theme = static_cast<int>(d.theme);
            part->navMesh = root.AddComponent<NavMeshSurface>();
            // Equal to the toilet's agent radius in BuildToilet; change the two together so the
            // mesh keeps the clearance that agent needs.
            part->navMesh->agentRadius = 0.4f;
            PlaceGround(r, 0.0f, d.length, "LevelPart " + std::to_string(d.index));
            for (const CoverData& c : d.cover)
                PlaceCover(r, c.kind, c.x, c.z, c.yaw);
            for (const BreakawayData& b : d.breakaways)
                PlaceBreakaway(r, b.x, b.z);
            DoorModel door = PlaceDoor(r, d.length, d.theme);
            part->door = door.root->AddComponent<PartDoor>();
            part->door->leftDoor = door.leftDoor;
            part->door->rightDoor = door.rightDoor;
            part->door->lockCollider = door.lockCollider;
            // The finish lies one unit past the door: a part of length 30 has its door at 30 and
            // its finish trigger at 31.
            part->finish = BuildFinishTrigger(r, d.length + 1.0f);
            for (size_t i = 0; i < d.spawnPoints.size(); ++i) {
                const SpawnPointData& s = d.spawnPoints[i];
                GameObject* p = kit::Node(r, "SpawnPoint " + std::to_string(i), {s.x, 0, s.z}, {0, 180, 0});
                auto* sp = p->AddComponent<SpawnPoint>();
                sp->isBoss = s.isBoss;
                part->spawnPoints.push_back(sp);
            }
        }};
}

GameTemplates& Templates()
{
    // Held by pointer and never freed, so template addresses last until the process ends. The
    // build functions below may call Templates() because they run later; a call made directly in
    // this initializer would re-enter an unfinished static.
    static GameTemplates* t = [] {
        auto* g = new GameTemplates();
        g->toilet = {"Toilet", BuildToilet};
        g->boss = {"Boss", BuildBoss};
        g->muzzleFlash = {"MuzzleFlash", [](GameObject& r) { RigEffect(r, "MuzzleFlash"); }};
        g->impact = {"Impact", [](GameObject& r) { RigEffect(r, "Impact"); }};
        g->explosion = {"Explosion", [](GameObject& r) { RigEffect(r, "Explosion"); }};
        g->coin = {"Coin", [](GameObject& r) {
                       RigPickup(r, false);
                       auto* p = r.AddComponent<CurrencyPickup>();
                       p->currencyType = CurrencyType::Money;
                       p->value = Data().pickups.coinValue;
                       p->pickupSound = Data().pickups.coinSound;
                   }};
        g->experience = {"Experience", [](GameObject& r) {
                             RigPickup(r, true);
                             auto* p = r.AddComponent<EXPPickup>();
                             p->xp = Data().pickups.experienceXp;
                             p->pickupSound = Data().pickups.experienceSound;
                         }};
        g->hpBar = {"HpBar", BuildEnemyHpBar};
        g->damageText = {"DamageText", BuildDamageText};
        g->canvasMessage = {"CanvasMessage", BuildCanvasMessage};
        for (const WeaponData& w : Data().weapons) {
            float impulse = w.bulletImpulse;
            g->bullets.push_back({"Bullet " + w.item->itemName, [impulse](GameObject& r) {
                                      BulletModel m = RigBullet(r);
                                      auto* b = r.AddComponent<MyBullet>();
                                      b->bulletObject = m.bulletObject;
                                      b->trailRenderer = m.trail;
                                      b->collisionFX = &Templates().impact;
                                      b->moveSpeed = impulse;
                                  }});
        }
        // Variants are numbered 0 to 2, giving names such as "BuildingLeft 0" and "ParkRight 2",
        // which must match model files.
        for (int v = 0; v < 3; ++v) {
            const std::string n = std::to_string(v);
            g->leftBuildings.push_back(StreetArt("BuildingLeft " + n));
            g->rightBuildings.push_back(StreetArt("BuildingRight " + n));
            g->parkLeftBuildings.push_back(StreetArt("ParkLeft " + n));
            g->parkRightBuildings.push_back(StreetArt("ParkRight " + n));
        }
        for (const LevelPartData& d : Data().levels)
            g->levelParts.push_back(MakeLevelPartTemplate(d));
        return g;
    }();
    return *t;
}

} // namespace game
