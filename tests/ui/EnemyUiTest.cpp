#include "ai/AIStates.h"
#include "ai/AiTestSupport.h"
#include "ai/SimpleToilet.h"
#include "flow/GameController.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "player/TargetMark.h"
#include "ui/BossBar.h"
#include "ui/CanvasController.h"
#include "ui/DamageText.h"
#include "ui/EdgeArrows.h"
#include "ui/HealthBar.h"

using namespace aitest;

namespace {

void BuildBar(platform::GameObject& root)
{
    auto* rt = root.AddComponent<platform::RectTransform>();
    auto* bar = root.AddComponent<game::HpBar>();
    bar->hpBarValue = platform::CreateUiObject("Fill", rt)->gameObject().AddComponent<platform::Image>();
    bar->damageIndicator =
        platform::CreateUiObject("Trail", rt)->gameObject().AddComponent<platform::Image>();
    bar->hpText = platform::CreateUiObject("Text", rt)->gameObject().AddComponent<platform::Text>();
}

void BuildNumber(platform::GameObject& root)
{
    auto* rt = root.AddComponent<platform::RectTransform>();
    root.AddComponent<platform::CanvasGroup>();
    platform::CreateUiObject("Value", rt)->gameObject().AddComponent<platform::Text>();
    root.AddComponent<game::DamageText>();
}

} // namespace

// The enemy's side of its bar and numbers, through a canvas controller that never starts: its object stays
// inactive, so the fixture installs it as the enemies' views itself. The lose panel reaches the player's
// ring through a game controller that never starts either.
class EnemyUiTest : public AiFixture {
protected:
    EnemyUiTest()
    {
        platform::GameObject* canvasObject = platform::GameObject::Create("Canvas");
        canvasObject->SetActive(false);
        canvas = canvasObject->AddComponent<game::CanvasController>();
        canvas->worldSpaceHpBarTemplate = &barTemplate;
        canvas->damageTextTemplate = &numberTemplate;
        canvas->indicatorCanvas = &platform::CreateUiObject("Indicators")->transform();
        platform::GameObject* controllerObject = platform::GameObject::Create("GameController");
        controllerObject->SetActive(false);
        controller = controllerObject->AddComponent<game::GameController>();
        game::GameController::instance = controller;
        controller->canvasController = canvas;
        game::IEnemyViews::Install(canvas);
    }
    ~EnemyUiTest() override
    {
        game::IEnemyViews::Install(nullptr);
        game::GameController::instance = nullptr;
    }

    game::SimpleToilet* Toilet(float hp)
    {
        auto* t =
            MakeEnemy<game::SimpleToilet>(MakeBrain({{std::make_shared<game::StateWait>(), {}, nullptr}}));
        t->maxHp = hp;
        t->hpBarTarget = &platform::GameObject::Create("Anchor", &t->transform())->transform();
        t->hpBarTarget->SetLocalPosition({0.0f, 1.6f, 0.0f});
        return t;
    }
    /// The damage numbers on screen, newest last.
    std::vector<game::DamageText*> Numbers() const
    {
        std::vector<game::DamageText*> out;
        canvas->indicatorCanvas->gameObject().GetComponentsInChildren<game::DamageText>(out);
        return out;
    }

    platform::Template barTemplate{"HpBar", BuildBar};
    platform::Template numberTemplate{"DamageText", BuildNumber};
    game::CanvasController* canvas = nullptr;
    game::GameController* controller = nullptr;
};

TEST_F(EnemyUiTest, BarFillsAtStartFollowsHitsAndGoesBackToThePoolAtDeath)
{
    game::SimpleToilet* enemy = Toilet(20.0f);
    Step(1);
    platform::ObjectPool& pool = platform::ObjectPool::Get();
    ASSERT_EQ(pool.InUseCount(barTemplate), 1);
    auto* bar = canvas->indicatorCanvas->gameObject().GetComponentInChildren<game::HpBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->target, enemy->hpBarTarget);
    EXPECT_FLOAT_EQ(bar->hpBarValue->fillAmount(), 1.0f);
    EXPECT_EQ(bar->hpText->text(), "20");

    enemy->GetHit(nullptr, platform::Vector3(0.0f), 5.0f);
    EXPECT_FLOAT_EQ(bar->hpBarValue->fillAmount(), 0.75f);
    EXPECT_EQ(bar->hpText->text(), "15");

    enemy->GetHit(nullptr, platform::Vector3(0.0f), 50.0f);
    EXPECT_EQ(pool.InUseCount(barTemplate), 0);
    EXPECT_EQ(bar->hpText->text(), "0");
}

