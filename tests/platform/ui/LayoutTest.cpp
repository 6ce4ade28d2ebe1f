#include "UiFixture.h"

#include "platform/ui/GridLayout.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Compares field by field with a small tolerance, since scaling and centring leave float error.
void ExpectRect(const Rect& r, const Rect& expected, float tolerance = 0.01f)
{
    EXPECT_NEAR(r.x, expected.x, tolerance);
    EXPECT_NEAR(r.y, expected.y, tolerance);
    EXPECT_NEAR(r.width, expected.width, tolerance);
    EXPECT_NEAR(r.height, expected.height, tolerance);
}

class Layout : public uitest::UiFixture {};

TEST_F(Layout, CanvasKeepsTheWholeReferenceWidthAndAnchorsFollowTheScreen)
{
    // A badge pinned 24 units in from the top-right corner, and a bar stretched over the bottom edge.
    RectTransform* badge = CreateUiObject("Badge", root);
    // Both anchors are the same point, so the size delta is the size itself. With the pivot at the
    // same corner, the position is the inset from it.
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetPivot({1, 1});
    badge->SetSizeDelta({200, 100});
    badge->SetAnchoredPosition({-24, -24});
    RectTransform* bar = CreateUiObject("Bar", root);
    // The anchors span the full width, so a width delta of 0 means as wide as the canvas.
    // Vertically they coincide, and 120 is the real height.
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    bar->SetSizeDelta({0, 120});
    bar->SetAnchoredPosition({0, 0});

    struct Case {
        const char* name;
        int width, height;
        float scale;
        Vector2 canvasSize;
    };
    // The smaller of the two ratios wins, so the whole reference area fits. For 1920 x 1080 they
    // are 1.78 and 0.5625; at 0.5625 the canvas is 1920 high and about 3413 wide.
    const Case cases[] = {
        {"default window, half the reference", 540, 960, 0.5f, {1080, 1920}},
        {"the reference itself", 1080, 1920, 1.0f, {1080, 1920}},
        {"a taller phone grows the canvas taller", 1080, 2400, 1.0f, {1080, 2400}},
        {"a wide window is scaled by its height", 1920, 1080, 0.5625f, {1920 / 0.5625f, 1920}},
    };
    // The same badge and bar go through all sizes without being touched, so whatever moves them
    // comes from the canvas.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.width, c.height);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        EXPECT_NEAR(canvas->size().x, c.canvasSize.x, 0.01f);
        EXPECT_NEAR(canvas->size().y, c.canvasSize.y, 0.01f);
        ExpectRect(root->ScreenRect(), {0, 0, float(c.width), float(c.height)});
        // In pixels the badge keeps its distance from the corner in canvas units times the scale.
        ExpectRect(badge->ScreenRect(),
                   {c.width - 224 * c.scale, c.height - 124 * c.scale, 200 * c.scale, 100 * c.scale});
        // The rect starts at its lower-left corner: 24 inset plus the size of 200 by 100 gives 224
        // and 124.
        ExpectRect(badge->CanvasRect(), {c.canvasSize.x - 224, c.canvasSize.y - 124, 200, 100});
        ExpectRect(bar->ScreenRect(), {0, 0, float(c.width), 120 * c.scale});
        EXPECT_EQ(badge->anchoredPosition(), Vector2(-24, -24));
    }
}

TEST_F(Layout, SafeAreaKeepsTheCanvasOutOfTheNotchAndHomeBar)
{
    // A phone of 1170 x 2532 px with a 141 px notch margin and a 102 px home bar margin.
    RectTransform* badge = CreateUiObject("Badge", root);
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetPivot({1, 1});
    badge->SetSizeDelta({200, 100});
    engine.input.safeArea = {141.0f, 0.0f, 102.0f, 0.0f};
    SetScreen(1170, 2532);
    const float scale = std::min(1170.0f / 1080.0f, (2532.0f - 243.0f) / 1920.0f);
    EXPECT_NEAR(canvas->scaleFactor(), scale, 1e-5f);
    ExpectRect(root->ScreenRect(), {0, 102, 1170, 2532 - 243});
    ExpectRect(badge->ScreenRect(), {1170 - 200 * scale, 2532 - 141 - 100 * scale, 200 * scale, 100 * scale});

    // Margins changed alone (the phone turned, the page's insets updated) are applied at the next frame.
    engine.input.safeArea = {0.0f, 60.0f, 0.0f, 40.0f};
    SetScreen(1170, 2532);
    ExpectRect(root->ScreenRect(), {40, 0, 1170 - 100, 2532});

    // Margins that would leave nothing of the screen are not honoured.
    engine.input.safeArea = {2000.0f, 0.0f, 2000.0f, 0.0f};
    SetScreen(1170, 2532);
    ExpectRect(root->ScreenRect(), {0, 0, 1170, 2532});
}

