/*
 * Builds the economy screens and widgets as trees of UI objects, entirely in code. Each builder
 * creates its nodes under the given parent, adds the component that drives them, stores the nodes'
 * pointers in that component's fields, and returns the component; buttons that the caller needs
 * come back through reference parameters. Click handlers hold raw pointers to these components, so
 * a component has to live as long as the buttons that call it. Creation order matters in two ways:
 * later siblings draw over earlier ones, and a component must exist before its defaults are read
 * or its pointer is captured. Captions are translated once, while building.
 */
#include "content/EconomyUi.h"

#include "content/Palette.h"
#include "economy/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Localization.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/BoxView.h"
#include "ui/ChestOpening.h"
#include "ui/EconomyHud.h"
#include "ui/InventoryView.h"
#include "ui/LootView.h"
#include "ui/NewWeaponBadge.h"
#include "ui/UiTerms.h"
#include "ui/UpgradePanel.h"

#include <string>
#include <string_view>

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

const Vector4 kInk = pal::Hex(0x1E2A3A, 0.85f);
const Vector4 kSlotEmpty = pal::Hex(0x3A4656);
const Vector4 kBought = pal::Hex(0x4CD964);
const Vector4 kXpFill = pal::Hex(0x3CE0FF);
// Used for the bar that lies under the kXpFill one, so it is seen only where it reaches further
// than that bar.
const Vector4 kXpTrail = pal::Hex(0xB8F4FF);
const Vector4 kSheet = pal::Hex(0x1E2A3A, 0.96f); ///< the rounded sheet of a full-screen view
const Vector4 kResourceBack = pal::Hex(0x9A6A4C); ///< a resource card: clay, neither gold nor a rarity
const Vector4 kEquipped = pal::Hex(0xFFB020);     ///< the EQUIPPED mark

// `anchor` is a point of the parent from 0 to 1 and `pos` the offset from it. With anchor {1,
// 0.5}, a node 240 wide at x -120 ends exactly at the parent's right edge.
RectTransform* Node(RectTransform* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 pos)
{
    return CreateUiObject(name, parent, anchor, size, pos);
}

// A null `sprite` leaves the image without one, showing only what `color` gives.
Image* Picture(RectTransform* rt, const char* sprite, const Vector4& color,
               ImageType type = ImageType::Simple)
{
    auto* img = rt->gameObject().AddComponent<Image>();
    img->sprite = sprite ? UiSystem::Get().GetSprite(sprite) : nullptr;
    img->type = type;
    img->color = color;
    // Only real pictures keep their proportions. Sliced panels, filled bars and the plain "white"
    // sprite have to stretch to their rect, such as the 300 x 50 track of a card's progress.
    img->preserveAspect = type == ImageType::Simple && sprite && std::string_view(sprite) != "white";
    return img;
}

// Sliced, so one sprite serves every panel size: the corners keep their shape while the middle
// stretches.
Image* PanelImage(RectTransform* rt, const Vector4& color)
{
    return Picture(rt, "panel", color, ImageType::Sliced);
}

// `size` is the font size and `sizeDelta` the rect that the text is aligned in. The anchor stays
// at CreateUiObject's default, so `pos` counts from there.
Text* Label(RectTransform* parent, std::string_view text, int size, Vector2 sizeDelta, Vector2 pos = {0, 0},
            TextAnchor align = TextAnchor::MiddleCenter)
{
    RectTransform* rt = CreateUiObject("Text", parent);
    rt->SetSizeDelta(sizeDelta);
    rt->SetAnchoredPosition(pos);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->fontSize = size;
    t->alignment = align;
    t->SetText(text);
    return t;
}

// A bar that starts empty and grows from the left as its fill amount goes from 0 to 1. It is
// centred in the parent, so pass the parent's own size to cover it fully.
Image* FilledBar(RectTransform* parent, const char* name, Vector2 size, const Vector4& color)
{
    RectTransform* rt = Node(parent, name, {0.5f, 0.5f}, size, {0, 0});
    Image* img = Picture(rt, "white", color, ImageType::Filled);
    img->fillMethod = FillMethod::Horizontal;
    img->fillOrigin = FillOrigin::Left;
    img->SetFillAmount(0.0f);
    return img;
}

