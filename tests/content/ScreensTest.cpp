/*
 * Checks the screen layout data and the canvas the game scene builds from two sides. The plain
 * tests load the shipped game data or feed hand-made JSON to the layout loader and compare its
 * error text. The parameterized tests share a fixture whose constructor installs the engine
 * services and loads the game data; each test then calls Build, which sizes the screen from the
 * test parameter, builds the scene and steps it until the menu has settled. Only after that do the
 * scene handles and rects hold anything to measure. Nearly all measuring is done in canvas units,
 * so one set of limits serves every screen size.
 */
#include "content/Screens.h"

#include "content/EconomyUi.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/LayoutData.h"
#include "content/ScreenPreview.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/data/DataReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "ui/BoxView.h"
#include "ui/CanvasController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace platform;

TEST(ScreensData, TheShippedLayoutsCoverEveryPanelOfEveryScreen)
{
    std::string error;
    ASSERT_TRUE(game::LoadGameData(error)) << error;
    const game::LayoutsData& d = game::Data().layouts;
    EXPECT_EQ(d.defaultLayout, game::LayoutType::Menu);
    for (game::LayoutType t : {game::LayoutType::BoxOpen, game::LayoutType::Gameplay, game::LayoutType::Menu,
                               game::LayoutType::Inventory}) {
        const game::LayoutData* l = d.Find(t);
        ASSERT_NE(l, nullptr) << game::LayoutTypeName(t);
        // Only the counts are compared here. Which panels a screen may or must have is the
        // loader's own check, exercised by the next test.
        EXPECT_EQ(l->parts.size(), game::ScreenPanels(t).size());
        for (const game::LayoutPartData& p : l->parts)
            EXPECT_TRUE(p.showAnimation && p.hideAnimation) << p.panel;
    }
}

