/*
 * Fills the running scene with a fixed arrangement: camera and sun, a piece of street with covers,
 * a door and buildings, then a posed player, three toilets, a boss, effects and bullets. One
 * function does it in a single pass, and the order matters where a later object reads an earlier
 * one: the muzzle flash takes its place from the gun of the player rigged before it. A model file
 * that cannot be read is logged and the build goes on. Afterwards a small component on the camera
 * keeps restarting the effects.
 */
#include "content/ShowcaseScene.h"

#include "content/EffectRig.h"
#include "content/Effects.h"
#include "content/EnemyRig.h"
#include "content/GameLayers.h"
#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "content/PlayerRig.h"
#include "content/PropModels.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigLayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace game {

using namespace platform;

namespace {

// Replays the bursts under it every `period` seconds, so a screenshot at any frame shows them.
class ShowcaseReplay final : public Component {
public:
    float period = 0.4f;
    // Plain pointers that Update uses without a null check, so each listed object must exist for
    // as long as the replay runs.
    std::vector<GameObject*> effects;

private:
    void Update() override
    {
        _t += Time::deltaTime();
        if (_t < period)
            return;
        // Starts again from zero and drops the overshoot: with frames of 0.15 s the bursts restart
        // at 0.45 s, then 0.45 s later.
        _t = 0.0f;
        for (GameObject* fx : effects) {
            // Switching off first makes the switch on a real change of state, even for an effect
            // that is still active.
            fx->SetActive(false);
            fx->SetActive(true);
        }
    }
    float _t = 0.0f;
};

// Sets yaw only, with pitch and roll zero; a tilted object needs its full rotation set afterwards,
// as the camera and sun do.
GameObject* Place(const char* name, Vector3 pos, float yaw)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles({0, yaw, 0});
    return go;
}

} // namespace

