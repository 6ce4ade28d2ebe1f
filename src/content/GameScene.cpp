/*
 * Builds the whole game scene in code and connects its objects by plain pointers. BuildGameScene
 * takes its numbers from Data() and its prefabs from Templates(), creates the environment,
 * managers, level generator, player, camera and screens, and leaves the widgets in SceneHandles().
 * The order matters: layers are named before objects are placed on them, the player exists before
 * the camera that follows it, and the screens exist before the economy widgets that go into their
 * slots.
 */
#include "content/GameScene.h"

#include "ads/AdManager.h"
#include "analytics/FacebookWrapper.h"
#include "combat/Rifle.h"
#include "content/AssetWatch.h"
#include "content/EconomyUi.h"
#include "content/GameData.h"
#include "content/GameLayers.h"
#include "content/GameTemplates.h"
#include "content/HudModels.h"
#include "content/MessageEvents.h"
#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "content/PlayerRig.h"
#include "content/PropModels.h"
#include "content/QuestInspector.h"
#include "content/QuestPanel.h"
#include "content/SceneDressing.h"
#include "content/Screens.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/BackWallMoveController.h"
#include "flow/CameraMoveController.h"
#include "flow/EnemyManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/MenuLighting.h"
#include "platform/anim/RigLayer.h"
#include "platform/core/Engine.h"
#include "platform/math/Rotation.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "player/Grabber.h"
#include "player/PlayerController.h"
#include "player/PlayerMoveController.h"
#include "player/PlayerRigBuilder.h"
#include "player/RagdollController.h"
#include "player/TargetMark.h"
#include "quests/QuestManager.h"
#include "ui/BoxView.h"
#include "ui/CanvasController.h"
#include "ui/EconomyHud.h"
#include "ui/LootView.h"
#include "ui/NewWeaponBadge.h"
#include "ui/SaveWarning.h"

#include <string>

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

constexpr float kPlayerStartZ = 1.0f; ///< [Units: m] the first part begins at 5.1

// Returns the lighting because its rig can be set only after the camera exists, near the end of
// BuildGameScene.
MenuLighting* BuildEnvironment()
{
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50.0f, -35.0f, 0.0f});
    sun->AddComponent<Light>();
    auto* lighting = sun->AddComponent<MenuLighting>();
    RenderSettings& rs = RenderSettings::Current();
    rs.skyGradient = true;
    // The horizon and the fog share one colour, so far ground fades into the sky without an edge.
    // The fog ends at 95, short of the camera's far plane of 140, so things fade out before they
    // are clipped.
    rs.skyHorizonColor = pal::kHorizon;
    rs.fogColor = pal::kHorizon;
    rs.fogStart = 35.0f;
    rs.fogEnd = 95.0f;

    // The stretch before the first part, where the character waits in the menu.
    GameObject* start = GameObject::Create("StartArea");
    PlaceGround(start->transform(), kStartAreaZ, kStartAreaLength, "StartArea");
    BuildBackgroundMovers();
    return lighting;
}

// The two components BuildGameScene still connects after the screens are built: the joystick goes
// to the mover, the HP bar and the target mark to the controller.
struct PlayerParts {
    PlayerController* controller = nullptr;
    PlayerMoveController* mover = nullptr;
};

