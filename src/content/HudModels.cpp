/*
 * Assembles health bars, floating texts, edge arrows and the target ring in code. The pooled
 * pieces are built on the root they are given, while the others create their own object, under a
 * parent or, for the target ring, directly in the scene. The enemy, player and boss bars share
 * BuildBar, which layers two Fill images over a dark pill and wires them into an HpBar. The boss
 * bar and the edge arrows are wired while inactive, so their components wake up with their
 * references in place.
 */
#include "content/HudModels.h"

#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "player/TargetMark.h"
#include "ui/BossBar.h"
#include "ui/CanvasMessage.h"
#include "ui/DamageText.h"
#include "ui/EdgeArrows.h"
#include "ui/HealthBar.h"

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

constexpr Vector4 kEnemyFill = pal::Hex(0xFF4D4D);
constexpr Vector4 kPlayerFill = pal::Hex(0x46D160);
constexpr Vector4 kTrail = pal::Hex(0xFFF1A8);
constexpr Vector4 kBarBack = pal::Hex(0x10161F, 0.8f);

// Makes one strip that shortens from its right end as the fill amount drops. The inset is taken
// from all four sides: a 150 x 22 bar with inset 4 leaves a 142 x 14 strip.
Image* Fill(RectTransform* parent, const char* name, const Vector4& color, float inset)
{
    RectTransform* rt = CreateUiObject(name, parent);
    rt->Stretch(inset, inset, inset, inset);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->sprite = UiSystem::Get().GetSprite("white");
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->fillOrigin = FillOrigin::Left;
    img->color = color;
    img->raycastTarget = false;
    return img;
}

/// A dark pill behind the fills, then the trail, then the fill on top.
HpBar* BuildBar(RectTransform* rt, const Vector4& fill, float inset)
{
    auto* back = rt->gameObject().AddComponent<Image>();
    back->sprite = UiSystem::Get().GetSprite("bar");
    back->type = ImageType::Sliced;
    back->pixelsPerUnitMultiplier = 3.0f; // a flatter pill: the corners shrink to the bar's height
    back->color = kBarBack;
    back->raycastTarget = false;
    auto* bar = rt->gameObject().AddComponent<HpBar>();
    // Creation order is draw order among siblings, so the trail must be made before the fill that
    // covers it.
    bar->damageIndicator = Fill(rt, "Trail", kTrail, inset);
    bar->hpBarValue = Fill(rt, "Fill", fill, inset);
    return bar;
}

/// Mirrors the mark's fade group on its ring: the ring is drawn only while the group is visible.
class TargetMarkLook final : public Component {
public:
    CanvasGroup* group = nullptr;
    MeshRenderer* ring = nullptr;

protected:
    // Works in LateUpdate so that it sees the alpha left by the frame's updates. The ring is
    // switched, not faded: alpha 0.01 hides it and 0.02 shows it.
    void LateUpdate() override
    {
        if (!group || !ring)
            return;
        const bool show = group->alpha > 0.01f;
        if (ring->enabled() != show)
            ring->SetEnabled(show);
    }
};

} // namespace

void BuildEnemyHpBar(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({150.0f, 22.0f});
    // With a height of 22, the bar spans 22 to 44 units above its anchor.
    rt->SetPivot({0.5f, -1.0f}); // the bar floats one bar height above its anchor, clear of the head
    BuildBar(rt, kEnemyFill, 4.0f);
}

void BuildDamageText(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({240.0f, 90.0f});
    // One flag on the group covers the child text too, so the number does not block touches.
    root.AddComponent<CanvasGroup>()->blocksRaycasts = false;
    RectTransform* value = CreateUiObject("Value", rt);
    value->Stretch();
    auto* text = value->gameObject().AddComponent<Text>();
    text->fontSize = 60;
    text->wrap = false;
    text->outlineWidth = 5.0f;
    text->color = pal::Hex(0xFFD23F); // pops in warm yellow and turns white
    text->SetText("0");
    // Added last, so the group and the Value text exist when it starts; no reference is passed to
    // it here.
    root.AddComponent<DamageText>();
}

void BuildCanvasMessage(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({900.0f, 120.0f});
    root.AddComponent<CanvasGroup>()->blocksRaycasts = false;
    auto* back = root.AddComponent<Image>();
    back->sprite = UiSystem::Get().GetSprite("bar");
    back->type = ImageType::Sliced;
    back->color = pal::Hex(0x1E2A3A, 0.85f);
    back->raycastTarget = false;
    RectTransform* line = CreateUiObject("Text", rt);
    // Leaves 820 x 100 of the 900 x 120 pill for the line, which shrinks rather than wraps when it
    // is too long.
    line->Stretch(40.0f, 10.0f, 40.0f, 10.0f);
    auto* text = line->gameObject().AddComponent<Text>();
    text->fontSize = 44;
    text->wrap = false;
    text->bestFit = true;
    text->SetText("");
    root.AddComponent<CanvasMessage>();
}

