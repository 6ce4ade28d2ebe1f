#include "content/QuestPanel.h"

#include "content/Palette.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/QuestList.h"

#include <string>

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

/// [Units: slot units] a slot's height: the name and a counting goal ("Flush 60 toilets 23/60") may each
/// take two lines in a narrow column; three slots still fit the list's place on the menu.
constexpr float kSlotHeight = 64.0f;
/// [Units: slot units] the width used when the parent has no size yet.
constexpr float kDefaultSlotWidth = 300.0f;

Image* AddImage(RectTransform* rt, const char* sprite, const Vector4& color,
                ImageType type = ImageType::Simple)
{
    auto* img = rt->gameObject().AddComponent<Image>();
    img->sprite = sprite ? UiSystem::Get().GetSprite(sprite) : nullptr;
    img->type = type;
    img->color = color;
    return img;
}

RectTransform* Child(RectTransform* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 pos)
{
    return CreateUiObject(name, parent, anchor, size, pos);
}

QuestListSlot* BuildSlot(RectTransform* column, int index, Vector2 slotSize)
{
    RectTransform* rt = CreateUiObject("QuestSlot " + std::to_string(index), column);
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta(slotSize);
    rt->SetAnchoredPosition({0, 0});
    auto* group = rt->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.0f; // faded in when the slot first shows a quest
    group->blocksRaycasts = false;
    AddImage(rt, "panel", pal::Hex(0x1E2A3A, 0.85f), ImageType::Sliced);
    rt->gameObject().AddComponent<RectMask>(); // clips the shine

    // The shine: a pale slanted band waiting left of the slot, swept across it on completion.
    RectTransform* shine = Child(rt, "CompleteShine", {0, 0.5f}, {16, 70}, {-20, 0});
    shine->transform().SetLocalEulerAngles({0, 0, -20});
    AddImage(shine, "white", Vector4(1.0f, 1.0f, 1.0f, 0.35f));

    // The slot's text comes first among its children: the slot finds it as its first text.
    RectTransform* textRt = CreateUiObject("Text", rt);
    textRt->Stretch(34.0f, 3.0f, 4.0f, 3.0f);
    auto* text = textRt->gameObject().AddComponent<Text>();
    text->fontSize = 11;
    text->alignment = TextAnchor::MiddleLeft;
    text->outlineWidth = 1.0f;
    text->lineSpacing = 0.95f;

    RectTransform* mark = Child(rt, "QuestMark", {0, 0.5f}, {22, 22}, {18, 0});
    AddImage(mark, "circle", pal::Hex(0xFFB020));
    RectTransform* bang = Child(mark, "Text", {0.5f, 0.5f}, {22, 22}, {0, 0});
    auto* bangText = bang->gameObject().AddComponent<Text>();
    bangText->fontSize = 16;
    bangText->outlineWidth = 0.0f;
    bangText->SetText("!");

    RectTransform* done = Child(rt, "CompleteMark", {0, 0.5f}, {26, 26}, {18, 0});
    AddImage(done, "star", pal::Hex(0xFFC35A));
    done->gameObject().SetActive(false);

    auto* slot = rt->gameObject().AddComponent<QuestListSlot>();
    slot->questMark = &mark->transform();
    slot->completeMark = &done->transform();
    slot->completeShine = &shine->transform();
    rt->gameObject().SetActive(false); // shown with its first quest
    return slot;
}

} // namespace

QuestList* BuildQuestList(RectTransform* parent)
{
    RectTransform* root = CreateUiObject("QuestList", parent);
    root->SetAnchors({0, 1}, {0, 1});
    root->SetPivot({0, 1});
    // As wide as the place the screen gives it, in slot units.
    const float parentWidth = parent ? parent->size().x : 0.0f;
    const Vector2 slotSize{parentWidth > 1.0f ? parentWidth / kQuestListScale : kDefaultSlotWidth,
                           kSlotHeight};
    root->SetSizeDelta({slotSize.x, (slotSize.y + QuestList::kSlotSpacing) * kQuestSlots});
    root->SetAnchoredPosition({0, 0});
    root->transform().SetLocalScale(Vector3(kQuestListScale, kQuestListScale, 1.0f));
    std::vector<QuestListSlot*> slots;
    for (int i = 0; i < kQuestSlots; ++i)
        slots.push_back(BuildSlot(root, i, slotSize));
    auto* list = root->gameObject().AddComponent<QuestList>();
    list->questListParent = &root->transform();
    list->slots = std::move(slots);
    return list;
}

} // namespace game