TEST(CanvasScale, MatchModes)
{
    const Vector2 ref{1080, 1920};
    // The width ratio is 2160 / 1080 = 2 and the height ratio 1920 / 1920 = 1. Expand takes the
    // smaller and Shrink the larger; the last argument slides the match mode from width at 0 to
    // height at 1.
    EXPECT_FLOAT_EQ(Canvas::ComputeScale({2160, 1920}, ref, ScreenMatchMode::Expand, 0), 1.0f);
    EXPECT_FLOAT_EQ(Canvas::ComputeScale({2160, 1920}, ref, ScreenMatchMode::Shrink, 0), 2.0f);
    EXPECT_FLOAT_EQ(Canvas::ComputeScale({2160, 1920}, ref, ScreenMatchMode::MatchWidthOrHeight, 0), 2.0f);
    EXPECT_FLOAT_EQ(Canvas::ComputeScale({2160, 1920}, ref, ScreenMatchMode::MatchWidthOrHeight, 1), 1.0f);
    // Half way in log space between 2x and 1x.
    EXPECT_NEAR(Canvas::ComputeScale({2160, 1920}, ref, ScreenMatchMode::MatchWidthOrHeight, 0.5f),
                std::sqrt(2.0f), 1e-5f);
}

TEST_F(Layout, AnchorsPivotAndSizeGiveTheRect)
{
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect expected; // canvas units from the lower-left corner of the 1080 x 1920 canvas
    };
    // Where the anchors meet, the rect is anchor point plus position minus pivot times size: 540 -
    // 0.5 * 200 = 440 for the centred one. Where they are apart, the delta is added to the span:
    // 1080 - 48 = 1032 and 960 - 48 = 912.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        {"lower-left corner, pivot at its corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {10, 20, 100, 50}},
        {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {300, 120}, {756, 1776, 300, 120}},
        {"pivot on the left edge",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0.5f},
         {100, 0},
         {200, 100},
         {640, 910, 200, 100}},
        {"stretched over the lower half, 24 in",
         {0, 0},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-48, -48},
         {24, 24, 1032, 912}},
        {"stretched, pivot low, moved up",
         {0, 0},
         {1, 0.5f},
         {0.5f, 0},
         {0, 100},
         {0, 0},
         {0, 100, 1080, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = CreateUiObject(c.name, root);
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        ExpectRect(rt->CanvasRect(), c.expected);
        // The local rect is measured from the pivot, so a pivot of 0.5 on a width of 200 gives x =
        // -100.
        Rect local = rt->rect();
        EXPECT_NEAR(local.x, -c.pivot.x * c.expected.width, 0.01f);
        EXPECT_NEAR(local.y, -c.pivot.y * c.expected.height, 0.01f);
    }
}