// Each case is a whole layouts file put together from valid pieces with one thing changed, so the
// expected error can come from that change alone. The first case changes nothing and must load.
TEST(ScreensData, BadLayoutsNameFileFieldAndExpectation)
{
    // A bare member without the outer braces, because the file helper places it inside an object.
    // The names In and Out must stay as they are: the screen helper refers to them in every part
    // it writes.
    const std::string anims = R"("animations": [
        {"name": "In", "class": "LayoutAnimationDefaultShow", "duration": 0.3},
        {"name": "Out", "class": "LayoutAnimationDefaultHide", "duration": 0.2},
        {"name": "Slide", "class": "LayoutAnimationMoveShow", "duration": 0.3, "offset": [0, 10, 0],
         "endThanKill": true}])";
    // Writes one entry of the layouts array. For example, type BoxOpen with the single panel
    // BoxOpen gives {"layoutType": "BoxOpen", "parts": [{"panel": "BoxOpen", "show": "In", "hide":
    // "Out"}]}.
    auto screen = [](const char* type, std::vector<const char*> panels) {
        std::string s = std::string(R"({"layoutType": ")") + type + R"(", "parts": [)";
        for (size_t i = 0; i < panels.size(); ++i)
            s += std::string(i ? "," : "") + R"({"panel": ")" + panels[i] +
                 R"(", "show": "In", "hide": "Out"})";
        return s + "]}";
    };
    const std::string box = screen("BoxOpen", {"BoxOpen"});
    const std::string play = screen("Gameplay", {"GameplayHud", "GameplayStick"});
    const std::string menu = screen("Menu", {"MenuTop", "MenuLeft", "MenuRight", "MenuBottom"});
    const std::string inv = screen("Inventory", {"Inventory"});
    // Joins the pieces into a full document. The animation cases pass no layouts at all and still
    // expect the animation's error, so they also pin that a bad animation is reported ahead of the
    // missing screens.
    auto file = [&](std::string animations, std::string def, std::vector<std::string> layouts) {
        std::string s = "{" + animations + R"(, "defaultLayout": ")" + def + R"(", "layouts": [)";
        for (size_t i = 0; i < layouts.size(); ++i)
            s += (i ? "," : "") + layouts[i];
        return s + "]}";
    };
    struct Case {
        std::string text;
        const char* message; ///< the start of the error
    };
    // Paths in the messages count from zero: in the list box, play, menu, inv, box the repeated
    // screen is /layouts/4, and the Gameplay screen, second in its list, is /layouts/1. Reordering
    // a list changes the expected path.
    const Case cases[] = {
        {file(anims, "Menu", {box, play, menu, inv}), ""},
        {file(anims, "Shop", {box, play, menu, inv}),
         "layouts.json: /defaultLayout: expected BoxOpen, Gameplay, Menu or Inventory, got \"Shop\""},
        {file(anims, "Menu", {box, play, menu}),
         "layouts.json: /layouts: expected a layout for the screen \"Inventory\""},
        {file(anims, "Menu", {box, play, menu, inv, box}),
         "layouts.json: /layouts/4/layoutType: expected each screen once, got \"BoxOpen\" again"},
        {file(anims, "Menu", {box, screen("Gameplay", {"GameplayHud"}), menu, inv}),
         "layouts.json: /layouts/1/parts: expected a part for the panel \"GameplayStick\""},
        {file(anims, "Menu",
              {box, screen("Gameplay", {"GameplayHud", "GameplayStick", "MenuTop"}), menu, inv}),
         "layouts.json: /layouts/1/parts/2/panel: expected one of the panels of the Gameplay screen "
         "(GameplayHud, GameplayStick), got \"MenuTop\""},
        {file(R"("animations": [{"name": "In", "class": "LayoutAnimationZoom", "duration": 0.3}])", "Menu",
              {}),
         "layouts.json: /animations/0/class: expected LayoutAnimationDefaultShow, LayoutAnimationDefaultHide "
         "or "
         "LayoutAnimationMoveShow, got \"LayoutAnimationZoom\""},
        {file(R"("animations": [{"name": "In", "class": "LayoutAnimationDefaultShow", "duration": -1}])",
              "Menu", {}),
         "layouts.json: /animations/0/duration: expected a number in 0..10"},
        {file(
             R"("animations": [{"name": "S", "class": "LayoutAnimationMoveShow", "duration": 1, "offset": [0, 1]}])",
             "Menu", {}),
         "layouts.json: /animations/0/offset: expected an array of at least 3"},
        {file(
             anims, "Menu",
             {box, play, menu,
              R"({"layoutType": "Inventory", "parts": [{"panel": "Inventory", "show": "Zoom", "hide": "Out"}]})"}),
         "layouts.json: /layouts/3/parts/0/show: expected the name of an entry of /animations, got \"Zoom\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new reader and a new output for each case, so an error or a half-filled result cannot
        // carry over into the next one.
        DataReader r = DataReader::FromText(c.text, "layouts.json");
        game::LayoutsData out;
        const bool ok = game::LoadLayoutData(r, out);
        // An empty message marks the case that must load; every other case must make the loader
        // return false.
        EXPECT_EQ(ok, c.message[0] == '\0') << r.Error();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. An empty message matches any error text, which leaves the valid case to the
        // check above.
        EXPECT_EQ(r.Error().rfind(c.message, 0), 0u) << r.Error();
    }
}

