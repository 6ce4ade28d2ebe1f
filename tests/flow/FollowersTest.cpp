/*
 * Checks the two objects that trail the player, the camera rig and the back wall, and the camera's
 * swing from the menu pose to the play pose. The fixture builds a game controller, a level
 * generator with three part templates and a bare transform that stands in for the player. The
 * tests move that transform or start and end levels, step frames, and compare positions and
 * rotations. The swing tests also measure the camera after each frame, since a bad path can still
 * end in the right pose.
 */
#include "flow/BackWallMoveController.h"
#include "flow/CameraMoveController.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "flow/LevelGenerator.h"
#include "platform/math/Rotation.h"

using namespace game;
using platform::Vector3;

namespace {

class FollowersTest : public gametest::GameFixture {
protected:
    FollowersTest()
    {
        AppMetricaWrapper::SetLevelCount(1);
        for (int i = 0; i < 3; ++i)
            templates.push_back(gametest::MakePartTemplate(i, 30.0f));
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        generator = platform::GameObject::Create("Track")->AddComponent<LevelGenerator>();
        // The generator keeps addresses of elements of the vector, so the templates must all be in
        // place first: a later push_back could reallocate and leave levelParts dangling.
        for (const platform::Template& t : templates)
            generator->levelParts.push_back(&t);
        controller->levelGenerator = generator;
        target = &platform::GameObject::Create("Player")->transform();
    }