/// A one-line label that shrinks a long name, never below `minSize`.
Text* NameLabel(RectTransform* parent, int size, int minSize, Vector2 sizeDelta, Vector2 pos)
{
    Text* t = Label(parent, "", size, sizeDelta, pos);
    // With wrapping off, a long name has to shrink on its single line instead of breaking onto a
    // second one that the rect has no room for.
    t->wrap = false;
    t->bestFit = true;
    t->bestFitMinSize = minSize;
    return t;
}

/// One card: a rarity-coloured back, the rarity's name, the icon, the item's name, its card progress and
/// the count dealt. Laid out to be read in the loot grid at 0.7 of its size: every label is 40 or more, 28
/// or more on the canvas.
ChestCardUI BuildCard(RectTransform* parent, const char* name, Vector2 pos)
{
    // Wide enough for the longest name at 40 with room to the inner sheet's edges.
    RectTransform* rt = Node(parent, name, {0.5f, 0.5f}, {420, 490}, pos);
    ChestCardUI ui;
    ui.rect = rt;
    CardUI& card = ui.card;
    card.cardTransform = &rt->transform();
    // The rays of an unlocked weapon, behind everything of the card.
    RectTransform* glow = Node(rt, "Glow", {0.5f, 0.5f}, {760, 760}, {0, 0});
    Picture(glow, "burst", pal::Hex(0xFFD75A, 0.55f))->raycastTarget = false;
    glow->gameObject().SetActive(false);
    ui.glow = &glow->transform();
    card.cardBack = PanelImage(rt, Vector4(1.0f));
    // 384 x 454 inside 420 x 490 leaves a rim of 18 on each side, where the card back's colour
    // shows undimmed. The 352-wide labels keep another 16 to the edges of this sheet.
    RectTransform* inner = Node(rt, "Inner", {0.5f, 0.5f}, {384, 454}, {0, 0});
    PanelImage(inner, pal::Hex(0x1E2A3A, 0.6f));
    // The rows are placed by their centres and do not overlap: rarity 156 to 216, icon -17 to 153,
    // name -83 to -17, progress -145 to -95, count -216 to -160. Making one taller means moving
    // its neighbours.
    card.rarityText = NameLabel(rt, 44, 40, {352, 60}, {0, 186});
    card.itemIcon =
        Picture(Node(rt, "Icon", {0.5f, 0.5f}, {170, 170}, {0, 68}), "machine_gun", Vector4(1.0f));
    card.itemNameText = NameLabel(rt, 48, 40, {352, 66}, {0, -50});
    RectTransform* bar = Node(rt, "Progress", {0.5f, 0.5f}, {300, 50}, {0, -120});
    Picture(bar, "white", pal::Hex(0x0E141C));
    ui.progressBar = &bar->gameObject();
    // As large as the track, so a fill amount of 1 covers it exactly. The text is created after it
    // and therefore stays readable on top.
    ui.progressFill = FilledBar(bar, "Fill", {300, 50}, kBought);
    ui.fillColor = kBought;
    ui.fullColor = kEquipped;
    ui.progressText = Label(bar, "", 40, {300, 50});
    card.cardCountText = Label(rt, "", 44, {352, 56}, {0, -188});
    card.resourceBackColor = kResourceBack;
    // UNLOCKED!: a gold pill over the rarity's name at the top, slammed on when the opening completes the
    // weapon; the picture of the weapon just won stays in sight under it.
    RectTransform* stamp = Node(rt, "Unlocked", {0.5f, 0.5f}, {404, 84}, {0, 190});
    // The pill spans 148 to 232 in height and so hides the whole rarity row. Being the last child,
    // it draws over everything else on the card.
    PanelImage(stamp, kEquipped);
    NameLabel(stamp, 52, 40, {372, 76}, {0, 0})->SetText(Localization::Translate(terms::kLootUnlocked));
    stamp->gameObject().SetActive(false);
    ui.unlockedStamp = &stamp->transform();
    return ui;
}

} // namespace