// The game scene's canvas on a phone-sized screen.
class ScreensScene : public testsupport::EngineFixture, public ::testing::WithParamInterface<Vector2> {
protected:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. A failure here is recorded and the constructor carries on.
    ScreensScene()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
    }
    // The screen size goes to both the input and the canvases before the scene is built, so the
    // layout is made for the size under test. A test may call this more than once to start again
    // from a newly built scene.
    void Build()
    {
        const int width = static_cast<int>(GetParam().x), height = static_cast<int>(GetParam().y);
        engine.input.screenWidth = width;
        engine.input.screenHeight = height;
        UiSystem::Get().UpdateCanvases(width, height);
        engine.RegisterScene(0, [] { game::BuildGameScene(); });
        engine.BuildScene(0);
        Step(40); // the menu has slid in
    }
    /// [Units: canvas units] the least room between a label's text and the edge of its pill or card.
    static constexpr float kPadX = 8.0f, kPadY = 4.0f;

    /// Where the laid-out text of `t` sits on the canvas: its rect's part that the alignment gives it.
    static Rect TextBox(Text* t, float canvasScale)
    {
        const Rect r = t->GetComponent<RectTransform>()->CanvasRect();
        // The label's world scale includes the canvas's own scale, so dividing that out leaves
        // canvas units per label unit. With a canvas scale of 0.5 and a label at 0.35, k is 0.7.
        const float k = t->transform().lossyScale().x / canvasScale;
        const Vector2 size = t->layoutSize() * k;
        // Relies on the alignment values running row by row, three to a row. Value 5 gives column
        // 5 % 3 = 2 (right) and row 5 / 3 = 1 (middle).
        const int column = static_cast<int>(t->alignment) % 3; // left, centre, right
        const int row = static_cast<int>(t->alignment) / 3;    // upper, middle, lower
        const float x = column == 0   ? r.x
                        : column == 1 ? r.x + 0.5f * (r.width - size.x)
                                      : r.max().x - size.x;
        // Here y grows upwards, so lower text starts at the rect's y and upper text hangs from its
        // top. For a rect at y 100 that is 60 high and text 20 high, the text starts at 100 when
        // lower, 120 when middle and 140 when upper.
        const float y = row == 2 ? r.y : row == 1 ? r.y + 0.5f * (r.height - size.y) : r.max().y - size.y;
        return Rect{x, y, size.x, size.y};
    }

    /// The pill or card a label is drawn on: of the shown rounded panels on its ancestors and on their
    /// children (a card's back and inner sheet beside its labels), the smallest under its text's centre.
    static RectTransform* FrameOf(Text* t, const Rect& box)
    {
        const Sprite* panelSprite = UiSystem::Get().GetSprite("panel");
        const Vector2 centre = box.center();
        RectTransform* best = nullptr;
        float bestArea = 0.0f;
        auto consider = [&](Transform& node) {
            auto* image = node.gameObject().GetComponent<Image>();
            auto* rt = node.gameObject().GetComponent<RectTransform>();
            // Skips whatever cannot be a visible backing: nodes without an image or rect, hidden
            // or disabled ones, other sprites, and fully transparent panels.
            if (!image || !rt || !node.gameObject().activeInHierarchy() || !image->enabled() ||
                image->sprite != panelSprite || image->color.w <= 0.0f)
                return;
            const Rect r = rt->CanvasRect();
            // Only the text's centre has to lie on the panel. Text that spills over an edge still
            // finds its frame, so the padding checks can report it.
            if (centre.x < r.x || centre.x > r.max().x || centre.y < r.y || centre.y > r.max().y)
                return;
            // The smallest panel wins: a 200 x 60 pill on a 400 x 300 card is chosen over the
            // card. With equal areas the first one found stays, which also makes it harmless that
            // an ancestor is met again as a child of its own parent.
            if (!best || r.width * r.height < bestArea) {
                best = rt;
                bestArea = r.width * r.height;
            }
        };
        // Starting at the parent brings in the label's siblings, where a backing often sits, and
        // each step up adds the next level's nodes.
        for (Transform* a = t->transform().parent(); a; a = a->parent()) {
            consider(*a);
            for (int i = 0; i < a->childCount(); ++i)
                consider(*a->GetChild(i));
        }
        // Null when no rounded panel lies under the text; the caller then leaves out the padding
        // checks.
        return best;
    }

    /// Every label on the canvas fits its rect, keeps clear of the edges of the pill or card it is drawn
    /// on, and reads at 28 or more canvas units.
    void ExpectLabelsFitAndRead()
    {
        std::vector<Text*> texts;
        platform::GameObject* canvas = engine.scene.Find("Canvas");
        canvas->GetComponentsInChildren<Text>(texts, false);
        const float canvasScale = canvas->transform().lossyScale().x;
        // Without this an empty canvas would pass, since the loop would check nothing.
        ASSERT_FALSE(texts.empty());
        for (Text* t : texts) {
            SCOPED_TRACE(t->text());
            // The text has to be laid out before its sizes are read. The skip returns from this
            // helper only and marks the running test as skipped.
            if (!t->Layout())
                GTEST_SKIP() << "no font on this machine";
            auto* rt = t->GetComponent<RectTransform>();
            // Both sizes are in the label's own units, so no scale is needed; half a unit is
            // allowed for rounding.
            EXPECT_LE(t->layoutSize().x, rt->size().x + 0.5f);
            EXPECT_LE(t->layoutSize().y, rt->size().y + 0.5f);
            // Read at its size on the canvas: a panel laid out in its own units may be scaled up.
            const float scale = t->transform().lossyScale().x / canvasScale;
            if (scale < 0.01f)
                continue; // popped out (a chest button waiting for its chest): not on screen
            // The limit of 28 less half a unit. A font size of 40 on a card shown at 0.7 reads as
            // 28 and passes, while 38 reads as 26.6 and fails.
            EXPECT_GE(t->appliedFontSize() * scale, 27.5f);
            if (t->text().empty())
                continue;
            const Rect box = TextBox(t, canvasScale);
            RectTransform* frame = FrameOf(t, box);
            if (!frame)
                continue; // on the open scene, not on a pill or card
            SCOPED_TRACE(frame->gameObject().name());
            const Rect f = frame->CanvasRect();
            // Text box and frame are both in canvas units here. A frame starting at x 100 needs
            // its text to start at 108 or further right.
            EXPECT_GE(box.x - f.x, kPadX) << "touches the left edge";
            EXPECT_GE(f.max().x - box.max().x, kPadX) << "touches the right edge";
            EXPECT_GE(box.y - f.y, kPadY) << "touches the bottom edge";
            EXPECT_GE(f.max().y - box.max().y, kPadY) << "touches the top edge";
        }
    }
    /// The menu's widgets and slots with their rects in canvas units.
    std::vector<std::pair<const char*, RectTransform*>> MenuRects()
    {
        game::GameSceneHandles& h = game::SceneHandles();
        // The name in each pair serves only to tell which widget failed, in the trace and in the
        // overlap message.
        return {{"upgrades", h.upgradePanelSlot},
                {"chest", h.chestSlot},
                {"currencies", h.currencySlot},
                {"experience", h.expBarSlot},
                {"inventory", h.inventoryButtonSlot},
                {"quests", h.questListSlot},
                {"start", h.startButton->GetComponent<RectTransform>()},
                {"level", engine.scene.Find("LevelLabel")->GetComponent<RectTransform>()},
                {"music", engine.scene.Find("MusicButton")->GetComponent<RectTransform>()},
                {"sound", engine.scene.Find("SoundButton")->GetComponent<RectTransform>()}};
    }
};

