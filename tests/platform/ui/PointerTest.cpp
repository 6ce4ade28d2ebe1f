/*
 * Drives buttons, canvas groups and drag handlers with synthetic pointer events and checks which
 * element reacts. The fixture's Down, Move and Up each push one event and run one frame, so a Tap
 * takes two frames and its effects can be read right after it. Positions are pixels with y
 * upwards; in the fixture's 1080 x 1920 window they equal canvas units, so a box at {0, 0} under
 * the root is centred on kCentre. A click counter adds up over a test, so an expected number
 * depends on the taps before it.
 */
#include "UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

const Vector2 kCentre{540, 960};

class Pointer : public uitest::UiFixture {};

TEST_F(Pointer, ClickNeedsTheDownAndTheUpOnTheSameButton)
{
    int clicks = 0, otherClicks = 0;
    // Covers x 390..690 and y 900..1020; the other button covers y 1300..1420, so `outside` hits
    // neither of them.
    Button* button = MakeButton(root, {0, 0}, {300, 120}, &clicks);
    MakeButton(root, {0, 400}, {300, 120}, &otherClicks, "Other");
    const Vector2 outside{100, 100}, other{540, 1360};

    Down(kCentre);
    EXPECT_TRUE(button->IsPressed());
    Up(kCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsPressed());

    Down(kCentre);
    Move(outside);
    Up(outside);
    EXPECT_EQ(clicks, 1) << "released off the button";

    Down(outside);
    Move(kCentre);
    Up(kCentre);
    EXPECT_EQ(clicks, 1) << "pressed off the button";

    Down(kCentre);
    Move(other);
    Up(other);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0) << "released on another button";

    // Both events are queued before one Step, so the down and the cancel reach the UI in the same
    // frame; the helpers would spread them over two.
    engine.input.PushPointer({0, PointerPhase::Down, kCentre});
    engine.input.PushPointer({0, PointerPhase::Cancel, kCentre});
    Step();
    EXPECT_EQ(clicks, 1) << "a cancelled touch never clicks";
}

TEST_F(Pointer, CanvasGroupsAndRaycastTargetsDecideWhatTheOverlayLetsThrough)
{
    struct Case {
        const char* name;
        bool blocksRaycasts;
        bool overlayIsTarget;
        int expectedClicks;
    };
    const Case cases[] = {
        {"a blocking panel on top takes the tap", true, true, 0},
        {"a panel that does not block lets it through", false, true, 1},
        {"an overlay image that is no raycast target lets it through", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        Button* button = MakeButton(root, {0, 0}, {300, 120}, &clicks);
        RectTransform* panel = CreateUiObject("Panel", root); // a later sibling: drawn on top
        panel->Stretch();
        auto* group = panel->gameObject().AddComponent<CanvasGroup>();
        group->blocksRaycasts = c.blocksRaycasts;
        auto* dim = panel->gameObject().AddComponent<Image>();
        dim->raycastTarget = c.overlayIsTarget;
        dim->color = {0, 0, 0, 0.5f};
        Tap(kCentre);
        EXPECT_EQ(clicks, c.expectedClicks);
        // The button holds a pointer to this pass's `clicks`, so it must not live on into the next
        // pass, and a leftover blocking panel would take the next case's tap.
        GameObject::Destroy(&panel->gameObject());
        GameObject::Destroy(&button->gameObject());
        Step();
    }
}

TEST_F(Pointer, LaterSiblingsAndChildrenAreOnTop)
{
    int a = 0, b = 0, child = 0;
    // A covers x 390..690 and B x 440..740, so kCentre at x 540 lies in both and only the sibling
    // order decides.
    Button* first = MakeButton(root, {0, 0}, {300, 300}, &a, "A");
    MakeButton(root, {50, 0}, {300, 300}, &b, "B");
    Tap(kCentre);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 0);

    first->transform().SetAsLastSibling();
    Tap(kCentre);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    // A child draws over its parent; a tap on the child's text still clicks the button it belongs to.
    MakeButton(first->GetComponent<RectTransform>(), {-100, 0}, {80, 80}, &child, "Child");
    // The label has no Button of its own, so the tap at x 640 counts for A, while the one at x 440
    // stops at Child and leaves A's count at 1.
    RectTransform* label = MakeBox(first->GetComponent<RectTransform>(), {100, 0}, {80, 80}, "Label");
    label->gameObject().AddComponent<Image>();
    Tap(kCentre + Vector2(-100, 0));
    EXPECT_EQ(child, 1);
    EXPECT_EQ(a, 1);
    Tap(kCentre + Vector2(100, 0));
    EXPECT_EQ(a, 2);
}