const Template& FlyingBoxTemplate()
{
    // A function-local static: made on the first call and kept until the program ends, so the
    // address that BoxView stores stays valid. No sprite is set here, as BoxView holds one for
    // each kind of chest.
    static const Template t{"FlyingBox", [](GameObject& root) {
                                auto* rt = root.AddComponent<RectTransform>();
                                rt->SetSizeDelta({160, 160});
                                auto* img = root.AddComponent<Image>();
                                img->preserveAspect = true;
                                // A box in flight passes over buttons and must not catch the taps
                                // meant for them.
                                img->raycastTarget = false;
                            }};
    return t;
}

const Template& XpLabelTemplate()
{
    static const Template t{"XpLabel", [](GameObject& root) {
                                auto* rt = root.AddComponent<RectTransform>();
                                // Tied to the middle of its parent's left edge; the offset below
                                // lifts it 50 above that point.
                                rt->SetAnchors({0, 0.5f}, {0, 0.5f});
                                rt->SetSizeDelta({200, 60});
                                rt->SetAnchoredPosition({0, 50});
                                auto* t = root.AddComponent<Text>();
                                t->fontSize = 40;
                                t->color = pal::Hex(0x8AF0FF);
                            }};
    return t;
}

CurrencyCounter* BuildCurrencyCounter(RectTransform* parent)
{
    RectTransform* rt = Node(parent, "MoneyCounter", {0.5f, 0.5f}, {340, 100}, {0, 0});
    PanelImage(rt, kInk);
    Picture(Node(rt, "Coin", {0.0f, 0.5f}, {80, 80}, {55, 0}), "coin", Vector4(1.0f));
    // In the 340-wide panel the coin covers 15 to 95 from the left and this label 100 to 320. Left
    // alignment makes a longer amount grow away from the coin.
    Label(rt, "0", 56, {220, 90}, {40, 0}, TextAnchor::MiddleLeft);
    auto* counter = rt->gameObject().AddComponent<CurrencyCounter>();
    counter->currencyType = CurrencyType::Money;
    return counter;
}

ExperienceBar* BuildExperienceBar(RectTransform* parent, RectTransform*& rewardIcon)
{
    RectTransform* rt = Node(parent, "ExperienceBar", {0.5f, 0.5f}, {640, 90}, {0, 0});
    PanelImage(rt, kInk);
    // Level 0 is only a starting text; the label is handed to ExperienceBar below.
    Text* level = Label(rt, Localization::Format(Localization::Translate(terms::kXpLevel), 0), 40, {150, 80},
                        {-230, 0});
    RectTransform* track = Node(rt, "Track", {0.5f, 0.5f}, {340, 36}, {10, 0});
    Picture(track, "white", pal::Hex(0x0E141C));
    auto* bar = track->gameObject().AddComponent<Bar>();
    // Two bars of equal size share the track. This one must be created first, or it would cover
    // the brighter fill that is meant to lie over it.
    bar->barIndicator = FilledBar(track, "Reached", {340, 36}, kXpTrail);
    bar->additionalIndicator = FilledBar(track, "Fill", {340, 36}, kXpFill);
    bar->additionalIndicatorSpeed = 1.2f;
    RectTransform* reward = Node(rt, "NextBox", {0.5f, 0.5f}, {100, 100}, {260, 0});
    Picture(reward, "chest", Vector4(1.0f));
    rewardIcon = reward;
    auto* xp = rt->gameObject().AddComponent<ExperienceBar>();
    xp->bar = bar;
    xp->levelText = level;
    xp->xpTextTemplate = &XpLabelTemplate();
    // The same image that Bar holds as its additional indicator, so both components reach it;
    // replacing it means updating both.
    xp->barImage = bar->additionalIndicator;
    xp->experienceBar = track;
    return xp;
}