using LabelsScene = ScreensScene;

// The limits are written for a 1080 x 1920 canvas, so this suite runs only at sizes of that shape.
// The taller and wider screens are given to the label tests alone.
TEST_P(ScreensScene, MenuSlotsSitInsideTheSafeMarginsApartAndClearOfTheCharacter)
{
    {
        Build();
        const std::vector<std::pair<const char*, RectTransform*>> rects = MenuRects();
        // Where the menu camera frames the character (canvas units from the lower left).
        const Rect character{400.0f, 760.0f, 300.0f, 680.0f};
        for (size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(rects[i].first);
            ASSERT_NE(rects[i].second, nullptr);
            const Rect r = rects[i].second->CanvasRect();
            EXPECT_GE(r.min().x, 47.9f);
            // The side margin is 48 with 0.1 of slack, so the right edge may reach 1032.1; the top
            // margin of 64 likewise allows up to 1856.1.
            EXPECT_LE(r.max().x, 1080.0f - 47.9f);
            EXPECT_GE(r.min().y, 47.9f);
            EXPECT_LE(r.max().y, 1920.0f - 63.9f);
            // Two rects are apart when one lies wholly beside, above or below the other, and
            // touching edges count as apart. The character covers x 400 to 700 and y 760 to 1440,
            // so a slot ending at x 400 is clear.
            const bool clear = r.max().x <= character.min().x || r.min().x >= character.max().x ||
                               r.max().y <= character.min().y || r.min().y >= character.max().y;
            EXPECT_TRUE(clear);
            // Starting after i compares each pair once and never a rect with itself.
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect o = rects[j].second->CanvasRect();
                const bool apart = r.max().x <= o.min().x || r.min().x >= o.max().x ||
                                   r.max().y <= o.min().y || r.min().y >= o.max().y;
                EXPECT_TRUE(apart) << "overlaps " << rects[j].first;
            }
        }
        for (RectTransform* screenRt :
             {game::SceneHandles().boxOpenScreen, game::SceneHandles().inventoryScreen}) {
            const Rect r = screenRt->CanvasRect();
            EXPECT_GE(r.min().x, 47.9f);
            // Leaves 110 units for the bar below the top margin, so a screen may reach up to y
            // 1746.1.
            EXPECT_LE(r.max().y, 1920.0f - 63.9f - 110.0f); // under the top bar
        }
    }
}

