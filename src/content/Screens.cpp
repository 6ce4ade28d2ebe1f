#include "content/Screens.h"

#include "analytics/AppMetricaWrapper.h"
#include "content/GameScene.h"
#include "content/GameTemplates.h"
#include "content/HudModels.h"
#include "content/LayoutData.h"
#include "content/Palette.h"
#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/AudioSwitch.h"
#include "ui/ButtonIconSwitch.h"
#include "ui/CanvasController.h"
#include "ui/HealthBar.h"
#include "ui/LevelCompletePanel.h"
#include "ui/LevelLabel.h"
#include "ui/PausePanel.h"
#include "ui/SaveSetAsideNotice.h"
#include "ui/UIButtonAnimation.h"
#include "ui/UISpline.h"
#include "ui/UiTerms.h"

#include <utility>
#include <vector>

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

// ---- the canvas's measures [Units: canvas units of the 1080 x 1920 reference]
constexpr float kMargin = 48.0f;    ///< from the left, right and bottom edges
constexpr float kTopMargin = 64.0f; ///< from the top edge (status bar, notch)
constexpr float kTopBarHeight = 110.0f;
constexpr float kGap = 24.0f; ///< between neighbouring widgets
constexpr float kContentWidth = 1080.0f - 2.0f * kMargin;

// The menu's frame round the character: the level title under the top bar, the quest column on the left,
// the chests and the inventory button on the right, the start button over the upgrade panel.
constexpr float kRow2 = kTopMargin + kTopBarHeight + kGap; ///< the top of the row under the top bar
constexpr float kExpBarHeight = 100.0f;
constexpr Vector2 kLevelLabelSize{700.0f, 110.0f};
constexpr float kLevelLabelTop = kRow2 + kExpBarHeight + 8.0f;
constexpr float kColumnTop = 470.0f;
constexpr float kLeftColumnWidth = 340.0f;
constexpr float kRightColumnWidth = 240.0f;
constexpr float kUpgradePanelHeight = 340.0f;
constexpr Vector2 kStartButtonSize{520.0f, 150.0f};
constexpr float kStartButtonBottom = kMargin + kUpgradePanelHeight + 40.0f;

constexpr Vector4 kDim = pal::Hex(0x0B1118, 0.55f); ///< over the world behind a full-screen view
constexpr Vector4 kPrimary = pal::Hex(0xFFB020);
constexpr Vector4 kSecondary = pal::Hex(0x3D8BFF);

constexpr std::string_view kMenuPanels[] = {"MenuTop", "MenuLeft", "MenuRight", "MenuBottom"};
constexpr std::string_view kGameplayPanels[] = {"GameplayHud", "GameplayStick"};
constexpr std::string_view kBoxOpenPanels[] = {"BoxOpen"};
constexpr std::string_view kInventoryPanels[] = {"Inventory"};