PlayerParts BuildPlayer()
{
    GameData& data = Data();
    GameObject* root = GameObject::Create("Player");
    root->SetTag("Player");
    root->SetLayer(layers::Get(layers::kPlayer));
    root->transform().SetPosition({0, 0, kPlayerStartZ});
    auto* cc = root->AddComponent<CharacterController>();
    cc->SetRadius(0.35f);
    cc->SetHeight(1.8f);
    // Half the height, so the capsule's bottom lies at the root's origin, the feet: 0.9 - 1.8 / 2
    // = 0.
    cc->SetCenter({0, 0.9f, 0});
    PlayerModel model = RigPlayer(*root, data.weapons.size());

    std::vector<Rifle*> rifles;
    GameTemplates& t = Templates();
    // Guns, weapons and bullet templates belong together by index, so the weapons and bullets need
    // at least as many entries as the guns, in the same order. The rifle keeps plain pointers to
    // the item and the templates, which must outlive it.
    for (size_t i = 0; i < model.guns.size(); ++i) {
        const WeaponData& w = data.weapons[i];
        auto* r = model.guns[i].object->AddComponent<Rifle>();
        r->item = w.item.get();
        r->bullet = &t.bullets[i];
        r->muzzleflash = &t.muzzleFlash;
        r->effectPos = model.guns[i].muzzle;
        r->recoilForce = w.recoilForce;
        r->bulletSpread = w.bulletSpread;
        r->range = data.player.attackRange;
        r->RightHandIK = model.guns[i].rightHandIK;
        r->LeftHandIK = model.guns[i].leftHandIK;
        rifles.push_back(r);
    }
    if (!rifles.empty())
        rifles[0]->PrewarmPools(&t.impact);
    auto* rig = model.model->AddComponent<PlayerRigBuilder>();
    rig->weaponConstraint = model.weaponConstraint;
    rig->leftIk = model.leftIk;
    rig->rightIk = model.rightIk;
    model.model->AddComponent<RagdollController>();

    GameObject* grab = kit::Node(root->transform(), "Grabber", {0, 0.5f, 0});
    // A trigger, so it notices overlaps without pushing anything. Its centre is 0.5 m up, so at
    // ground level the 1.4 m sphere reaches sqrt(1.96 - 0.25), about 1.3 m, around the character.
    auto* grabTrigger = grab->AddComponent<SphereCollider>();
    grabTrigger->SetRadius(1.4f);
    grabTrigger->SetTrigger(true);
    grab->AddComponent<Grabber>();

    PlayerParts p;
    p.mover = root->AddComponent<PlayerMoveController>();
    p.controller = root->AddComponent<PlayerController>();
    // The first rifle belongs to the first weapon in items.json; without guns the default is null.
    p.controller->defaultWeapon = rifles.empty() ? nullptr : rifles[0];
    p.controller->aimTarget = model.aimTarget;
    p.controller->attackRange = data.player.attackRange;
    return p;
}

CameraMoveController* BuildCamera(Transform& target)
{
    GameObject* rigObj = GameObject::Create("CameraRig");
    rigObj->transform().SetPosition({0, 0, target.position().z + 3.5f}); // on its follow point
    auto* follow = rigObj->AddComponent<CameraMoveController>();
    // The rig follows a point 3.5 m ahead of the character: with the camera 13 m up and 11 m back at 45
    // degrees of pitch that puts the character about three quarters down the portrait screen.
    GameObject* lead = GameObject::Create("CameraLookAhead");
    auto* ahead = lead->AddComponent<CameraLookAhead>();
    ahead->target = &target;
    ahead->ahead = 3.5f;
    // Placed by hand so that the point is right before the component's first update. With the
    // character at z 1 it lies at 4.5, where the rig starts too, so the follow has no distance to
    // make up.
    lead->transform().SetPosition(target.position() + Vector3(0, 0, ahead->ahead));
    follow->target = &lead->transform();
    follow->lerpSpeed = 4.0f;
    follow->clampOffset = {-5.0f, -5.0f};
    GameObject* cam = GameObject::Create("Main Camera", &rigObj->transform());
    cam->SetTag("MainCamera");
    // Menu pose: low and close, in front of the character and to its left, looking back at it; the rig
    // frames it between the menu's title and its buttons on every screen shape (the stage is set once the
    // canvas is built), at launch and after each won level.
    follow->menuSubject = &target;
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 55.0f;
    camera->backgroundColor = pal::kSky;
    camera->farClipPlane = 140.0f;
    AddCameraUtilities(*cam);

    GameObject* wall = GameObject::Create("BackWall");
    // Starts at the distance that backOffset keeps, z 1 - 3 = -2 at launch, so the wall does not
    // slide into place.
    wall->transform().SetPosition({0, 0, target.position().z - 3.0f});
    auto* back = wall->AddComponent<BackWallMoveController>();
    back->target = &target;
    back->backOffset = 3.0f;
    back->lerpSpeed = 6.0f;
    auto* box = wall->AddComponent<BoxCollider>();
    // Half the height again, so the box stands on the ground and spans 0 to 3 m. It closes the
    // road's width behind the character, its near face 0.25 m ahead of the wall's own position.
    box->SetCenter({0, 1.5f, 0});
    box->SetSize({kRoadWidth, 3.0f, 0.5f});
    return follow;
}