void BuildShowcaseScene()
{
    GameObject* cam = Place("Main Camera", {0, 13.0f - 4.0f, -11.0f + 6.0f}, 0);
    cam->SetTag("MainCamera");
    // From height 9 and z -5, a pitch of 40 degrees meets the ground about 9 / tan 40 = 10.7 m
    // ahead, near z 5.7, just before the row of toilets.
    cam->transform().SetEulerAngles({40.0f, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 50.0f;
    camera->backgroundColor = palette::kSky;
    RenderSettings::Current().skyGradient = true;
    RenderSettings::Current().skyHorizonColor = palette::kHorizon;
    GameObject* sun = Place("Sun", {}, 0);
    sun->transform().SetEulerAngles({50.0f, -35.0f, 0.0f});
    sun->AddComponent<Light>();

    // The track's art as the game draws it, read from the files: the ground of a 40 m street part, three
    // covers and the street's door, its wings half open, then the buildings beside it.
    GameObject* track = GameObject::Create("Track");
    // Returns the node even when its file fails to load, so callers must not count on the model's
    // children being there.
    auto art = [track](const char* name, const std::string& file, Vector3 pos, float yaw) {
        GameObject* go = kit::Node(track->transform(), name, pos, {0, yaw, 0});
        std::string error;
        if (!InstantiateModelFileAt(*go, file, error))
            Log::Error("{}", error);
        return go;
    };
    art("Ground", "models/level_part_5.glb", {0, 0, -10.0f}, 0);
    auto cover = [&art](CoverKind kind, float x, float z, float yaw) {
        Vector3 center, size;
        // The blocker's centre and size are needed only by CoverX, which works out the node's x
        // from them; z is used as given.
        CoverBlocker(kind, center, size);
        art("Cover", fmt::format("models/cover_{}.glb", CoverKindName(kind)),
            {CoverX(center, size, x, yaw), 0, z}, yaw);
    };
    cover(CoverKind::Crates, -2.2f, 9.0f, 0);
    cover(CoverKind::Barrier, 2.4f, 11.0f, 10);
    cover(CoverKind::Pipes, -2.0f, 15.0f, 0);
    GameObject* door = art("Door", "models/door_street.glb", {0, 0, 20.0f}, 0);
    // The wings come from the door's file, so either may be missing; opposite angles turn them as
    // mirror images.
    if (Transform* left = door->transform().Find("LeftDoor"))
        left->SetLocalEulerAngles({0, 60, 0});
    if (Transform* right = door->transform().Find("RightDoor"))
        right->SetLocalEulerAngles({0, -60, 0});
    for (int i = 0; i < 4; ++i) {
        // The buildings are art only: their files, read as the game reads them.
        const float z = -10.0f + 10.0f * static_cast<float>(i);
        auto building = [z](const char* name, const std::string& file) {
            GameObject* b = Place(name, {0, 0, z}, 0);
            b->SetLayer(layers::Get(layers::kBuilding));
            std::string error;
            if (!InstantiateModelFileAt(*b, file, error))
                Log::Error("{}", error);
            else if (auto* r = b->GetComponent<MeshRenderer>())
                r->isStatic = true;
        };
        // Left runs through 0, 1, 2, 0 and right through 1, 2, 0, 1, so facing buildings never
        // share a number.
        building("BuildingLeft", fmt::format("models/building_left_{}.glb", i % 3));
        building("BuildingRight", fmt::format("models/building_right_{}.glb", (i + 1) % 3));
    }

    GameObject* hero = Place("Player", {0, 0, 1.5f}, 0);
    hero->SetLayer(layers::Get(layers::kPlayer));
    PlayerModel player = RigPlayer(*hero, 1);
    player.layers[2]->weight = 1.0f;
    player.aimTarget->SetPosition({-0.8f, 0.9f, 7.0f});
    player.animator->SetBool("Move", true);
    player.animator->SetFloat("Move Y", 1.0f);

    for (int i = 0; i < 3; ++i) {
        ToiletModel t = RigToilet(
            *Place("Toilet", {-2.0f + 2.0f * static_cast<float>(i), 0, 6.0f + (i == 1 ? 0.8f : 0.0f)}, 180));
        // Toilet i keeps only head i, so each of the three shows a different one; the middle one
        // also goes without hair and attacks while the others move.
        for (size_t h = 0; h < t.heads.size(); ++h)
            t.heads[h]->SetActive(static_cast<int>(h) == i);
        t.hair->SetActive(i != 1);
        t.animator->SetBool(i == 1 ? "Attack" : "Move", true);
    }
    BossModel boss = RigBoss(*Place("Boss", {1.2f, 0, 14.5f}, 200));
    boss.legsAnimator->SetBool("Move", true);

    auto* replay = cam->AddComponent<ShowcaseReplay>();
    // The muzzle's pose is read once and the flash is not parented to the gun, so it stays here if
    // the gun moves later.
    GameObject* flash = Place("MuzzleFlash", player.guns[0].muzzle->position(), 0);
    flash->transform().SetRotation(player.guns[0].muzzle->rotation());
    RigEffect(*flash, "MuzzleFlash");
    GameObject* impact = Place("Impact", {-2.0f, 1.0f, 5.6f}, 180);
    RigEffect(*impact, "Impact");
    GameObject* boom = Place("Explosion", {3.0f, 0, 17.0f}, 0);
    RigEffect(*boom, "Explosion");
    replay->effects = {flash, impact, boom};
    for (int i = 0; i < 3; ++i) {
        GameObject* b =
            Place("Bullet", {0.1f * static_cast<float>(i), 1.3f, 2.5f + 1.2f * static_cast<float>(i)},
                  -4.0f * static_cast<float>(i));
        BulletModel bm = RigBullet(*b);
        // Velocity follows each bullet's own yaw of 0, -4 or -8 degrees, which spreads them in a
        // fan; the replay list leaves them out, so they fly once.
        bm.body->SetVelocity(b->transform().forward() * 14.0f);
    }
}

} // namespace game