UpgradePanel* BuildUpgradePanel(RectTransform* parent, std::array<Button*, 3>& buttons)
{
    RectTransform* rt = Node(parent, "UpgradePanel", {0.5f, 0.5f}, {1000, 230}, {0, 0});
    auto* panel = rt->gameObject().AddComponent<UpgradePanel>();
    panel->_upgradedIndicatorSprite = UiSystem::Get().GetSprite("white");
    panel->upgradedIndicatorColor = kBought;
    panel->unaffordableBackColor = pal::Hex(0x6B7480);
    panel->unaffordableCostColor = pal::Hex(0xFFB3A8);
    struct Track {
        UpgradeType type;
        const char* title;
        std::string_view term;
        const char* icon;
        Vector4 color;
    };
    // The rows must follow the numeric order of UpgradeType, starting at 0. `buttons` is filled by
    // row index, but the purchase effect looks it up by the enum's value, so two swapped rows
    // would make the wrong button jump. `title` only names the object; the visible caption comes
    // from `term`.
    const Track tracks[] = {
        {UpgradeType::Health, "HEALTH", terms::kUpgradeHealth, "heart", pal::Hex(0xE0524F)},
        {UpgradeType::Damage, "DAMAGE", terms::kUpgradeDamage, "sword", pal::Hex(0x3D8BFF)},
        {UpgradeType::Income, "INCOME", terms::kUpgradeIncome, "coin_stack", pal::Hex(0x2FB36B)}};
    for (int i = 0; i < 3; ++i) {
        const Track& track = tracks[i];
        // The centres are -330, 0 and 330. At a width of 310 this leaves gaps of 20 and keeps the
        // outer edges at 485 either side, inside the panel's 1000.
        RectTransform* b = Node(rt, track.title, {0.5f, 0.5f}, {310, 230}, {-330.0f + 330.0f * i, 0});
        UpgradePanelUI ui;
        ui.type = track.type;
        ui.back = PanelImage(b, track.color);
        ui.backColor = track.color;
        Picture(Node(b, "Icon", {0.5f, 0.5f}, {64, 64}, {-104, 76}), track.icon, Vector4(1.0f));
        Label(b, Localization::Translate(track.term), 36, {196, 50}, {34, 76});
        // What the next level gives, filled in by the panel.
        ui.effectText = NameLabel(b, 32, 28, {270, 44}, {0, 32});
        // Five indicators: one per level the track can be bought up.
        for (int k = 0; k < 5; ++k) {
            // The centres run -104, -52, 0, 52, 104; at 44 wide, the dots stand 8 apart. A
            // different count needs a new start and step to stay centred.
            RectTransform* dot = Node(b, "Indicator", {0.5f, 0.5f}, {44, 14}, {-104.0f + 52.0f * k, -6});
            ui.indicators.push_back(Picture(dot, "white", kSlotEmpty));
        }
        RectTransform* price = Node(b, "Price", {0.5f, 0.5f}, {270, 66}, {0, -62});
        PanelImage(price, pal::Hex(0x1E2A3A, 0.6f));
        Picture(Node(price, "Coin", {0.5f, 0.5f}, {46, 46}, {-80, 0}), "coin", Vector4(1.0f));
        ui.costText = Label(price, "0", 44, {160, 60}, {25, 0});
        // The panel gets a copy of `ui`, so every field has to be set before this line; later
        // changes to the local would not reach it.
        panel->_upgradeButtons.push_back(ui);
        auto* button = b->gameObject().AddComponent<Button>();
        // Copied into the handler by value, because `track` refers to a local table that is gone
        // once this function returns.
        const int typeId = static_cast<int>(track.type);
        button->onClick.Add([panel, typeId] { panel->ButtonUpgrade(typeId); });
        buttons[static_cast<size_t>(i)] = button;
    }
    // The purchase effect: the bought button jumps.
    panel->_fx = [buttons](UpgradeType type) {
        // The lambda keeps its own copy of the array, taken when it was created, so the loop above
        // must have filled it by then. The type's value has to lie in 0 to 2.
        Button* b = buttons[static_cast<size_t>(type)];
        if (!b)
            return;
        // A quick second purchase can arrive while the 0.3 s punch still runs; ending that one
        // first keeps two tweens from working on the same scale.
        Tweens::KillTweensOf(&b->transform(), true);
        Tweens::PunchScale(b->transform(), Vector3(0.12f), 0.3f, 6, 0.8f);
    };
    return panel;
}

