#include "content/GameScene.h"

#include "combat/Rifle.h"
#include "content/EconomyUi.h"
#include "content/GameData.h"
#include "content/GameLayers.h"
#include "content/GameTemplates.h"
#include "content/HudModels.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "content/PlayerModel.h"
#include "content/PropModels.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "flow/BackWallMoveController.h"
#include "flow/CameraMoveController.h"
#include "flow/EnemyManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "items/BoxView.h"
#include "ui/EconomyHud.h"
#include "platform/anim/RigLayer.h"
#include "platform/core/Engine.h"
#include "platform/math/Rotation.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "player/Grabber.h"
#include "player/PlayerController.h"
#include "player/PlayerMoveController.h"
#include "player/PlayerRigBuilder.h"
#include "player/RagdollController.h"
#include "ui/CanvasController.h"

#include <string>

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

constexpr float kPlayerStartZ = 1.0f; ///< [Units: m] the first part begins at 5.1
constexpr float kAttackRange = 8.5f;  ///< [Units: m] how far the character sees and shoots

RectTransform* Panel(RectTransform* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 size, Vector2 pos, const Vector4& color)
{
    RectTransform* rt = CreateUiObject(name, parent);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->sprite = UiSystem::Get().GetSprite("panel");
    img->type = ImageType::Sliced;
    img->color = color;
    return rt;
}

Text* Label(RectTransform* parent, std::string_view text, int size, Vector2 sizeDelta, Vector2 pos = {0, 0})
{
    RectTransform* rt = CreateUiObject("Text", parent);
    rt->SetSizeDelta(sizeDelta);
    rt->SetAnchoredPosition(pos);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->fontSize = size;
    t->SetText(text);
    return t;
}

Button* MakeButton(RectTransform* parent, const char* name, std::string_view text, Vector2 pos,
                   const Vector4& color)
{
    RectTransform* rt = Panel(parent, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {520, 150}, pos, color);
    Label(rt, text, 56, {500, 120});
    return rt->gameObject().AddComponent<Button>();
}

CanvasGroup* Group(RectTransform* rt)
{
    return rt->gameObject().AddComponent<CanvasGroup>();
}

void BuildEnvironment()
{
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50.0f, -35.0f, 0.0f});
    sun->AddComponent<Light>();
    RenderSettings& rs = RenderSettings::Current();
    rs.skyGradient = true;
    rs.skyHorizonColor = pal::kHorizon;
    rs.fogColor = pal::kHorizon;
    rs.fogStart = 35.0f;
    rs.fogEnd = 95.0f;

    // The stretch before the first part, where the character waits in the menu.
    GameObject* start = GameObject::Create("StartArea");
    BuildRoad(start->transform(), -20.0f, 25.1f);
    BuildSideWalls(start->transform(), -20.0f, 25.1f);
}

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
    cc->SetCenter({0, 0.9f, 0});
    std::vector<GunLook> looks;
    for (const WeaponData& w : data.weapons)
        looks.push_back(w.model);
    PlayerModel model = BuildPlayerModel(*root, looks);

    std::vector<Rifle*> rifles;
    GameTemplates& t = Templates();
    for (size_t i = 0; i < model.guns.size(); ++i) {
        const WeaponData& w = data.weapons[i];
        auto* r = model.guns[i].object->AddComponent<Rifle>();
        r->item = w.item.get();
        r->bullet = &t.bullets[i];
        r->muzzleflash = &t.muzzleFlash;
        r->effectPos = model.guns[i].muzzle;
        r->recoilForce = w.recoilForce;
        r->bulletSpread = w.bulletSpread;
        r->RightHandIK = model.guns[i].rightHandIK;
        r->LeftHandIK = model.guns[i].leftHandIK;
        rifles.push_back(r);
    }
    auto* rig = model.model->AddComponent<PlayerRigBuilder>();
    rig->weaponConstraint = model.weaponConstraint;
    rig->leftIk = model.leftIk;
    rig->rightIk = model.rightIk;
    model.model->AddComponent<RagdollController>();

    GameObject* grab = kit::Node(root->transform(), "Grabber", {0, 0.5f, 0});
    auto* grabTrigger = grab->AddComponent<SphereCollider>();
    grabTrigger->SetRadius(1.4f);
    grabTrigger->SetTrigger(true);
    grab->AddComponent<Grabber>();

    PlayerParts p;
    p.mover = root->AddComponent<PlayerMoveController>();
    p.controller = root->AddComponent<PlayerController>();
    p.controller->defaultWeapon = rifles.empty() ? nullptr : rifles[0];
    p.controller->aimTarget = model.aimTarget;
    p.controller->attackRange = kAttackRange;
    return p;
}

