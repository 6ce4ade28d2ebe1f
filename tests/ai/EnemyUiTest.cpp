/*
 * Follows an enemy's health bar and damage numbers from start-up through hits to death. The
 * fixture builds both templates in code and hangs them on a canvas controller, which the enemy
 * then reaches through the game controller. Each test makes one enemy, steps a frame so that its
 * start-up runs, and then calls GetHit directly, reading the results under the indicator canvas or
 * from the object pool.
 */
#include "AiTestSupport.h"

#include "ai/AIStates.h"
#include "ai/SimpleToilet.h"
#include "platform/pool/ObjectPool.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CanvasController.h"
#include "ui/DamageText.h"
#include "ui/HealthBar.h"

using namespace aitest;

namespace {

// Makes the bar's fill, trail and text as children of the root's RectTransform, which must
// therefore exist first, and wires them into the fields by hand.
void BuildBar(platform::GameObject& root)
{
    auto* rt = root.AddComponent<platform::RectTransform>();
    auto* bar = root.AddComponent<game::HpBar>();
    bar->hpBarValue = platform::CreateUiObject("Fill", rt)->gameObject().AddComponent<platform::Image>();
    bar->damageIndicator =
        platform::CreateUiObject("Trail", rt)->gameObject().AddComponent<platform::Image>();
    bar->hpText = platform::CreateUiObject("Text", rt)->gameObject().AddComponent<platform::Text>();
}

// Unlike the bar, the number gets no field set here; its component is added last, when the group
// and the text child are already in place.
void BuildNumber(platform::GameObject& root)
{
    auto* rt = root.AddComponent<platform::RectTransform>();
    root.AddComponent<platform::CanvasGroup>();
    platform::CreateUiObject("Value", rt)->gameObject().AddComponent<platform::Text>();
    root.AddComponent<game::DamageText>();
}

} // namespace

// The enemy's side of its bar and numbers, through a canvas controller that never starts.
class EnemyUiTest : public AiFixture {
protected:
    EnemyUiTest()
    {
        platform::GameObject* canvasObject = platform::GameObject::Create("Canvas");
        // Has to come before the component is added, since the inactive object is what keeps the
        // controller from starting.
        canvasObject->SetActive(false);
        canvas = canvasObject->AddComponent<game::CanvasController>();
        canvas->worldSpaceHpBarTemplate = &barTemplate;
        canvas->damageTextTemplate = &numberTemplate;
        // Created apart from the inactive canvas object; under it, the bars and numbers would be
        // inactive too.
        canvas->indicatorCanvas = &platform::CreateUiObject("Indicators")->transform();
        controller->canvasController = canvas;
    }

    // The fields can still be set after MakeEnemy because start-up waits for the next frame, so a
    // caller must step once before the first hit. The single wait state has no conditions and
    // leads nowhere.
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

    // The canvas holds only the addresses of the templates, so they live as long as the fixture.
    // The pool also counts objects in use by template.
    platform::Template barTemplate{"HpBar", BuildBar};
    platform::Template numberTemplate{"DamageText", BuildNumber};
    game::CanvasController* canvas = nullptr;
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

    // 20 - 5 leaves 15, and 15 / 20 gives a fill of 0.75.
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 5.0f);
    EXPECT_FLOAT_EQ(bar->hpBarValue->fillAmount(), 0.75f);
    EXPECT_EQ(bar->hpText->text(), "15");

    enemy->GetHit(nullptr, platform::Vector3(0.0f), 50.0f);
    // No frame is stepped after the killing hit, so the bar must go back within GetHit itself. The
    // pointer is still read below, which relies on the pool keeping the returned object.
    EXPECT_EQ(pool.InUseCount(barTemplate), 0);
    EXPECT_EQ(bar->hpText->text(), "0");
}

TEST_F(EnemyUiTest, EachHitShowsTheLostHitPointsAboveTheAnchor)
{
    game::SimpleToilet* enemy = Toilet(20.0f);
    Step(1);
    // 0.4 rounds to a loss of 0 and still shows a number; 3.5 rounds to 4.
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 0.4f);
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
    // Counted after the killing hit, so the check holds whether or not that hit adds a number.
    const size_t afterDeath = Numbers().size();
    enemy->GetHit(nullptr, platform::Vector3(0.0f), 1.0f);
    EXPECT_EQ(Numbers().size(), afterDeath);
    // 100 frames at 60 a second are about 1.67 s, just past the lifetime of 1.6 s.
    Step(100);
    EXPECT_TRUE(Numbers().empty());
}