TEST_F(Layout, ChildrenFollowTheirParentAndTransformMovesShowInTheAnchoredPosition)
{
    RectTransform* panel = MakeBox(root, {0, 0}, {400, 400}, "Panel");
    RectTransform* corner = CreateUiObject("Corner", panel);
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetSizeDelta({50, 50});
    corner->SetAnchoredPosition({-10, -10});
    RectTransform* fill = CreateUiObject("Fill", panel);
    fill->Stretch(5, 5, 5, 5);
    // The panel covers 340..740 by 760..1160. From its right edge, 10 of inset and 50 of size lead
    // back to 680.
    ExpectRect(corner->CanvasRect(), {540 + 200 - 60, 960 + 200 - 60, 50, 50});
    ExpectRect(fill->CanvasRect(), {345, 765, 390, 390});

    // The parent grows: the pinned child keeps its place relative to the corner, the stretched one grows.
    panel->SetSizeDelta({600, 400});
    // The panel grows by 100 on either side, so the corner moves right by 100 and the stretched
    // child gains the full 200.
    ExpectRect(corner->CanvasRect(), {540 + 300 - 60, 960 + 200 - 60, 50, 50});
    ExpectRect(fill->CanvasRect(), {245, 765, 590, 390});
    EXPECT_EQ(corner->anchoredPosition(), Vector2(-10, -10));

    // A tween or a pool moves the Transform: the anchored position reads the move.
    Vector3 p = corner->transform().localPosition();
    corner->transform().SetLocalPosition(p + Vector3(-30, 5, 0));
    // The move is added to the old position: -10 - 30 = -40 and -10 + 5 = -5.
    EXPECT_EQ(corner->anchoredPosition(), Vector2(-40, -5));

    // Re-parented keeping its world place: the same rect, measured from the new parent's anchor point.
    Rect before = corner->CanvasRect();
    corner->transform().SetParent(&root->transform(), true);
    ExpectRect(corner->CanvasRect(), before);
    // The pivot is at (800, 1155) and the root's top-right anchor at (1080, 1920), so the position
    // becomes (-280, -765).
    EXPECT_NEAR(corner->anchoredPosition().x, (540 + 300 - 40) - 1080, 0.01f);
    EXPECT_NEAR(corner->anchoredPosition().y, (960 + 200 - 5) - 1920, 0.01f);

    // The window changes size: everything anchored follows the canvas.
    SetScreen(540, 960);
    // Half the window at half the scale leaves the canvas at 1080 x 1920, so only the pixel rect
    // shrinks.
    ExpectRect(corner->CanvasRect(), before);
    ExpectRect(corner->ScreenRect(), {before.x / 2, before.y / 2, 25, 25});
}

TEST_F(Layout, GridPlacesActiveChildrenInRowsAndSkipsHiddenOnes)
{
    RectTransform* grid = MakeBox(root, {0, 0}, {700, 900}, "Slots"); // canvas x 190..890, top at 1410
    auto* layout = grid->gameObject().AddComponent<GridLayout>();
    layout->cellSize = {200, 150};
    layout->spacing = {20, 30};
    // The third value insets the top, as the expected rows show; the first two take 20 off the
    // width.
    layout->padding = {10, 10, 40, 0};
    std::vector<RectTransform*> slots;
    // The slots start at 10 x 10 in the middle of the grid; the layout has to replace both size
    // and position.
    for (int i = 0; i < 5; ++i)
        slots.push_back(MakeBox(grid, {0, 0}, {10, 10}, "Slot"));
    slots[1]->gameObject().SetActive(false);
    Step();
    // (700 - 20 + 20) / 220 = 3 columns; 4 active slots: a row of 3 and one more, the block centred.
    const float left = 190 + 10 + (680 - 640) / 2.0f;
    // The content width is 680 and three columns take 3 * 200 + 2 * 20 = 640, so the block starts
    // 20 further in, at x 220.
    const float top = 1410 - 40;
    ExpectRect(slots[0]->CanvasRect(), {left, top - 150, 200, 150});
    ExpectRect(slots[2]->CanvasRect(), {left + 220, top - 150, 200, 150});
    ExpectRect(slots[3]->CanvasRect(), {left + 440, top - 150, 200, 150});
    // A second row lies 150 + 30 lower. A row that is not full starts at the block's left edge and
    // is not centred by itself.
    ExpectRect(slots[4]->CanvasRect(), {left, top - 330, 200, 150});

    // A set column count replaces the one worked out from the width. Five slots then fill rows of
    // 2, 2 and 1, in a block 420 wide.
    layout->columns = 2;
    slots[1]->gameObject().SetActive(true);
    Step();
    ExpectRect(slots[1]->CanvasRect(), {190 + 10 + (680 - 420) / 2.0f + 220, top - 150, 200, 150});
    // Third row: 150 + 2 * 180 = 510 below the top.
    ExpectRect(slots[4]->CanvasRect(), {190 + 10 + (680 - 420) / 2.0f, top - 510, 200, 150});
}

} // namespace