void BuildCamera(Transform& target)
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
    lead->transform().SetPosition(target.position() + Vector3(0, 0, ahead->ahead));
    follow->target = &lead->transform();
    follow->lerpSpeed = 4.0f;
    follow->clampOffset = {-5.0f, -5.0f};
    GameObject* cam = GameObject::Create("Main Camera", &rigObj->transform());
    cam->SetTag("MainCamera");
    // Menu pose: low and close, in front of the character and to its left, looking back at it.
    // About 5 m from the knees at 55 degrees of vertical view the 1.8 m figure spans the upper-middle of
    // a portrait screen: its head under the title, its feet well above the start button.
    // The rig stands 3.5 m ahead of the character, so the pose is given relative to the character.
    const Vector3 character{0, 0, -3.5f};
    Vector3 pos = character + Vector3(-1.8f, 1.25f, 4.45f);
    cam->transform().SetLocalPosition(pos);
    cam->transform().SetLocalRotation(LookRotation(character + Vector3(0.15f, 0.55f, 0.0f) - pos));
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 55.0f;
    camera->backgroundColor = pal::kSky;
    camera->farClipPlane = 140.0f;

    GameObject* wall = GameObject::Create("BackWall");
    wall->transform().SetPosition({0, 0, target.position().z - 3.0f});
    auto* back = wall->AddComponent<BackWallMoveController>();
    back->target = &target;
    back->backOffset = 3.0f;
    back->lerpSpeed = 6.0f;
    auto* box = wall->AddComponent<BoxCollider>();
    box->SetCenter({0, 1.5f, 0});
    box->SetSize({kRoadWidth, 3.0f, 0.5f});
}

CanvasController* BuildCanvas(GameSceneHandles& handles)
{
    Canvas* canvas = CreateCanvas("Canvas");
    RectTransform* root = canvas->GetComponent<RectTransform>();
    auto* cc = canvas->gameObject().AddComponent<CanvasController>();

    RectTransform* indicators = CreateUiObject("Indicators", root);
    indicators->SetAnchors({0, 0}, {1, 1});
    indicators->SetSizeDelta({0, 0});
    cc->indicatorCanvas = &indicators->transform();
    cc->messageCanvas = &indicators->transform();
    cc->worldSpaceHpBarTemplate = &Templates().hpBar;
    cc->damageTextTemplate = &Templates().damageText;

    // Play screen: the player's health bar at the top, the joystick over the lower part of the screen.
    RectTransform* play = CreateUiObject("Gameplay", root);
    play->SetAnchors({0, 0}, {1, 1});
    play->SetSizeDelta({0, 0});
    CanvasGroup* playGroup = Group(play);
    handles.playerHpBar = BuildPlayerHpBar(play);
    Joystick* stick = CreateJoystick(play, 0.6f, 320.0f);
    cc->joystick = stick;
    handles.joystick = stick;

    // Menu screen: the title above, the start button below the character.
    RectTransform* menu = CreateUiObject("Menu", root);
    menu->SetAnchors({0, 0}, {1, 1});
    menu->SetSizeDelta({0, 0});
    CanvasGroup* menuGroup = Group(menu);
    RectTransform* title =
        Panel(menu, "Title", {0.5f, 1.0f}, {0.5f, 1.0f}, {900, 220}, {0, -190}, pal::Hex(0x1E2A3A, 0.85f));
    Label(title, "FLUSHPOINT", 88, {860, 160});
    Button* start = MakeButton(menu, "StartButton", "PLAY", {0, 330}, pal::Hex(0xFFB020));
    start->onClick.Add([] {
        if (GameController::instance)
            GameController::instance->ButtonStartGame();
    });
    handles.startButton = start;
    // The economy's places on the menu: counters at the top, chests on the right, upgrades above PLAY.
    auto slot = [](RectTransform* parent, const char* name, Vector2 anchor, Vector2 pos) {
        RectTransform* rt = CreateUiObject(name, parent);
        rt->SetAnchors(anchor, anchor);
        rt->SetSizeDelta({0, 0});
        rt->SetAnchoredPosition(pos);
        return rt;
    };
    handles.currencySlot = slot(menu, "CurrencySlot", {0.0f, 1.0f}, {210, -380});
    handles.expBarSlot = slot(menu, "ExpBarSlot", {0.5f, 1.0f}, {180, -380});
    handles.chestSlot = slot(menu, "ChestSlot", {1.0f, 0.5f}, {0, 120});
    handles.upgradePanelSlot = slot(menu, "UpgradePanelSlot", {0.5f, 0.0f}, {0, 560});
    handles.inventoryButtonSlot = slot(menu, "InventoryButtonSlot", {0.0f, 0.5f}, {130, 120});

    // Lose panel: over everything, hidden until the character dies.
    RectTransform* lose = Panel(root, "LosePanel", {0, 0}, {1, 1}, {0, 0}, {0, 0}, pal::Hex(0x1E2A3A, 0.85f));
    CanvasGroup* loseGroup = Group(lose);
    Label(lose, "DEFEATED", 96, {900, 160}, {0, 300});
    Button* restart = MakeButton(lose, "RestartButton", "RESTART", {0, 600}, pal::Hex(0x3D8BFF));
    cc->losePanel = loseGroup;
    cc->restartButton = restart;
    restart->onClick.Add([cc] { cc->OnRestart(); });
    handles.restartButton = restart;

    // The two full screens of the economy, hidden until their layouts show them.
    auto screen = [root](const char* name) {
        RectTransform* rt = CreateUiObject(name, root);
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        return rt;
    };
    handles.boxOpenScreen = screen("BoxOpen");
    handles.inventoryScreen = screen("Inventory");
    for (RectTransform* rt : {handles.boxOpenScreen, handles.inventoryScreen}) {
        Layout layout;
        layout.layoutName = rt->gameObject().name();
        layout.layoutType = rt == handles.boxOpenScreen ? LayoutType::BoxOpen : LayoutType::Inventory;
        layout.layoutParts.push_back({Group(rt), 0.25f, 0.2f});
        cc->layouts.push_back(std::move(layout));
    }
    // The lose panel stays over everything.
    lose->transform().SetAsLastSibling();

    Layout menuLayout;
    menuLayout.layoutName = "Menu";
    menuLayout.layoutType = LayoutType::Menu;
    menuLayout.layoutParts.push_back({menuGroup, 0.3f, 0.3f});
    Layout playLayout;
    playLayout.layoutName = "Gameplay";
    playLayout.layoutType = LayoutType::Gameplay;
    // The stick takes the thumb from the first frame of the fade-in: a thumb already resting on the
    // screen when the level starts steers at once instead of having to lift and press again.
    playLayout.layoutParts.push_back({playGroup, 0.3f, 0.2f, true});
    cc->layouts.push_back(std::move(menuLayout));
    cc->layouts.push_back(std::move(playLayout));
    cc->defaultLayout = LayoutType::Menu;
    return cc;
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
    RectTransform* rewardIcon = nullptr;
    ui.experienceBar = BuildExperienceBar(handles.expBarSlot, rewardIcon);
    ui.upgradePanel = BuildUpgradePanel(handles.upgradePanelSlot, ui.upgradeButtons);
    ui.boxView = BuildChestWidget(handles.chestSlot, canvas, ui.simpleBoxButton, ui.adBoxButton);
    ui.boxView->progressBarReward = rewardIcon->GetComponent<Image>();
    ui.boxView->boxSpawnPoint = &rewardIcon->transform();
    ui.lootView = BuildLootView(handles.boxOpenScreen, ui.lootTapButton);
    ui.inventoryView = BuildInventoryView(handles.inventoryScreen, ui.inventoryBackButton);
    ui.inventoryButton = BuildInventoryButton(handles.inventoryButtonSlot, ui.inventoryView);
    progression.lootView = ui.lootView;
    progression.boxView = ui.boxView;
    BoxView* boxes = ui.boxView;
    ui.experienceBar->OnReachedLevelUp.Add([boxes] { boxes->ShowBoxAnimation(); });
}

} // namespace