Transform* canvasTransform(CanvasController& cc)
{
    return &cc.transform();
}

// Builds the economy's widgets into the slots and wires them to the progression.
void BuildEconomyUi(GameSceneHandles& handles, PlayerManager& progression, Transform* canvas)
{
    EconomyUiHandles& ui = handles.economy;
    ui.currencyCounter = BuildCurrencyCounter(handles.currencySlot);
    // Filled in by BuildExperienceBar, so the bar must be built before the box view is wired. The
    // icon serves twice there: its image as the reward on the bar, its transform as the point
    // where boxes appear.
    RectTransform* rewardIcon = nullptr;
    ui.experienceBar = BuildExperienceBar(handles.expBarSlot, rewardIcon);
    ui.upgradePanel = BuildUpgradePanel(handles.upgradePanelSlot, ui.upgradeButtons);
    ui.boxView = BuildChestWidget(handles.chestSlot, canvas, ui.simpleBoxButton, ui.adBoxButton);
    ui.boxView->progressBarReward = rewardIcon->GetComponent<Image>();
    ui.boxView->boxSpawnPoint = &rewardIcon->transform();
    ui.lootView = BuildLootView(handles.boxOpenScreen, ui.lootTapButton, ui.chestOpening);
    ui.inventoryView = BuildInventoryView(handles.inventoryScreen, ui.inventoryBackButton);
    ui.inventoryButton =
        BuildInventoryButton(handles.inventoryButtonSlot, ui.inventoryView, ui.newWeaponBadge);
    // chestOpening is filled in by BuildLootView and the badge by BuildInventoryButton, so this
    // link has to follow both.
    ui.newWeaponBadge->opening = ui.chestOpening;
    ui.newWeaponBadge->canvas = canvas->gameObject().GetComponent<CanvasController>();
    progression.lootView = ui.lootView;
    progression.boxView = ui.boxView;
    BoxView* boxes = ui.boxView;
    // Captures the pointer by value, because the local variables are gone by the time the event
    // fires.
    ui.experienceBar->OnReachedLevelUp.Add([boxes] { boxes->ShowBoxAnimation(); });
}

} // namespace

// One object reused by every scene build. Its pointers belong to the scene built last, and
// BuildGameScene empties it before filling it again.
GameSceneHandles& SceneHandles()
{
    static GameSceneHandles handles;
    return handles;
}

