// The menu's composition in the assembled game scene: the character stands clear of the menu's title,
// columns and buttons on a phone, a tall phone and a tablet, at launch and after a won level, and the menu's
// light shows its face in the skin's own colour (read back from an offscreen render).

#include "bot/Bot.h"

#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/ModelFiles.h"
#include "content/Palette.h"
#include "flow/CameraMoveController.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerController.h"
#include "support/EngineFixture.h"
#include "support/GlTestContext.h"
#include "ui/CanvasController.h"
#include "ui/LevelCompletePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace platform;
namespace fs = std::filesystem;

struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& shape, std::ostream* os)
{
    *os << shape.name << " " << shape.width << "x" << shape.height;
}

class MenuFraming : public testsupport::EngineFixture {
protected:
    MenuFraming()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-menu-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {dir}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        // The character is measured and drawn: its model comes from its file, meshes and all.
        EXPECT_TRUE(game::LoadModelFiles(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
    }
    ~MenuFraming() override
    {
        game::UnloadModelFiles();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void SetScreen(int width, int height)
    {
        engine.input.screenWidth = width;
        engine.input.screenHeight = height;
        Camera::SetScreenSize(width, height);
    }
    /// The game scene with a bot that plays one level and then stays in the menu, switched off for now.
    game::Bot* Build()
    {
        engine.RegisterScene(0, [] {
            game::BuildGameScene();
            auto* bot = GameObject::Create("Bot")->AddComponent<game::Bot>();
            bot->levelsToPlay = 2;
            bot->menuDelayFrames = 1 << 30;
            bot->SetEnabled(false);
        });
        engine.BuildScene(0);
        return engine.scene.FindObjectOfType<game::Bot>(true);
    }
    /// Steps until the menu's panels stand still and the camera has come round to the character.
    void SettleMenu()
    {
        game::CanvasController* canvas = game::GameController::instance->canvasController;
        for (int i = 0; i < 600; ++i) {
            Step(1);
            const game::Layout* menu = canvas->FindLayout(game::LayoutType::Menu);
            if (i >= 100 && menu && !menu->IsAnimating())
                break;
        }
    }
    /// [Units: px] the screen bounds of everything the character's model draws.
    static Rect CharacterOnScreen()
    {
        const Camera* camera = Camera::main();
        Transform& player = game::GameController::instance->playerController->transform();
        Vector2 lo(1e9f), hi(-1e9f);
        std::vector<MeshRenderer*> renderers;
        player.gameObject().GetComponentsInChildren<MeshRenderer>(renderers, false);
        for (MeshRenderer* r : renderers) {
            if (!r->enabled())
                continue;
            const Bounds b = r->worldBounds();
            for (int i = 0; i < 8; ++i) {
                const Vector3 c((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                                (i & 4) ? b.max().z : b.min().z);
                const Vector3 s = camera->WorldToScreenPoint(c);
                lo = glm::min(lo, Vector2(s.x, s.y));
                hi = glm::max(hi, Vector2(s.x, s.y));
            }
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    static bool Overlap(const Rect& a, const Rect& b)
    {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    void ExpectClearOfTheMenu(const Shape& shape)
    {
        const Rect hero = CharacterOnScreen();
        const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
        // Whole on the screen, and a figure, not a speck: at least a quarter of the screen's height.
        EXPECT_GE(hero.x, 0.0f);
        EXPECT_GE(hero.y, 0.0f);
        EXPECT_LE(hero.x + hero.width, w);
        EXPECT_LE(hero.y + hero.height, h);
        EXPECT_GE(hero.height, 0.25f * h);
        game::GameSceneHandles& ui = game::SceneHandles();
        GameObject* title = engine.scene.Find("LevelLabel");
        ASSERT_NE(title, nullptr);
        const struct {
            const char* name;
            RectTransform* rect;
        } widgets[] = {
            {"the level title", title->GetComponent<RectTransform>()},
            {"PLAY", ui.startButton->GetComponent<RectTransform>()},
            {"the upgrade panel", ui.upgradePanelSlot},
            {"the quest column", ui.questListSlot},
            {"the chests", ui.chestSlot},
            {"GUNS", ui.inventoryButtonSlot},
            {"the experience bar", ui.expBarSlot},
        };
        for (const auto& widget : widgets) {
            ASSERT_NE(widget.rect, nullptr) << widget.name;
            const Rect r = widget.rect->ScreenRect();
            EXPECT_FALSE(Overlap(hero, r))
                << "the character (" << hero.x << ", " << hero.y << " to " << hero.x + hero.width << ", "
                << hero.y + hero.height << ") runs into " << widget.name << " (" << r.x << ", " << r.y
                << " to " << r.x + r.width << ", " << r.y + r.height << ")";
        }
    }

    std::string dir;
};

TEST_F(MenuFraming, TheCameraSwingsRoundTheCharacterBothWaysKeepingItInView)
{
    SetScreen(540, 960);
    game::Bot* bot = Build();
    SettleMenu();
    bot->SetEnabled(true);
    for (int i = 0; i < 6000 && bot->LevelsFinished() == 0; ++i)
        Step(1);
    ASSERT_EQ(bot->LevelsFinished(), 1);
    Transform& player = game::GameController::instance->playerController->transform();
    // Over `frames` frames: the camera's biggest move in one frame, and whether the character's chest
    // stayed on the screen all the way.
    auto watch = [&](int frames, float& biggestJump, bool& chestInView) {
        const Camera* camera = Camera::main();
        Vector3 last = camera->transform().position();
        biggestJump = 0.0f;
        chestInView = true;
        for (int i = 0; i < frames; ++i) {
            Step(1);
            const Vector3 at = camera->transform().position();
            biggestJump = std::max(biggestJump, glm::distance(at, last));
            last = at;
            const Vector3 s = camera->WorldToScreenPoint(player.position() + Vector3(0.0f, 1.2f, 0.0f));
            chestInView =
                chestInView && s.z > 0.0f && s.x >= 0.0f && s.y >= 0.0f && s.x <= 540.0f && s.y <= 960.0f;
        }
    };
    float jump = 0.0f;
    bool inView = false;
    {
        SCOPED_TRACE("from play round to the menu, under the results and after them");
        watch(120, jump, inView);
        // The rig still slides on to the next part's start meanwhile (about half a metre a frame at first);
        // a snap between the poses would be ten metres.
        EXPECT_LT(jump, 1.0f);
        EXPECT_TRUE(inView);
    }
    ASSERT_EQ(game::GameController::instance->CurrentGameState(), game::GameState::Menu);
    const Vector3 menuAt = Camera::main()->transform().position();
    EXPECT_GT(glm::distance(menuAt, player.position()), 3.0f) << "the menu camera stands off the character";
    EXPECT_LT(glm::distance(menuAt, player.position()), 8.0f);
    {
        SCOPED_TRACE("from the menu round to play");
        bot->SetEnabled(false);
        const Vector3 at = game::SceneHandles().startButton->transform().position();
        engine.input.PushPointer({1, PointerPhase::Down, {at.x, at.y}});
        engine.input.PushPointer({1, PointerPhase::Up, {at.x, at.y}});
        Step(1);
        ASSERT_EQ(game::GameController::instance->CurrentGameState(), game::GameState::Game);
        watch(100, jump, inView);
        EXPECT_LT(jump, 1.0f);
        EXPECT_TRUE(inView);
        const Transform& camera = Camera::main()->transform();
        EXPECT_LT(glm::distance(camera.localPosition(), game::CameraMoveController::PlayPosition()), 1e-3f);
    }
}

class MenuFramingOnShape : public MenuFraming, public ::testing::WithParamInterface<Shape> {};

TEST_P(MenuFramingOnShape, TheCharacterStandsClearOfTheTitleAndButtonsAtLaunchAndAfterAWin)
{
    const Shape shape = GetParam();
    SetScreen(shape.width, shape.height);
    game::Bot* bot = Build();
    ASSERT_NE(bot, nullptr);
    SettleMenu();
    {
        SCOPED_TRACE("at launch");
        ExpectClearOfTheMenu(shape);
    }
    bot->SetEnabled(true);
    for (int i = 0; i < 6000 && bot->LevelsFinished() == 0; ++i)
        Step(1);
    ASSERT_EQ(bot->LevelsFinished(), 1) << "the bot wins the first level";
    // The bot taps the results away at once and then only looks at the menu.
    for (int i = 0; i < 300 && game::SceneHandles().levelCompletePanel->IsShown(); ++i)
        Step(1);
    SettleMenu();
    {
        SCOPED_TRACE("after a win");
        ExpectClearOfTheMenu(shape);
    }
}

TEST_F(MenuFraming, TheMenuLightShowsTheFaceInTheSkinsOwnColour)
{
    constexpr int kW = 540, kH = 960;
    // One context for the process, never destroyed (see the render tests).
    static testsupport::GlTestContext* gl = testsupport::GlTestContext::Create(kW, kH).release();
    if (!gl->IsValid())
        GTEST_SKIP() << "no GLES 3 context: " << gl->Error();
    gl->MakeCurrent();
    Renderer& renderer = engine.AddService(std::make_unique<Renderer>());
    ASSERT_TRUE(renderer.Initialize());
    SetScreen(kW, kH);
    Build();
    SettleMenu();
    renderer.RenderFrame(kW, kH);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(renderer.ReadPixels(kW, kH, pixels));
    gl->Present();

    // The front of the head between the eyes and the chin (the head's sphere is 0.13 m round its middle,
    // 0.12 m up the bone; the eyes sit 0.13 m up): a 5 x 5 patch round it, averaged.
    GameObject* head = nullptr;
    for (Transform* t = &game::GameController::instance->playerController->transform(); t && !head;) {
        std::vector<Transform*> stack{t};
        t = nullptr;
        while (!stack.empty() && !head) {
            Transform* at = stack.back();
            stack.pop_back();
            if (at->gameObject().name() == "Head")
                head = &at->gameObject();
            for (Transform* child : at->children())
                stack.push_back(child);
        }
    }
    ASSERT_NE(head, nullptr);
    const Vector3 face = head->transform().TransformPoint({0.0f, 0.09f, 0.125f});
    const Vector3 s = Camera::main()->WorldToScreenPoint(face);
    const int cx = static_cast<int>(s.x), cy = static_cast<int>(s.y);
    ASSERT_TRUE(cx >= 2 && cy >= 2 && cx < kW - 2 && cy < kH - 2) << cx << ", " << cy;
    Vector3 sum(0.0f);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const size_t i =
                (static_cast<size_t>(kH - 1 - (cy + dy)) * kW + static_cast<size_t>(cx + dx)) * 4;
            sum += Vector3(pixels[i], pixels[i + 1], pixels[i + 2]);
        }
    const Vector3 got = sum / 25.0f;
    const Vector3 skin = Vector3(game::palette::kSkin) * 255.0f; // 241, 199, 161
    // Lit from behind it read about 100, 83, 71; the ambient and the light together come out near 1.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], skin[c], 0.1f * skin[c])
            << "the face reads " << got.x << ", " << got.y << ", " << got.z << " against the skin's "
            << skin.x << ", " << skin.y << ", " << skin.z;
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuFramingOnShape,
                         ::testing::Values(Shape{"phone", 540, 960}, Shape{"tall_phone", 1080, 2400},
                                           Shape{"tablet", 1200, 1600}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