/// A fixed-size rect anchored (and pivoted) at `anchor` of its parent, its pivot `pos` from there.
RectTransform* Box(RectTransform* parent, std::string_view name, Vector2 anchor, Vector2 size, Vector2 pos)
{
    RectTransform* rt = CreateUiObject(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

Image* Fill(RectTransform* rt, const char* sprite, const Vector4& color, ImageType type = ImageType::Sliced)
{
    auto* img = rt->gameObject().AddComponent<Image>();
    img->sprite = UiSystem::Get().GetSprite(sprite);
    img->type = type;
    img->color = color;
    return img;
}

Text* Label(RectTransform* parent, std::string_view text, int size, float inset = 16.0f)
{
    RectTransform* rt = CreateUiObject("Text", parent);
    rt->Stretch(inset, inset, inset, inset);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->fontSize = size;
    t->bestFit = true; // a longer translation shrinks instead of spilling out of its panel
    t->wrap = false;
    t->SetText(text);
    return t;
}

Button* TextButton(RectTransform* parent, std::string_view name, std::string_view text, Vector2 anchor,
                   Vector2 size, Vector2 pos, const Vector4& color)
{
    RectTransform* rt = Box(parent, name, anchor, size, pos);
    rt->SetPivot({0.5f, 0.5f}); // squeezes and pulses about its middle
    rt->SetAnchoredPosition(pos + (Vector2(0.5f) - anchor) * size);
    Fill(rt, "panel", color);
    Label(rt, text, 56, 20.0f);
    return rt->gameObject().AddComponent<Button>();
}

RectTransform* Screen(RectTransform* parent, std::string_view name)
{
    RectTransform* rt = CreateUiObject(name, parent);
    rt->Stretch();
    return rt;
}

/// A screen panel: stretched over the screen, faded and slid through its group.
RectTransform* PanelNode(RectTransform* parent, std::string_view name,
                         std::vector<std::pair<std::string_view, CanvasGroup*>>& panels)
{
    RectTransform* rt = Screen(parent, name);
    panels.emplace_back(name, rt->gameObject().AddComponent<CanvasGroup>());
    return rt;
}

/// An empty slot for a widget another part of the game builds.
RectTransform* Slot(RectTransform* parent, std::string_view name, Vector2 anchor, Vector2 size, Vector2 pos)
{
    return Box(parent, name, anchor, size, pos);
}

/// A round icon button that switches an audio channel, its icon showing the state.
RectTransform* AudioButton(RectTransform* parent, std::string_view name, AudioChannel channel, const char* on,
                           const char* off, Vector2 pos, Vector2 anchor = {1.0f, 1.0f},
                           float size = kTopBarHeight)
{
    RectTransform* rt = Box(parent, name, anchor, {size, size}, pos);
    Fill(rt, "circle", kSecondary, ImageType::Simple);
    auto icon = [&](const char* sprite) {
        RectTransform* img = CreateUiObject(sprite, rt);
        img->Stretch(22.0f, 22.0f, 22.0f, 22.0f);
        Image* i = Fill(img, sprite, pal::Hex(0xFFFFFF), ImageType::Simple);
        i->raycastTarget = false;
        return &img->gameObject();
    };
    auto* sw = rt->gameObject().AddComponent<ButtonIconSwitch>();
    sw->activeImage = icon(on);
    sw->nonActiveImage = icon(off);
    auto* audio = rt->gameObject().AddComponent<AudioSwitch>();
    audio->channel = channel;
    audio->button = rt->gameObject().AddComponent<Button>();
    audio->icon = sw;
    return rt;
}

/// A label on `parent` at `pos` from its middle, `size` wide and high, aligned as asked.
Text* LabelAt(RectTransform* parent, std::string_view text, int fontSize, Vector2 pos, Vector2 size,
              TextAnchor alignment = TextAnchor::MiddleCenter)
{
    RectTransform* rt = Box(parent, "Label", {0.5f, 0.5f}, size, pos);
    rt->SetPivot({0.5f, 0.5f});
    Text* t = Label(rt, text, fontSize, 0.0f);
    t->alignment = alignment;
    return t;
}

/// The results of a won level over the dimmed world: a card with the title, the level's numbers and the
/// hint that a tap goes on. The whole screen is the button.
LevelCompletePanel* BuildLevelCompletePanel(RectTransform* root)
{
    RectTransform* screen = Screen(root, "LevelCompletePanel");
    Fill(screen, "white", kDim, ImageType::Simple);
    CanvasGroup* group = screen->gameObject().AddComponent<CanvasGroup>();
    Button* button = screen->gameObject().AddComponent<Button>();
    RectTransform* card = Box(screen, "Card", {0.5f, 0.5f}, {kContentWidth, 900.0f}, {0.0f, 40.0f});
    card->SetPivot({0.5f, 0.5f});
    // Opaque: the menu comes in right behind it, and its words must not show through the numbers.
    Fill(card, "panel", pal::Hex(0x1E2A3A))->raycastTarget = false;
    LabelAt(screen, Localization::Translate(terms::kLevelCompleteTitle), 88, {0.0f, 370.0f}, {900.0f, 150.0f})
        ->color = pal::Hex(0xFFB020);
    // One row per number: an icon, its name on the left, the number on the right.
    struct Row {
        std::string_view term;
        const char* icon;
        Vector4 tint;
    };
    const Row rows[] = {
        {terms::kLevelCompleteKills, "sword", pal::Hex(0xFFFFFF)},
        {terms::kLevelCompleteCoins, "coin", pal::Hex(0xFFFFFF)},
        {terms::kLevelCompleteExperience, "star", pal::Hex(0xFFFFFF)},
        {terms::kLevelCompleteTime, "clock", pal::Hex(0xFFFFFF)},
    };
    Text* values[std::size(rows)] = {};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const float y = 200.0f - 125.0f * static_cast<float>(i);
        RectTransform* icon = Box(screen, "Icon", {0.5f, 0.5f}, {96.0f, 96.0f}, {-380.0f, y});
        icon->SetPivot({0.5f, 0.5f});
        icon->SetAnchoredPosition({-380.0f, y});
        Fill(icon, rows[i].icon, rows[i].tint, ImageType::Simple)->raycastTarget = false;
        LabelAt(screen, Localization::Translate(rows[i].term), 48, {-60.0f, y}, {520.0f, 100.0f},
                TextAnchor::MiddleLeft);
        values[i] = LabelAt(screen, "0", 56, {260.0f, y}, {340.0f, 100.0f}, TextAnchor::MiddleRight);
    }
    LabelAt(screen, Localization::Translate(terms::kLevelCompleteTapToContinue), 40, {0.0f, -330.0f},
            {900.0f, 80.0f})
        ->color = pal::Hex(0xFFFFFF, 0.8f);
    auto* panel = screen->gameObject().AddComponent<LevelCompletePanel>();
    panel->group = group;
    panel->button = button;
    panel->killsText = values[0];
    panel->coinsText = values[1];
    panel->experienceText = values[2];
    panel->timeText = values[3];
    return panel;
}

/// The paused screen: the world dimmed behind a card with the title, the audio switches and Resume.
CanvasGroup* BuildPauseScreen(RectTransform* root, Button*& resume)
{
    RectTransform* screen = Screen(root, "PausePanel");
    Fill(screen, "white", kDim, ImageType::Simple); // takes every tap meant for the play screen
    CanvasGroup* group = screen->gameObject().AddComponent<CanvasGroup>();
    RectTransform* card = Box(screen, "Card", {0.5f, 0.5f}, {kContentWidth, 760.0f}, {0.0f, 40.0f});
    card->SetPivot({0.5f, 0.5f});
    Fill(card, "panel", pal::Hex(0x1E2A3A, 0.95f));
    LabelAt(screen, Localization::Translate(terms::kPauseTitle), 96, {0.0f, 300.0f}, {900.0f, 160.0f});
    // The switches side by side, each over its name, as on the menu.
    constexpr float kSwitch = 150.0f;
    AudioButton(screen, "MusicButton", AudioChannel::Music, "music_on", "music_off", {-130.0f, 110.0f},
                {0.5f, 0.5f}, kSwitch)
        ->SetPivot({0.5f, 0.5f});
    AudioButton(screen, "SoundButton", AudioChannel::Sound, "sound_on", "sound_off", {130.0f, 110.0f},
                {0.5f, 0.5f}, kSwitch)
        ->SetPivot({0.5f, 0.5f});
    LabelAt(screen, Localization::Translate(terms::kPauseMusic), 36, {-130.0f, -5.0f}, {260.0f, 60.0f});
    LabelAt(screen, Localization::Translate(terms::kPauseSound), 36, {130.0f, -5.0f}, {260.0f, 60.0f});
    resume = TextButton(screen, "ResumeButton", Localization::Translate(terms::kPauseResume), {0.5f, 0.5f},
                        {520.0f, 150.0f}, {0.0f, -190.0f}, kPrimary);
    resume->gameObject().AddComponent<UIButtonAnimation>();
    return group;
}

/// Removes the first-launch hint once the thumb has taken the stick, or when the level is over.
class FirstLaunchHint final : public Component {
public:
    Joystick* joystick = nullptr;

protected:
    void Update() override
    {
        const GameController* game = GameController::instance;
        const bool inGame = game && game->CurrentGameState() == GameState::Game;
        _wasInGame = _wasInGame || inGame;
        if ((joystick && joystick->IsHeld()) || (_wasInGame && !inGame))
            GameObject::Destroy(&gameObject());
    }

private:
    bool _wasInGame = false;
};

/// The drag hint over the joystick: a hand drags a knob along an arc across the touch area.
void BuildDragHint(RectTransform* parent, Joystick* stick)
{
    RectTransform* hint = Box(parent, "DragHint", {0.5f, 0.0f}, {1080.0f, 600.0f}, {0.0f, 90.0f});
    hint->SetPivot({0.5f, 0.0f});
    const Vector2 path[] = {{-260.0f, 120.0f}, {0.0f, 220.0f}, {260.0f, 120.0f}};
    RectTransform* ring = Box(hint, "Ring", {0.5f, 0.0f}, {300.0f, 300.0f}, {0.0f, 20.0f});
    ring->SetPivot({0.5f, 0.0f});
    Fill(ring, "ring", pal::Hex(0xFFFFFF, 0.45f), ImageType::Simple)->raycastTarget = false;
    auto* spline = hint->gameObject().AddComponent<UISpline>();
    for (size_t i = 0; i < std::size(path); ++i) {
        RectTransform* p = Box(hint, "Point", {0.5f, 0.0f}, {0.0f, 0.0f}, path[i]);
        p->SetPivot({0.5f, 0.5f});
        p->SetAnchoredPosition(path[i]);
        spline->points.push_back(p);
    }
    RectTransform* knob = Box(hint, "Knob", {0.5f, 0.0f}, {120.0f, 120.0f}, {0.0f, 170.0f});
    knob->SetPivot({0.5f, 0.5f});
    Fill(knob, "circle", pal::Hex(0xFFFFFF, 0.8f), ImageType::Simple)->raycastTarget = false;
    RectTransform* hand = Box(hint, "Hand", {0.5f, 0.0f}, {200.0f, 200.0f}, {0.0f, 170.0f});
    hand->SetPivot({0.44f, 0.86f}); // the fingertip of the icon
    hand->SetAnchoredPosition({0.0f, 170.0f});
    hand->transform().SetLocalScale(Vector3(0.0f));
    Fill(hand, "hand", pal::Hex(0xFFFFFF), ImageType::Simple)->raycastTarget = false;
    spline->hand = hand;
    spline->handle = knob;
    spline->handleOffset = {0.0f, 0.0f};
    spline->duration = 1.1f;
    spline->ease = Ease::InOutQuad;
    hint->gameObject().AddComponent<FirstLaunchHint>()->joystick = stick;
}

/// The notice that the save was set aside as `fileName`: a title, the body with the name and a button
/// that closes it, on a rounded card over the dimmed screen.
SaveSetAsideNotice* BuildSaveSetAsideNotice(RectTransform* root, const std::string& fileName)
{
    RectTransform* screen = Screen(root, "SaveSetAsideNotice");
    Fill(screen, "white", kDim, ImageType::Simple); // takes the taps meant for the menu below
    RectTransform* card = Box(screen, "Card", {0.5f, 0.5f}, {kContentWidth, 640.0f}, {0.0f, 0.0f});
    card->SetPivot({0.5f, 0.5f});
    Fill(card, "panel", pal::Hex(0x1E2A3A, 0.95f));
    RectTransform* title = Box(screen, "Title", {0.5f, 0.5f}, {900.0f, 120.0f}, {0.0f, 210.0f});
    title->SetPivot({0.5f, 0.5f});
    Label(title, Localization::Translate(terms::kSaveSetAsideTitle), 56, 0.0f)->color = pal::Hex(0xFFB020);
    RectTransform* bodyRt = Box(screen, "Body", {0.5f, 0.5f}, {880.0f, 220.0f}, {0.0f, 40.0f});
    bodyRt->SetPivot({0.5f, 0.5f});
    Text* body = Label(bodyRt, "", 40, 0.0f);
    body->wrap = true; // the file name makes it two or three lines
    Button* ok = TextButton(screen, "OkButton", Localization::Translate(terms::kSaveSetAsideOk), {0.5f, 0.5f},
                            {400.0f, 140.0f}, {0.0f, -190.0f}, kPrimary);
    ok->gameObject().AddComponent<UIButtonAnimation>();
    auto* notice = screen->gameObject().AddComponent<SaveSetAsideNotice>();
    notice->body = body;
    notice->okButton = ok;
    notice->Initialize(fileName);
    return notice;
}

} // namespace

