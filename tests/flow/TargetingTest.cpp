/*
 * Runs the targeting chain from enemy search to shot in a scene built by hand. The player picks an
 * enemy, the mover turns the character, the rifle fires once the turn is nearly done, and the
 * marker and aim point follow the same target. The fixture wires these parts together and runs one
 * frame before a test starts. The last test drives a separate marker directly, to check its scale
 * and position alone.
 */
#include "combat/Rifle.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "items/ItemWeapon.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "player/PlayerController.h"
#include "player/PlayerMoveController.h"
#include "player/TargetMark.h"

using namespace game;
using platform::Vector3;

namespace {

class TargetingTest : public gametest::GameFixture {
protected:
    TargetingTest()
    {
        AppMetricaWrapper::SetLevelCount(1);
        item.rate = 0.25f;
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        platform::GameObject* playerObj = platform::GameObject::Create("Player");
        playerObj->AddComponent<PlayerMoveController>();
        player = playerObj->AddComponent<PlayerController>();
        // The enemy in the firing test stands 5 units away, well inside this range, so only the
        // facing angle can hold back the shot.
        player->attackRange = 10.0f;
        player->aimTarget = &platform::GameObject::Create("Aim", &playerObj->transform())->transform();
        player->aimTarget->SetLocalPosition(Vector3(0.0f, 1.4f, 1.0f));
        platform::GameObject* gun = platform::GameObject::Create("Rifle", &playerObj->transform());
        rifle = gun->AddComponent<Rifle>();
        rifle->item = &item;
        player->defaultWeapon = rifle;
        platform::GameObject* markObj = platform::GameObject::Create("Mark");
        platform::GameObject& sprite = platform::CreateUiObject("Sprite")->gameObject();
        sprite.transform().SetParent(&markObj->transform());
        sprite.AddComponent<platform::CanvasGroup>();
        mark = markObj->AddComponent<TargetMark>();
        player->targetMark = mark;
        // The controller gets its player before the first Step, so the scene is fully wired when
        // its components run their first frame.
        controller->playerController = player;
        Step();
    }

    ItemWeapon item;
    GameController* controller = nullptr;
    PlayerController* player = nullptr;
    Rifle* rifle = nullptr;
    TargetMark* mark = nullptr;
};

TEST_F(TargetingTest, FiresOnlyOnceFacingTheTargetAndStopsWithoutOne)
{
    EXPECT_EQ(player->EquipedWeapon(), rifle);
    // 60 degrees to the right: the character must turn before the gun may fire.
    gametest::TestEnemy* enemy = gametest::MakeEnemy(Vector3(5.0f * 0.866f, 0.0f, 5.0f * 0.5f));
    controller->AddEnemy(enemy);
    Step();
    controller->ButtonStartGame(); // the first search runs in this frame
    // A target is already held here, yet the rifle must stay silent: having a target and being
    // allowed to fire are separate conditions.
    EXPECT_EQ(player->CurrentTarget(), enemy);
    EXPECT_FALSE(rifle->IsAttacking());
    Step(); // the mover measures 60 degrees before its first turn
    EXPECT_FALSE(rifle->IsAttacking());
    Step(10);
    EXPECT_TRUE(rifle->IsAttacking());
    EXPECT_EQ(mark->CurrentTarget(), enemy);
    // The aim point glides toward the middle of the target.
    Step(30);
    const Vector3 middle = enemy->transform().position() + Vector3(0.0f, 0.8f, 0.0f);
    EXPECT_LT(glm::distance(player->aimTarget->position(), middle), 0.05f);

    enemy->SetCurrHp(0.0f);
    controller->RemoveEnemy(enemy);
    // 7 steps are about 0.117 s at 60 a second, just past the search interval, so a search surely
    // falls within them. Its empty result has to clear the target, the rifle and the marker
    // together.
    Step(7); // the next search (0.1 s) finds nobody
    EXPECT_EQ(player->CurrentTarget(), nullptr);
    EXPECT_FALSE(rifle->IsAttacking());
    EXPECT_EQ(mark->CurrentTarget(), nullptr);
}

TEST_F(TargetingTest, MarkerPopsOnANewTarget)
{
    // A marker of its own: the player's marker is driven by the player every frame.
    platform::GameObject* markObj = platform::GameObject::Create("Mark2");
    platform::GameObject& sprite = platform::CreateUiObject("Sprite")->gameObject();
    sprite.transform().SetParent(&markObj->transform());
    sprite.AddComponent<platform::CanvasGroup>();
    TargetMark* mark = markObj->AddComponent<TargetMark>();
    gametest::TestEnemy* enemy = gametest::MakeEnemy(Vector3(0.0f, 0.0f, 5.0f));
    Step();
    mark->SetTarget(enemy);
    // The pop shows at once, without a Step: SetTarget itself puts the scale at 1.2, and the
    // following frames bring it back to 1.
    EXPECT_FLOAT_EQ(mark->transform().localScale().x, 1.2f);
    Step(13);
    EXPECT_NEAR(mark->transform().localScale().x, 1.0f, 1e-4f);
    // The scale is read before the next Step, because a second pop would show as 1.2 right here
    // and later frames would shrink it again.
    mark->SetTarget(enemy); // same target: no second pop
    EXPECT_NEAR(mark->transform().localScale().x, 1.0f, 1e-4f);
    Step();
    EXPECT_NEAR(glm::distance(mark->transform().position(), enemy->transform().position()), 0.0f, 1e-4f);
}

} // namespace