// LabelsScene is the same fixture under a second name. The second name makes a separate suite, so
// the label tests can run at their own list of screen sizes.
TEST_P(LabelsScene, EveryLabelFitsItsRectAtPhoneSizes)
{
    {
        Build();
        // Called straight on the canvas controller, so no level has to be played and lost to get
        // its labels on the canvas.
        game::GameController::instance->canvasController->ShowLose();
        Step(30);
        ExpectLabelsFitAndRead();
    }
}

// The economy's screens, opened as the screenshots open them: the loot view's first card and its grid (laid
// out in card units and shown at 0.7 and 1.5 of their size), the inventory, the chest widget filled.
TEST_P(LabelsScene, TheEconomyScreensLabelsFitAndReadOnTheCanvas)
{
    for (const char* screen : {"loot", "loot-grid", "inventory", "chests"}) {
        SCOPED_TRACE(screen);
        Build();
        // Each round builds the scene again, so the preview is added to a new canvas. Its fields
        // are set before the next Step, which is when frames start to run.
        auto* preview = engine.scene.Find("Canvas")->AddComponent<game::ScreenPreview>();
        preview->screen = screen;
        preview->delayFrames = 1;
        Step(90); // the cards have popped and the grid has dealt
        ExpectLabelsFitAndRead();
    }
}

TEST_P(ScreensScene, TheChestStackFitsItsColumnAboveTheInventoryButton)
{
    {
        Build();
        game::GameSceneHandles& h = game::SceneHandles();
        RectTransform* chests = h.economy.boxView->GetComponent<RectTransform>();
        const Rect slot = h.chestSlot->CanvasRect();
        EXPECT_LE(chests->size().x, slot.width + 0.5f);
        EXPECT_LE(chests->size().y, slot.height + 0.5f);
        for (Button* b : {h.economy.simpleBoxButton, h.economy.adBoxButton}) {
            ASSERT_NE(b, nullptr);
            RectTransform* rt = b->GetComponent<RectTransform>();
            const Vector2 at = rt->anchoredPosition();
            // Takes the position as an offset from the stack's centre: offset plus half the button
            // must stay within half the stack. In a stack 300 wide, a button 200 wide may sit up
            // to 50.5 off centre, the last 0.5 being tolerance.
            EXPECT_LE(std::abs(at.x) + 0.5f * rt->size().x, 0.5f * chests->size().x + 0.5f);
            EXPECT_LE(std::abs(at.y) + 0.5f * rt->size().y, 0.5f * chests->size().y + 0.5f);
        }
        // With y growing upwards, the button's top edge may touch the bottom of the chest slot but
        // not pass it.
        EXPECT_LE(h.inventoryButtonSlot->CanvasRect().max().y, slot.min().y);
    }
}

// Every test of the suite runs once per value, and Build reads the value as width and height in
// pixels.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, ScreensScene, ::testing::Values(Vector2(540, 960), Vector2(1080, 1920)));
// The labels also on a tall phone and on a tablet, whose canvases are taller or wider than 1080 x 1920.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, LabelsScene,
                         ::testing::Values(Vector2(540, 960), Vector2(1080, 1920), Vector2(1080, 2400),
                                           Vector2(1200, 1600)));

} // namespace