TEST_F(EnemyUiTest, EachHitShowsTheLostHitPointsAboveTheAnchor)
{
    game::SimpleToilet* enemy = Toilet(20.0f);
    Step(1);
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 0.4f);
    Step(30); // 0.5 s: apart enough for a number of its own
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 3.5f);
    std::vector<game::DamageText*> numbers = Numbers();
    ASSERT_EQ(numbers.size(), 2u);
    const platform::Vector3 expected = enemy->hpBarTarget->position() + platform::Vector3(0.0f, 0.25f, 0.0f);
    EXPECT_NEAR(platform::Distance(numbers[0]->TargetPosition(), expected), 0.0f, 1e-5f);
    auto shown = [](game::DamageText* n) {
        return n->gameObject().GetComponentInChildren<platform::Text>()->text();
    };
    EXPECT_EQ(shown(numbers[0]), "0");
    EXPECT_EQ(shown(numbers[1]), "4");
    // Independent sideways offsets within 10 px either way.
    EXPECT_NE(numbers[0]->RandomOffset().x, numbers[1]->RandomOffset().x);
    EXPECT_LE(std::abs(numbers[0]->RandomOffset().x), 10.0f);

    // A dead enemy shows no number for a late hit, and numbers leave after 1.6 s.
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 100.0f);
    const size_t afterDeath = Numbers().size();
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 1.0f);
    EXPECT_EQ(Numbers().size(), afterDeath);
    Step(100);
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(EnemyUiTest, TheLosePanelHidesTheFightUnderIt)
{
    game::SimpleToilet* enemy = Toilet(20.0f);
    platform::RectTransform* screen = platform::CreateUiObject("Screen");
    platform::CanvasGroup* lose =
        platform::CreateUiObject("Lose", screen)->gameObject().AddComponent<platform::CanvasGroup>();
    canvas->losePanel = lose;
    canvas->joystick = platform::CreateJoystick(screen);
    // The ring on the target, driven by a character that never starts.
    platform::GameObject* markObject = platform::GameObject::Create("TargetMark");
    // Built as the game builds it: the fade group's object has a RectTransform.
    platform::GameObject* fade = platform::GameObject::Create("Fade", &markObject->transform());
    fade->AddComponent<platform::RectTransform>();
    fade->AddComponent<platform::CanvasGroup>();
    auto* mark = markObject->AddComponent<game::TargetMark>();
    platform::GameObject* playerObject = platform::GameObject::Create("Player");
    playerObject->SetActive(false);
    auto* player = playerObject->AddComponent<game::PlayerController>();
    player->targetMark = mark;
    controller->playerController = player;
    Step(1);
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 5.0f); // a bar and a number under the indicators
    mark->SetTarget(enemy);
    auto* indicators = canvas->indicatorCanvas->gameObject().GetComponent<platform::RectTransform>();
    ASSERT_FALSE(indicators->IsHidden());
    ASSERT_TRUE(canvas->joystick->gameObject().activeSelf());
    ASSERT_EQ(markObject->GetComponentInChildren<platform::CanvasGroup>()->alpha, 1.0f);
    EXPECT_FALSE(canvas->IsLoseShown());

    canvas->ShowLose();
    EXPECT_TRUE(canvas->IsLoseShown());
    EXPECT_TRUE(lose->gameObject().activeSelf());
    EXPECT_TRUE(indicators->IsHidden()); // enemy bars, damage numbers and edge arrows with them
    EXPECT_FALSE(canvas->joystick->gameObject().activeSelf());
    EXPECT_FALSE(canvas->joystick->IsHeld());
    EXPECT_EQ(mark->CurrentTarget(), nullptr);
    EXPECT_EQ(markObject->GetComponentInChildren<platform::CanvasGroup>()->alpha, 0.0f);
}

TEST_F(EnemyUiTest, OnlyLivingBossesGetTheBossBarAndOnlyLivingEnemiesOutOfViewGetArrows)
{
    platform::GameObject* cam = platform::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 10, -10});
    cam->transform().SetRotation(platform::Euler({45, 0, 0}));
    cam->AddComponent<platform::Camera>();
    platform::Camera::SetScreenSize(1080, 1920);
    game::SimpleToilet* ahead = Toilet(20.0f);    // in the middle of the view
    game::SimpleToilet* farLeft = Toilet(20.0f);  // beside the view
    game::SimpleToilet* behind = Toilet(20.0f);   // behind the camera
    game::SimpleToilet* deadLeft = Toilet(20.0f); // beside the view, dead
    game::SimpleToilet* boss = Toilet(50.0f);     // off to the right
    ahead->transform().SetPosition({0, 0, 0});
    farLeft->transform().SetPosition({-40, 0, 0});
    behind->transform().SetPosition({0, 0, -30});
    deadLeft->transform().SetPosition({-40, 0, 2});
    boss->transform().SetPosition({40, 0, 0});
    boss->hpBarType = game::AICharacter::HpBarType::Boss;
    Step(1);
    ASSERT_EQ(enemies.Enemies().size(), 5u);
    EXPECT_EQ(game::BossBar::FindLivingBoss(enemies.Enemies()), boss);

    platform::RectTransform* screen = platform::CreateUiObject("Screen");
    platform::GameObject* arrowsObject = platform::GameObject::Create("Arrows");
    auto* arrows = arrowsObject->AddComponent<game::EdgeArrows>();
    for (int i = 0; i < 3; ++i)
        arrows->arrows.push_back(platform::CreateUiObject("Arrow", screen));
    // The dead one still stands in the list: an arrow must skip it.
    std::vector<game::AICharacter*> list = enemies.Enemies();
    deadLeft->SetCurrHp(0.0f);
    const platform::Camera::ScreenProjection view = platform::Camera::main()->Projection();
    arrows->Refresh(list, view);
    const std::vector<const game::AICharacter*> expected = {farLeft, behind, boss};
    EXPECT_EQ(arrows->Pointed(), expected);
    for (platform::RectTransform* a : arrows->arrows)
        EXPECT_FALSE(a->IsHidden());
    // The left one's arrow sits on the left edge pointing left; the one behind at the bottom.
    EXPECT_LT(arrows->arrows[0]->transform().position().x, 100.0f);
    EXPECT_LT(arrows->arrows[1]->transform().position().y, 100.0f);

    // Fewer arrows than enemies out of view: the first ones get them; a dead boss gets no bar.
    arrows->arrows.resize(1);
    arrows->Refresh(list, view);
    EXPECT_EQ(arrows->Pointed().size(), 1u);
    boss->SetCurrHp(0.0f);
    EXPECT_EQ(game::BossBar::FindLivingBoss(list), nullptr);
    arrows->HideAll();
    EXPECT_TRUE(arrows->arrows[0]->IsHidden());
}