    std::vector<platform::Template> templates;
    GameController* controller = nullptr;
    LevelGenerator* generator = nullptr;
    platform::Transform* target = nullptr;
};

TEST_F(FollowersTest, CameraRigStaysInsideTheCurrentPart)
{
    platform::GameObject* rig = platform::GameObject::Create("CameraRig");
    auto* follower = rig->AddComponent<CameraMoveController>();
    follower->target = target;
    follower->lerpSpeed = 1000.0f; // arrive in one frame
    // The offsets narrow the part's z range at both ends: 5.1 + 2 = 7.1 is the lowest z for the
    // rig and 35.1 - 3 = 32.1 the highest. A player at 20 lies between them and is followed
    // exactly.
    follower->clampOffset = platform::Vector2(2.0f, -3.0f);
    Step();
    // The first part spans z 5.1 .. 35.1 (its local z within the generator and its door's z).
    const struct {
        float playerZ;
        float rigZ;
    } cases[] = {{100.0f, 32.1f}, {-50.0f, 7.1f}, {20.0f, 20.0f}};
    for (const auto& c : cases) {
        target->SetPosition(Vector3(3.0f, 1.0f, c.playerZ));
        Step();
        EXPECT_NEAR(rig->transform().position().z, c.rigZ, 1e-3f) << c.playerZ;
        // The target stands at x = 3, but the rig follows along z alone.
        EXPECT_NEAR(rig->transform().position().x, 0.0f, 1e-4f);
    }
}

TEST_F(FollowersTest, CameraSwingsToThePlayPoseOnTheFirstPlayAndStays)
{
    platform::GameObject* rig = platform::GameObject::Create("CameraRig");
    rig->AddComponent<CameraMoveController>();
    platform::Transform& camera = platform::GameObject::Create("Camera", &rig->transform())->transform();
    camera.SetLocalPosition(Vector3(2.0f, 3.0f, 4.0f));
    Step();
    controller->ButtonStartGame();
    Step(45); // 0.75 s: on its way
    EXPECT_GT(glm::distance(camera.localPosition(), Vector3(0.0f, 13.0f, -11.0f)), 0.1f);
    // Together with the 45 steps above this makes 91, one frame more than a second and a half, by
    // which time the swing has to be over.
    Step(46);
    EXPECT_NEAR(glm::distance(camera.localPosition(), Vector3(0.0f, 13.0f, -11.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(platform::EulerAngles(camera.localRotation()).x, 45.0f, 1e-2f);
    // Ending the level goes back to the Menu state, which must not take the camera back to its
    // menu pose.
    controller->EndLevel();
    Step(100);
    EXPECT_NEAR(glm::distance(camera.localPosition(), Vector3(0.0f, 13.0f, -11.0f)), 0.0f, 1e-3f);
}

TEST_F(FollowersTest, CameraSwingCirclesItsFocusAndKeepsItInView)
{
    // The game's menu pose: in front of the character and to its left, looking back at its chest; a plain
    // move and turn from there looks sideways into the buildings halfway.
    platform::GameObject* rig = platform::GameObject::Create("CameraRig");
    auto* follower = rig->AddComponent<CameraMoveController>();
    const Vector3 chest(0.15f, 0.62f, -3.5f);
    follower->swingFocus = chest;
    platform::Transform& camera = platform::GameObject::Create("Camera", &rig->transform())->transform();
    const Vector3 menu(-1.9f, 1.2f, 1.5f);
    camera.SetLocalPosition(menu);
    // The camera starts out looking straight at the chest, so the angle measured below begins near
    // zero and grows only through the swing itself.
    camera.SetLocalRotation(platform::LookRotation(chest - menu));
    Step();
    controller->ButtonStartGame();
    float worstAngle = 0.0f, widest = 0.0f, biggestJump = 0.0f;
    // Starting from the menu pose makes the first frame's move count as a jump as well.
    Vector3 last = camera.localPosition();
    for (int frame = 0; frame < 91; ++frame) {
        Step();
        const Vector3 at = camera.localPosition();
        const Vector3 forward = camera.localRotation() * Vector3(0.0f, 0.0f, 1.0f);
        const float cosine = glm::dot(forward, glm::normalize(chest - at));
        // Rounding can push the cosine a little past 1, where acos gives NaN. std::max would then
        // keep the old value without a sign, and the frame would go unmeasured.
        worstAngle = std::max(worstAngle, glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f))));
        widest = std::max(widest, std::abs(at.x));
        biggestJump = std::max(biggestJump, glm::distance(at, last));
        last = at;
    }
    // The narrow side of the portrait view is ~33 degrees wide: the chest stays well inside it.
    EXPECT_LT(worstAngle, 14.0f);
    EXPECT_LE(widest, 3.2f + 1e-3f); // never out over the side walls into the buildings
    EXPECT_LT(biggestJump, 0.6f);    // a smooth path, no snap at either end
    EXPECT_NEAR(glm::distance(camera.localPosition(), CameraMoveController::PlayPosition()), 0.0f, 1e-4f);
    EXPECT_NEAR(platform::EulerAngles(camera.localRotation()).x, 45.0f, 1e-2f);
    // A quaternion and its negative are the same rotation, hence the absolute value. This compares
    // the whole rotation, where the check above sees the pitch alone.
    EXPECT_NEAR(
        std::abs(glm::dot(camera.localRotation(), platform::Euler(CameraMoveController::PlayEuler()))), 1.0f,
        1e-5f);
}

TEST_F(FollowersTest, CameraHoldsThePlayPoseOnLaterPlays)
{
    // After the first swing the camera already stands in the play pose: each later level starts with the
    // view the last one ended on, with a swing focus or without one.
    const struct {
        const char* name;
        bool focus;
    } cases[] = {{"circling round the character", true}, {"straight move and turn", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a rig of its own, as a rig that has already swung would hold the play
        // pose from the start.
        platform::GameObject* rig = platform::GameObject::Create("CameraRig");
        auto* follower = rig->AddComponent<CameraMoveController>();
        const Vector3 chest(0.15f, 0.62f, -3.5f);
        if (c.focus)
            follower->swingFocus = chest;
        platform::Transform& camera = platform::GameObject::Create("Camera", &rig->transform())->transform();
        const Vector3 menu(-1.9f, 1.2f, 1.5f);
        camera.SetLocalPosition(menu);
        camera.SetLocalRotation(platform::LookRotation(chest - menu));
        Step();
        controller->ButtonStartGame();
        // Lets the first swing run out, so that the loop below measures later plays only.
        Step(91);
        const platform::Quaternion play = platform::Euler(CameraMoveController::PlayEuler());
        for (int entry = 2; entry <= 3; ++entry) {
            SCOPED_TRACE(entry);
            controller->EndLevel();
            Step(30);
            controller->ButtonStartGame();
            // The maxima are taken over all 91 frames: a camera that swung away and came back
            // would pass a check of the final pose.
            float farthest = 0.0f, worstTurn = 0.0f;
            for (int frame = 0; frame < 91; ++frame) {
                Step();
                farthest = std::max(
                    farthest, glm::distance(camera.localPosition(), CameraMoveController::PlayPosition()));
                // The dot product of two unit quaternions is the cosine of half the angle between
                // them, so the acos is doubled. Capping it at 1 keeps rounding from leading to
                // NaN.
                const float dot = std::min(std::abs(glm::dot(camera.localRotation(), play)), 1.0f);
                worstTurn = std::max(worstTurn, glm::degrees(2.0f * std::acos(dot)));
            }
            EXPECT_LT(farthest, 1e-3f);
            EXPECT_LT(worstTurn, 0.05f);
        }
        // Back to Menu, or the next case's ButtonStartGame would be a repeat of the Game state and
        // be ignored.
        controller->EndLevel();
        platform::GameObject::Destroy(rig);
        // Completes the destruction, so the old rig is gone before the next one is made.
        Step();
    }
}

TEST_F(FollowersTest, BackWallFollowsForwardOnly)
{
    platform::GameObject* wall = platform::GameObject::Create("BackWall");
    auto* follower = wall->AddComponent<BackWallMoveController>();
    follower->target = target;
    follower->lerpSpeed = 1000.0f;
    // The wall aims for the player's z minus this offset, but moves only when that lies ahead of
    // it. A player at 10 puts it at 6, at 5 the aim would be 1 and the wall stays, and at 12 it
    // moves on to 8.
    follower->backOffset = 4.0f;
    target->SetPosition(Vector3(0.0f, 0.0f, 10.0f));
    Step(2);
    EXPECT_NEAR(wall->transform().position().z, 6.0f, 1e-3f);
    target->SetPosition(Vector3(0.0f, 0.0f, 5.0f)); // walking back 5 m
    Step(3);
    EXPECT_NEAR(wall->transform().position().z, 6.0f, 1e-3f);
    target->SetPosition(Vector3(0.0f, 0.0f, 12.0f)); // past the wall + offset pulls it along
    Step(2);
    EXPECT_NEAR(wall->transform().position().z, 8.0f, 1e-3f);
}

} // namespace