HpBar* BuildPlayerHpBar(RectTransform* parent)
{
    RectTransform* rt = CreateUiObject("PlayerHpBar", parent);
    rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rt->SetSizeDelta({640.0f, 56.0f});
    rt->SetAnchoredPosition({0.0f, -120.0f});
    HpBar* bar = BuildBar(rt, kPlayerFill, 7.0f);
    RectTransform* label = CreateUiObject("HpText", rt);
    label->Stretch();
    auto* text = label->gameObject().AddComponent<Text>();
    text->fontSize = 40;
    text->wrap = false;
    text->SetText("100");
    // Only the player's bar gets a number; BuildBar leaves hpText unset for the others.
    bar->hpText = text;
    return bar;
}

TargetMark* BuildTargetMark()
{
    GameObject* mark = GameObject::Create("TargetMark");
    const ModelInstance model = InstantiateModel(*mark, "TargetMark");
    // The fade group the mark drives; it sits outside every canvas, so it draws nothing by itself.
    GameObject& fade = model.Node("Fade");
    fade.AddComponent<RectTransform>();
    auto* group = fade.AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    auto* look = mark->AddComponent<TargetMarkLook>();
    look->group = group;
    look->ring = model.Node("Ring").GetComponent<MeshRenderer>(); // none where nothing is drawn
    // Matches the starting alpha of 0, so the ring does not show before the first LateUpdate.
    if (look->ring)
        look->ring->SetEnabled(false);
    return mark->AddComponent<TargetMark>();
}

BossBar* BuildBossBar(RectTransform* parent, float top)
{
    constexpr float kWidth = 984.0f;
    RectTransform* rt = CreateUiObject("BossBar", parent);
    rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rt->SetPivot({0.5f, 1.0f});
    rt->SetSizeDelta({kWidth, 132.0f});
    // The pivot is on the top edge, so `top` is the exact gap above: with 200, the whole piece
    // covers 200 to 332 units below the parent's top.
    rt->SetAnchoredPosition({0.0f, -top});
    auto* group = rt->gameObject().AddComponent<CanvasGroup>();
    RectTransform* name = CreateUiObject("Name", rt);
    name->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    name->SetPivot({0.5f, 1.0f});
    name->SetSizeDelta({0.0f, 60.0f});
    name->SetAnchoredPosition({0.0f, 0.0f});
    auto* text = name->gameObject().AddComponent<Text>();
    text->fontSize = 44;
    text->wrap = false;
    text->bestFit = true;
    text->outlineWidth = 5.0f;
    text->color = pal::Hex(0xE2B13C); // the boss's gold trim
    RectTransform* barRt = CreateUiObject("Bar", rt);
    barRt->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    barRt->SetPivot({0.5f, 0.0f});
    // A width of zero means the full width of the parent, because the anchors span it. Name and
    // bar take 60 of the 132 units each, leaving a gap of 12.
    barRt->SetSizeDelta({0.0f, 60.0f});
    barRt->SetAnchoredPosition({0.0f, 0.0f});
    HpBar* bar = BuildBar(barRt, kEnemyFill, 8.0f);
    // Awake checks the wiring: it runs once the object comes back on.
    rt->gameObject().SetActive(false);
    auto* boss = rt->gameObject().AddComponent<BossBar>();
    boss->bar = bar;
    boss->nameText = text;
    boss->group = group;
    rt->gameObject().SetActive(true);
    return boss;
}

EdgeArrows* BuildEdgeArrows(RectTransform* parent, int count)
{
    RectTransform* rt = CreateUiObject("EdgeArrows", parent);
    rt->Stretch();
    GameObject& go = rt->gameObject();
    // Kept off until the list is filled, so EdgeArrows does not wake with a partial one. A count
    // of zero leaves the list empty.
    go.SetActive(false);
    auto* arrows = go.AddComponent<EdgeArrows>();
    for (int i = 0; i < count; ++i) {
        RectTransform* a = CreateUiObject("Arrow", rt);
        a->SetSizeDelta({76.0f, 76.0f});
        auto* img = a->gameObject().AddComponent<Image>();
        img->sprite = UiSystem::Get().GetSprite("arrow");
        img->color = kEnemyFill;
        img->raycastTarget = false;
        arrows->arrows.push_back(a);
    }
    go.SetActive(true);
    return arrows;
}

} // namespace game