GameSceneHandles& SceneHandles()
{
    static GameSceneHandles handles;
    return handles;
}

void BuildGameScene()
{
    GameData& data = Data();
    ApplyPhysicsData(data.physics);
    GameTemplates& t = Templates();
    GameSceneHandles& handles = SceneHandles();
    handles = {};

    BuildEnvironment();
    GameObject* garbage = GameObject::Create("Garbage");

    GameObject* controllerObj = GameObject::Create("GameController");
    auto* game = controllerObj->AddComponent<GameController>();
    game->garbageContainer = &garbage->transform();
    game->enemyCastMask = MaskOf(data.physics.enemyCastMask);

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

    auto* progression = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    progression->UpgradeConfig = data.upgrades;
    progression->curves = data.curves;

    GameObject* track = GameObject::Create("LevelGenerator");
    auto* generator = track->AddComponent<LevelGenerator>();
    for (const Template& part : t.levelParts)
        generator->levelParts.push_back(&part);
    for (const Template& b : t.leftBuildings)
        generator->leftBuildingParts.push_back(&b);
    for (const Template& b : t.rightBuildings)
        generator->rightBuildingParts.push_back(&b);
    generator->buildingsHolder = &GameObject::Create("Buildings")->transform();
    game->levelGenerator = generator;

    PlayerParts player = BuildPlayer();
    game->playerController = player.controller;
    BuildCamera(player.controller->transform());
    game->canvasController = BuildCanvas(handles);
    player.mover->joystick = handles.joystick;
    player.controller->hpBar = handles.playerHpBar;
    player.controller->targetMark = BuildTargetMark();
    game->ItemDatabase = &data.items;
    BuildEconomyUi(handles, *progression, canvasTransform(*game->canvasController));
}

} // namespace game