std::span<const std::string_view> ScreenPanels(LayoutType type)
{
    switch (type) {
    case LayoutType::Menu:
        return kMenuPanels;
    case LayoutType::Gameplay:
        return kGameplayPanels;
    case LayoutType::BoxOpen:
        return kBoxOpenPanels;
    case LayoutType::Inventory:
        return kInventoryPanels;
    case LayoutType::None:
        break;
    }
    return {};
}

bool IsScreenPanel(LayoutType type, std::string_view panel)
{
    for (std::string_view p : ScreenPanels(type))
        if (p == panel)
            return true;
    return false;
}

std::string ScreenPanelList(LayoutType type)
{
    std::string out;
    for (std::string_view p : ScreenPanels(type)) {
        if (!out.empty())
            out += ", ";
        out += p;
    }
    return out;
}

MenuStage MenuStageInsets()
{
    MenuStage stage;
    stage.top = kLevelLabelTop + kLevelLabelSize.y;
    stage.bottom = kStartButtonBottom + kStartButtonSize.y;
    stage.left = kMargin + kLeftColumnWidth;
    stage.right = kMargin + kRightColumnWidth;
    return stage;
}

CanvasController* BuildScreens(GameSceneHandles& handles, const LayoutsData& data)
{
    Canvas* canvas = CreateCanvas("Canvas");
    RectTransform* root = canvas->GetComponent<RectTransform>();
    auto* cc = canvas->gameObject().AddComponent<CanvasController>();
    std::vector<std::pair<std::string_view, CanvasGroup*>> panels;

    // Under everything: the world's health bars and damage numbers.
    RectTransform* indicators = Screen(root, "Indicators");
    cc->indicatorCanvas = &indicators->transform();
    cc->worldSpaceHpBarTemplate = &Templates().hpBar;
    cc->damageTextTemplate = &Templates().damageText;
    // One arrow per enemy out of view; a level part spawns about a dozen at most.
    constexpr int kEdgeArrows = 16;
    BuildEdgeArrows(indicators, kEdgeArrows);

    // ---- Gameplay: the player's bar under the top bar, the joystick over the lower part of the screen.
    RectTransform* play = Screen(root, "Gameplay");
    RectTransform* hud = PanelNode(play, "GameplayHud", panels);
    handles.playerHpBar = BuildPlayerHpBar(hud);
    const float row2 = -kRow2;
    handles.playerHpBar->GetComponent<RectTransform>()->SetAnchoredPosition({0.0f, row2 - 28.0f});
    // The boss's bar under the player's, across the screen.
    handles.bossBar = BuildBossBar(hud, -row2 + 56.0f + kGap);
    // The pause button: top right, where the menu has its audio switches.
    RectTransform* pauseRt =
        Box(hud, "PauseButton", {1.0f, 1.0f}, {kTopBarHeight, kTopBarHeight}, {-kMargin, -kTopMargin});
    pauseRt->SetPivot({0.5f, 0.5f}); // taps aim at its middle
    pauseRt->SetAnchoredPosition(Vector2(-kMargin, -kTopMargin) - 0.5f * Vector2(kTopBarHeight));
    Fill(pauseRt, "circle", kSecondary, ImageType::Simple);
    RectTransform* pauseIcon = CreateUiObject("pause", pauseRt);
    pauseIcon->Stretch(24.0f, 24.0f, 24.0f, 24.0f);
    Fill(pauseIcon, "pause", pal::Hex(0xFFFFFF), ImageType::Simple)->raycastTarget = false;
    Button* pauseButton = pauseRt->gameObject().AddComponent<Button>();
    handles.pauseButton = pauseButton;
    RectTransform* stickPanel = PanelNode(play, "GameplayStick", panels);
    Joystick* stick = CreateJoystick(stickPanel, 0.6f, 320.0f);
    cc->joystick = stick;
    handles.joystick = stick;
    if (AppMetricaWrapper::LevelCount() == 0)
        BuildDragHint(stickPanel, stick);

    // ---- Menu: what the player spends between levels around the character standing in the middle.
    RectTransform* menu = Screen(root, "Menu");
    RectTransform* top = PanelNode(menu, "MenuTop", panels);
    AudioButton(top, "MusicButton", AudioChannel::Music, "music_on", "music_off",
                {-(kMargin + kTopBarHeight + kGap), -kTopMargin});
    AudioButton(top, "SoundButton", AudioChannel::Sound, "sound_on", "sound_off", {-kMargin, -kTopMargin});
    handles.expBarSlot = Slot(top, "ExpBarSlot", {0.5f, 1.0f}, {kContentWidth, kExpBarHeight}, {0.0f, row2});
    RectTransform* level = Box(top, "LevelLabel", {0.5f, 1.0f}, kLevelLabelSize, {0.0f, -kLevelLabelTop});
    auto* levelLabel = level->gameObject().AddComponent<LevelLabel>();
    levelLabel->text =
        Label(level, Localization::Format(Localization::Translate(terms::kLevel), 1), 80, 0.0f);

    const float columnTop = -kColumnTop;
    RectTransform* left = PanelNode(menu, "MenuLeft", panels);
    handles.questListSlot =
        Slot(left, "QuestListSlot", {0.0f, 1.0f}, {kLeftColumnWidth, 560.0f}, {kMargin, columnTop});
    RectTransform* right = PanelNode(menu, "MenuRight", panels);
    // The chest widget stacks its two chest buttons (simple above, advertisement below); the inventory
    // button sits under them, centred in the column.
    constexpr float kChestHeight = 2.0f * 230.0f + kGap;
    handles.chestSlot =
        Slot(right, "ChestSlot", {1.0f, 1.0f}, {kRightColumnWidth, kChestHeight}, {-kMargin, columnTop});
    handles.inventoryButtonSlot =
        Slot(right, "InventoryButtonSlot", {1.0f, 1.0f}, {200.0f, 200.0f},
             {-kMargin - 0.5f * (kRightColumnWidth - 200.0f), columnTop - kChestHeight - kGap});

    RectTransform* bottom = PanelNode(menu, "MenuBottom", panels);
    handles.upgradePanelSlot =
        Slot(bottom, "UpgradePanelSlot", {0.5f, 0.0f}, {kContentWidth, kUpgradePanelHeight}, {0.0f, kMargin});
    Button* start = TextButton(bottom, "StartButton", Localization::Translate(terms::kPlay), {0.5f, 0.0f},
                               kStartButtonSize, {0.0f, kStartButtonBottom}, kPrimary);
    start->onClick.Add([] {
        if (GameController::instance)
            GameController::instance->ButtonStartGame();
    });
    start->gameObject().AddComponent<UIButtonAnimation>();
    handles.startButton = start;

    // ---- Chest opening and inventory: full screens under the top bar, filled by the economy.
    auto contentScreen = [&](std::string_view name, std::string_view slot) {
        RectTransform* screen = PanelNode(root, name, panels);
        Fill(screen, "white", kDim, ImageType::Simple); // takes the taps meant for the menu below
        RectTransform* area = CreateUiObject(slot, screen);
        area->Stretch(kMargin, kMargin, kMargin, kTopMargin + kTopBarHeight + kGap);
        return area;
    };
    handles.boxOpenScreen = contentScreen("BoxOpen", "BoxOpenScreen");
    handles.inventoryScreen = contentScreen("Inventory", "InventoryScreen");

    // ---- The top bar: on every screen, above them all.
    RectTransform* topBar = Screen(root, "TopBar");
    handles.currencySlot =
        Slot(topBar, "CurrencySlot", {0.0f, 1.0f}, {340.0f, kTopBarHeight}, {kMargin, -kTopMargin});

    // ---- The notice of a save that could not be read: over the menu and the top bar, on the first menu
    // of the launch only. The world dims behind a card that takes the taps until the player closes it.
    if (const std::string setAside = Saves::TakeSetAsidePath(); !setAside.empty())
        handles.saveNotice = BuildSaveSetAsideNotice(root, setAside.substr(setAside.find_last_of('/') + 1));

    // ---- The paused screen and the level's results, over the screens and the top bar.
    Button* resume = nullptr;
    CanvasGroup* pauseScreen = BuildPauseScreen(root, resume);
    LevelCompletePanel* levelComplete = BuildLevelCompletePanel(root);
    auto* pause = root->gameObject().AddComponent<PausePanel>();
    pause->panel = pauseScreen;
    pause->pauseButton = pauseButton;
    pause->resumeButton = resume;
    pause->levelComplete = levelComplete;
    cc->pausePanel = pause;
    cc->levelCompletePanel = levelComplete;
    handles.resumeButton = resume;
    handles.pausePanel = pause;
    handles.levelCompletePanel = levelComplete;

    // ---- The lose panel, over everything but the messages; hidden until the character dies.
    // The world dims behind a rounded card with the title, the line under it and the restart button.
    RectTransform* lose = Screen(root, "LosePanel");
    Fill(lose, "white", kDim, ImageType::Simple);
    CanvasGroup* loseGroup = lose->gameObject().AddComponent<CanvasGroup>();
    RectTransform* card = Box(lose, "Card", {0.5f, 0.5f}, {kContentWidth, 680.0f}, {0.0f, 60.0f});
    card->SetPivot({0.5f, 0.5f});
    Fill(card, "panel", pal::Hex(0x1E2A3A, 0.95f));
    RectTransform* title = Box(lose, "Title", {0.5f, 0.5f}, {900.0f, 160.0f}, {0.0f, 260.0f});
    title->SetPivot({0.5f, 0.5f});
    Label(title, Localization::Translate(terms::kLoseTitle), 96, 0.0f)->color = pal::Hex(0xFF6B5E);
    RectTransform* hintRt = Box(lose, "Subtitle", {0.5f, 0.5f}, {900.0f, 80.0f}, {0.0f, 140.0f});
    hintRt->SetPivot({0.5f, 0.5f});
    Label(hintRt, Localization::Translate(terms::kLoseHint), 40, 0.0f);
    Button* restart = TextButton(lose, "RestartButton", Localization::Translate(terms::kRestart),
                                 {0.5f, 0.5f}, {520.0f, 150.0f}, {0.0f, -150.0f}, kPrimary);
    auto* pulse = restart->gameObject().AddComponent<UIButtonAnimation>();
    pulse->startDelay = 1.0f;
    pulse->delay = 1.5f;
    cc->losePanel = loseGroup;
    cc->restartButton = restart;
    restart->onClick.Add([cc] { cc->OnRestart(); });
    handles.restartButton = restart;

    // ---- Messages on top of everything, rising from above the middle of the screen.
    RectTransform* messages = Box(root, "Messages", {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    cc->messageCanvas = &messages->transform();
    cc->canvasMessageTemplate = &Templates().canvasMessage;

    // ---- The screens as layouts of their panels, animated as the data says.
    for (const LayoutData& l : data.layouts) {
        Layout layout;
        layout.layoutType = l.layoutType;
        layout.layoutName = LayoutTypeName(l.layoutType);
        for (const LayoutPartData& p : l.parts) {
            LayoutPart part;
            for (const auto& [name, group] : panels)
                if (name == p.panel)
                    part.canvasGroup = group;
            part.showAnimation = p.showAnimation;
            part.hideAnimation = p.hideAnimation;
            layout.layoutParts.push_back(std::move(part));
        }
        cc->layouts.push_back(std::move(layout));
    }
    cc->defaultLayout = data.defaultLayout;
    return cc;
}

} // namespace game