void BuildGameScene()
{
    // Comes before the data is read or pointed at below, so the whole scene is built from one set
    // of files.
    AssetWatch::ApplyPendingReloads();
    GameData& data = Data();
    // Must precede layers::Get and MaskOf: while the layers have no names, the first falls back to
    // layer 0 and the second leaves the names out of the mask.
    ApplyPhysicsData(data.physics);
    GameTemplates& t = Templates();
    GameSceneHandles& handles = SceneHandles();
    handles = {};

    MenuLighting* lighting = BuildEnvironment();
    GameObject* garbage = GameObject::Create("Garbage");

    GameObject* controllerObj = GameObject::Create("GameController");
    auto* game = controllerObj->AddComponent<GameController>();
    game->garbageContainer = &garbage->transform();
    game->enemyCastMask = MaskOf(data.physics.enemyCastMask);

    // Ads and the social SDK: the first scene's manager and wrapper live on across reloads.
    if (LocalAdSdk* network = LocalAdSdk::Current()) {
        LocalAdNetworkDef def = data.ads.network;
        def.seed = network->def().seed; // the run's dice, not the data's
        network->Configure(def);
    }
    GameObject::Create("AdManager")->AddComponent<AdManager>();
    GameObject::Create("FacebookWrapper")->AddComponent<FacebookWrapper>();

    // The enemy file gives the numbers, the templates are attached here. This is repeated at each
    // build, because freshly loaded data would not carry them, and comes before the manager gets
    // its pointer to the config.
    data.enemies.Enemy = &t.toilet;
    data.enemies.Boss = &t.boss;
    auto* enemies = GameObject::Create("EnemyManager")->AddComponent<EnemyManager>();
    enemies->enemyConfig = &data.enemies;
    game->EnemyManager = enemies;

    auto* currencies = GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    currencies->currencies.resize(2);
    currencies->currencies[0].name = "Money";
    currencies->currencies[0].currencyType = CurrencyType::Money;
    currencies->currencies[1].name = "Diamond";
    currencies->currencies[1].currencyType = CurrencyType::Diamond;
    game->currencyManager = currencies;
    GameObject::Create("SaveWarning")->AddComponent<SaveWarning>(); // a failing disk is shown, not hidden

    auto* progression = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    progression->UpgradeConfig = data.upgrades;
    progression->curves = data.curves;

    // Before the canvas: the quest list follows the manager from its creation.
    auto* questManager = GameObject::Create("QuestManager")->AddComponent<QuestManager>();
    // Taken by reference, since the manager stores the address of each chain; a loop copy would be
    // gone after its turn. The chains must stay in place while the scene lives, and the same holds
    // for the templates given to the generator below.
    for (const QuestChain& chain : data.quests.chains)
        questManager->startChains.push_back(&chain);
    AddQuestInspectorPanels();

    GameObject* track = GameObject::Create("LevelGenerator");
    auto* generator = track->AddComponent<LevelGenerator>();
    for (const Template& part : t.levelParts)
        generator->levelParts.push_back(&part);
    for (const Template& b : t.leftBuildings)
        generator->leftBuildingParts.push_back(&b);
    for (const Template& b : t.rightBuildings)
        generator->rightBuildingParts.push_back(&b);
    // The park's buildings form the first themed set, at index 0; the untitled left and right
    // lists above stay separate. The reference holds as long as no further set is added while it
    // is in use.
    LevelGenerator::BuildingParts& park = generator->themedBuildingParts.emplace_back();
    for (const Template& b : t.parkLeftBuildings)
        park.left.push_back(&b);
    for (const Template& b : t.parkRightBuildings)
        park.right.push_back(&b);
    generator->buildingsHolder = &GameObject::Create("Buildings")->transform();
    game->levelGenerator = generator;

    PlayerParts player = BuildPlayer();
    game->playerController = player.controller;
    CameraMoveController* cameraRig = BuildCamera(player.controller->transform());
    lighting->rig = cameraRig;
    ConnectMessagesToEventBus();
    // Fills the handles with the slots, the joystick and the HP bar, so everything below that
    // reads them has to stay after this call.
    game->canvasController = BuildScreens(handles, data.layouts);
    cameraRig->menuCanvas = game->canvasController->GetComponent<Canvas>();
    cameraRig->menuStage = MenuStageInsets();
    BuildQuestList(handles.questListSlot);
    player.mover->joystick = handles.joystick;
    player.controller->hpBar = handles.playerHpBar;
    player.controller->targetMark = BuildTargetMark();
    game->ItemDatabase = &data.items;
    BuildEconomyUi(handles, *progression, canvasTransform(*game->canvasController));
}

} // namespace game