BoxView* BuildChestWidget(RectTransform* parent, Transform* canvas, Button*& simpleButton, Button*& adButton)
{
    // As wide as its column, the two buttons stacked in it; slides out to the right when there is no chest.
    RectTransform* rt = Node(parent, "Chests", {1.0f, 0.5f}, {240, 484}, {-120, 0});
    rt->gameObject().AddComponent<CanvasGroup>();
    auto* view = rt->gameObject().AddComponent<BoxView>();
    view->simpleBoxSprite = UiSystem::Get().GetSprite("chest");
    view->adBoxSprite = UiSystem::Get().GetSprite("chest_ad");
    view->boxTemplate = &FlyingBoxTemplate();
    view->canvas = canvas;
    // These x values count from the parent's right edge to the widget's centre. At -120 the
    // 240-wide widget ends flush with that edge; at 240 its left side lies 120 beyond it, fully
    // outside.
    view->shownX = -120.0f;
    view->hiddenX = 240.0f;
    // Builds one chest button with its count badge and returns the node, while `out` receives the
    // Button. Capturing by reference works because the lambda is used only inside this function.
    auto makeButton = [&](const char* name, float y, const char* sprite, const char* caption, BoxType type,
                          Button*& out) {
        RectTransform* b = Node(rt, name, {0.5f, 0.5f}, {220, 230}, {0, y});
        PanelImage(b, pal::Hex(0x1E2A3A, 0.75f));
        Picture(Node(b, "Box", {0.5f, 0.5f}, {170, 170}, {0, 20}), sprite, Vector4(1.0f));
        Label(b, caption, 34, {210, 50}, {0, -88});
        RectTransform* badge = Node(b, "Badge", {1.0f, 1.0f}, {70, 70}, {-26, -26});
        Picture(badge, "circle", pal::Hex(0xE0524F));
        Label(badge, "0", 40, {70, 70});
        auto* counter = badge->gameObject().AddComponent<BoxCounter>();
        counter->counterType = type;
        // At scale zero the badge is invisible although its object stays active; it shows once
        // something scales it up. The button itself starts the same way.
        badge->transform().SetLocalScale(Vector3(0.0f));
        out = b->gameObject().AddComponent<Button>();
        const int typeId = static_cast<int>(type);
        out->onClick.Add([typeId] {
            // The manager is looked up at the tap, not while building, so the widget can be built
            // before it exists. Without one, the tap does nothing.
            if (PlayerManager::instance)
                PlayerManager::instance->ButtonOpenBox(typeId);
        });
        b->transform().SetLocalScale(Vector3(0.0f));
        return b;
    };
    // At 230 high and centred at 127 and -127, the buttons span 12 to 242 and -242 to -12: a gap
    // of 24, filling the widget's 484 exactly. The c_str() pointer is needed only during the call,
    // as Label passes the text on before it returns.
    view->simpleButton =
        &makeButton("SimpleBox", 127, "chest", Localization::Translate(terms::kChestOpen).c_str(),
                    BoxType::Simple, simpleButton)
             ->transform();
    view->adButton = &makeButton("AdBox", -127, "chest_ad", Localization::Translate(terms::kChestAd).c_str(),
                                 BoxType::Ad, adButton)
                          ->transform();
    view->simpleBoxViewTarget = view->simpleButton;
    view->adBoxViewTarget = view->adButton;
    // Boxes start from the parent, not from this widget, whose own position changes between shownX
    // and hiddenX.
    view->boxSpawnPoint = &parent->transform();
    return view;
}