TEST_F(Pointer, DisabledButtonsDoNotClick)
{
    int clicks = 0;
    Button* button = MakeButton(root, {0, 0}, {300, 120}, &clicks);
    button->interactable = false;
    Tap(kCentre);
    EXPECT_EQ(clicks, 0);
    button->interactable = true;

    // The button's own flag is true again here, so what disables it now is the group on its
    // ancestor.
    auto* group = root->gameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    Tap(kCentre);
    EXPECT_EQ(clicks, 0);
    Step(20); // the tint eases to the disabled colour
    EXPECT_EQ(button->GetComponent<Image>()->tint(), button->disabledColor);

    group->interactable = true;
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, AButtonTintsTheGraphicItsObjectHasNow)
{
    int clicks = 0;
    Button* button = MakeButton(root, {0, 0}, {300, 120}, &clicks);
    button->interactable = false;
    Step(20);
    Image* first = button->GetComponent<Image>();
    EXPECT_EQ(first->tint(), button->disabledColor);

    // The graphic goes and another comes: the button tints the new one from then on.
    GameObject::Destroy(first);
    Step();
    Image* second = button->gameObject().AddComponent<Image>();
    // Read before any frame has run, so the new image still has its white tint. One Step is then
    // enough for the full disabled colour: the tint does not ease in again from white.
    EXPECT_EQ(second->tint(), Vector4(1.0f));
    Step();
    EXPECT_EQ(second->tint(), button->disabledColor);
}

// Turns drag callbacks into text so that their order and x positions can be compared in one go.
// The test owns the log and must set it before the first event, as the handlers use the pointer
// unchecked.
struct DragRecorder final : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    std::vector<std::string>* log = nullptr;
    void OnBeginDrag(PointerEventData&) override { log->push_back("begin"); }
    void OnDrag(PointerEventData& e) override { log->push_back("drag " + std::to_string(int(e.position.x))); }
    void OnEndDrag(PointerEventData&) override { log->push_back("end"); }
};

TEST_F(Pointer, DragsNeedADownOnTheElementFirst)
{
    std::vector<std::string> log;
    RectTransform* list = MakeBox(root, {0, 0}, {600, 600}, "List");
    list->gameObject().AddComponent<Image>();
    list->gameObject().AddComponent<DragRecorder>()->log = &log;
    int clicks = 0;
    MakeButton(list, {0, 0}, {200, 100}, &clicks, "Item");

    Down({100, 100}); // outside the list
    Move(kCentre);
    Move(kCentre + Vector2(50, 0));
    Up(kCentre + Vector2(50, 0));
    EXPECT_TRUE(log.empty());

    Down(kCentre + Vector2(0, 200)); // on the list, off the item
    Move(kCentre + Vector2(4, 200)); // under the drag threshold
    EXPECT_TRUE(log.empty());
    // 4 px logged nothing, but 40 px passes the threshold and gives "begin" and the first drag in
    // one frame, at 540 + 40 = 580.
    Move(kCentre + Vector2(40, 200));
    Move(kCentre + Vector2(60, 200));
    Up(kCentre + Vector2(60, 200));
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "drag 580", "drag 600", "end"}));

    // Pressing the item and dragging the list scrolls: the item's press is cancelled, no click.
    log.clear();
    // The release is back over the item, so only the cancelled press keeps this from being a
    // click. The release logs "end" without another drag entry.
    Down(kCentre);
    Move(kCentre + Vector2(30, 0));
    Up(kCentre);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "drag 570", "end"}));
    EXPECT_EQ(clicks, 0);
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);
}

} // namespace