LootView* BuildLootView(RectTransform* screen, Button*& tapButton, ChestOpening*& opening)
{
    RectTransform* back = Node(screen, "LootBack", {0.5f, 0.5f}, {0, 0}, {0, 0});
    // With the anchors on opposite corners, the size is counted relative to the parent, so {0, 0}
    // below means exactly as large as the screen.
    back->SetAnchors({0, 0}, {1, 1});
    back->SetSizeDelta({0, 0});
    PanelImage(back, kSheet);
    tapButton = back->gameObject().AddComponent<Button>();
    // The button is the whole sheet; any other scale would make the entire screen shrink or grow
    // at each tap.
    tapButton->pressedScale = 1.0f;
    Label(back, Localization::Translate(terms::kLootTapToContinue), 44, {900, 80}, {0, -790});
    auto* view = back->gameObject().AddComponent<LootView>();
    // The chest moment draws the opening: the chest with its rays and flash, then the cards over it.
    opening = back->gameObject().AddComponent<ChestOpening>();
    // `chestAt` is read from the component, which is why it is added first. Rays, chest, flash and
    // cards all start at this one point, and they must be created in that order to be layered
    // correctly.
    RectTransform* rays = Node(back, "Burst", {0.5f, 0.5f}, {640, 640}, opening->chestAt);
    opening->burst = rays;
    opening->burstImage = Picture(rays, "burst", pal::Hex(0xFFE27A, 0.7f));
    rays->gameObject().SetActive(false);
    RectTransform* chest = Node(back, "Chest", {0.5f, 0.5f}, {320, 320}, opening->chestAt);
    opening->chest = chest;
    opening->chestImage = Picture(chest, "chest", Vector4(1.0f));
    // Over the chest: the burst whites it out for a moment.
    RectTransform* flash = Node(back, "Flash", {0.5f, 0.5f}, {420, 420}, opening->chestAt);
    opening->flash = flash;
    opening->flashImage = Picture(flash, "soft_circle", pal::Hex(0xFFF8DC));
    flash->gameObject().SetActive(false);
    UiSystem& sprites = UiSystem::Get();
    // Simple chest first, ad chest second. The open sprites below use the same order, so one index
    // picks a matching pair.
    opening->closedSprites = {sprites.GetSprite("chest"), sprites.GetSprite("chest_ad")};
    opening->openSprites = {sprites.GetSprite("chest_open"), sprites.GetSprite("chest_ad_open")};
    chest->transform().SetLocalScale(Vector3(0.0f));
    // All the cards are built up front, stacked on the chest at scale zero, so none is visible
    // until the opening scales it up.
    for (int i = 0; i < LootView::kGridCards; ++i) {
        opening->cards.push_back(BuildCard(back, "LootCard", opening->chestAt));
        opening->cards.back().rect->transform().SetLocalScale(Vector3(0.0f));
    }
    for (ChestCardUI& card : opening->cards)
        for (Image* image : {card.card.cardBack, card.card.itemIcon})
            image->raycastTarget = false; // the whole screen is the tap
    view->presenter = opening;
    // The view and this button sit on the same object, so the captured pointer lasts as long as
    // the button does.
    tapButton->onClick.Add([view] { view->ButtonHideView(); });
    return view;
}

InventoryView* BuildInventoryView(RectTransform* screen, Button*& backButton)
{
    // Three columns; eight weapons take three rows of the grid's 1300, clear of the back button.
    static const Vector2 kSlotSize{300, 372};
    RectTransform* back = Node(screen, "InventoryBack", {0.5f, 0.5f}, {0, 0}, {0, 0});
    back->SetAnchors({0, 0}, {1, 1});
    back->SetSizeDelta({0, 0});
    PanelImage(back, kSheet);
    Label(back, Localization::Translate(terms::kInventoryTitle), 80, {900, 120}, {0, 765});
    RectTransform* gridRt = Node(back, "SlotGrid", {0.5f, 0.5f}, {1000, 1300}, {0, 20});
    auto* grid = gridRt->gameObject().AddComponent<GridLayout>();
    // Three columns take 3 * 300 + 2 * 30 = 960 of the grid's 1000, and three rows 3 * 372 + 2 *
    // 24 = 1164 of its 1300. A fourth row would need 1560 and run out of the grid.
    grid->cellSize = kSlotSize;
    grid->spacing = {30, 24};
    grid->columns = 3;
    auto* view = back->gameObject().AddComponent<InventoryView>();
    view->slotGrid = &gridRt->transform();
    // Makes one slot under `parent`, which needs a RectTransform. The view can call this long
    // after the builder has returned: it captures nothing, and kSlotSize is static.
    view->slotTemplate = [](Transform& parent) -> InventoryViewSlot* {
        RectTransform* rt = CreateUiObject("Slot", parent.gameObject().GetComponent<RectTransform>());
        rt->SetSizeDelta(kSlotSize);
        auto* slot = rt->gameObject().AddComponent<InventoryViewSlot>();
        // 12 larger than the slot on each side and created before the back, so only a rim shows.
        // The row spacing of 24 is just enough for the rims of two neighbours to meet without
        // overlapping.
        RectTransform* shine = Node(rt, "Shine", {0.5f, 0.5f}, kSlotSize + Vector2(24, 24), {0, 0});
        slot->selectShine = PanelImage(shine, pal::Hex(0xFFF3B0));
        slot->back = PanelImage(Node(rt, "Back", {0.5f, 0.5f}, kSlotSize, {0, 0}), Vector4(1.0f));
        PanelImage(Node(rt, "Inner", {0.5f, 0.5f}, kSlotSize - Vector2(24, 24), {0, 0}),
                   pal::Hex(0x1E2A3A, 0.55f));
        // Top to bottom: rarity, picture, name, damage and fire rate, card progress, the EQUIPPED mark.
        slot->rarityText = NameLabel(rt, 30, 28, {236, 40}, {0, 146});
        slot->iconImage =
            Picture(Node(rt, "Icon", {0.5f, 0.5f}, {140, 110}, {0, 70}), "machine_gun", Vector4(1.0f));
        slot->titleText = NameLabel(rt, 36, 28, {236, 46}, {0, -12});
        // The starting and smallest size are both 28, so this label cannot shrink; the stats text
        // has to fit 236 units as it is.
        slot->statsText = NameLabel(rt, 28, 28, {236, 38}, {0, -52});
        RectTransform* barRt = Node(rt, "Progress", {0.5f, 0.5f}, {236, 34}, {0, -92});
        Picture(barRt, "white", pal::Hex(0x0E141C));
        slot->progressFill = FilledBar(barRt, "Fill", {236, 34}, kBought);
        slot->progressText = Label(barRt, "", 28, {236, 34});
        RectTransform* mark = Node(rt, "Equipped", {0.5f, 0.5f}, {220, 48}, {0, -138});
        PanelImage(mark, kEquipped);
        Label(mark, Localization::Translate(terms::kInventoryEquipped), 28, {196, 40});
        mark->gameObject().SetActive(false);
        slot->equippedMark = &mark->gameObject();
        auto* button = rt->gameObject().AddComponent<Button>();
        button->onClick.Add([slot] { slot->ButtonSelect(); });
        return slot;
    };
    RectTransform* backRt = Node(back, "BackButton", {0.5f, 0.0f}, {520, 150}, {0, 170});
    PanelImage(backRt, pal::Hex(0x3D8BFF));
    Label(backRt, Localization::Translate(terms::kInventoryBack), 56, {500, 120});
    backButton = backRt->gameObject().AddComponent<Button>();
    // The inventory button calls the same method, so a change to it affects both opening and
    // closing the view.
    backButton->onClick.Add([view] { view->ButtonSetActive(); });
    return view;
}

Button* BuildInventoryButton(RectTransform* parent, InventoryView* view, NewWeaponBadge*& badge)
{
    RectTransform* rt = Node(parent, "InventoryButton", {0.5f, 0.5f}, {200, 200}, {0, 0});
    PanelImage(rt, pal::Hex(0x7E57C2));
    Picture(Node(rt, "Icon", {0.5f, 0.5f}, {120, 120}, {0, 18}), "machine_gun", Vector4(1.0f));
    Label(rt, Localization::Translate(terms::kGuns), 34, {190, 50}, {0, -70});
    auto* button = rt->gameObject().AddComponent<Button>();
    // `view` may be null, in which case the button is drawn but does nothing. Otherwise the view
    // has to outlive the button.
    button->onClick.Add([view] {
        if (view)
            view->ButtonSetActive();
    });
    // NEW on the button's upper corner after a chest unlocked a weapon, until the inventory is opened.
    RectTransform* mark = Node(rt, "NewBadge", {1.0f, 1.0f}, {116, 58}, {-30, -8});
    PanelImage(mark, pal::Hex(0xE0524F));
    Label(mark, Localization::Translate(terms::kGunsNew), 32, {96, 48});
    mark->transform().SetLocalScale(Vector3(0.0f));
    // The component sits on the button and not on the mark, so it does not depend on the mark's
    // own scale or active state.
    badge = rt->gameObject().AddComponent<NewWeaponBadge>();
    badge->badge = &mark->transform();
    return button;
}

} // namespace game
