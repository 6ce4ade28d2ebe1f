/*
 * Drives an on-screen stick with simulated touches and keys and checks the two axis values it
 * reports. A press sets the zero point, moves are measured from there as a share of the radius,
 * and letting go returns the axes to zero. The fixture creates one stick that the cases of a test
 * share, so each case must end with the touch lifted.
 */
#include "platform/ui/Joystick.h"

#include "UiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class JoystickTest : public uitest::UiFixture {
protected:
    // The base fixture is constructed first, so root already exists here.
    JoystickTest() { stick = CreateJoystick(root, 0.6f, 320.0f); } // radius 160 units
    void ExpectValues(float h, float v)
    {
        EXPECT_NEAR(stick->Horizontal(), h, 1e-4f);
        EXPECT_NEAR(stick->Vertical(), v, 1e-4f);
    }
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, FollowsTheThumbInsideItsRadiusAndClampsBeyondIt)
{
    const float diag = std::sqrt(0.5f);
    struct Case {
        const char* name;
        int width, height;
        Vector2 offset; // [px] from where the thumb went down
        Vector2 expected;
    };
    // The offset is divided by the radius in pixels: 80 / 160 = 0.5, and -48 and -64 give -0.3 and
    // -0.4. At half resolution 40 / 80 is 0.5 again.
    const Case cases[] = {
        {"half way right", 1080, 1920, {80, 0}, {0.5f, 0}},
        {"down and left inside", 1080, 1920, {-48, -64}, {-0.3f, -0.4f}},
        {"far beyond the rim, clamped to the unit circle", 1080, 1920, {400, 400}, {diag, diag}},
        {"at half the resolution the radius is 80 px", 540, 960, {40, 0}, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.width, c.height);
        // A fraction of the screen keeps the press in the same relative place at both resolutions.
        const Vector2 start{c.width * 0.3f, c.height * 0.2f};
        Down(start);
        EXPECT_TRUE(stick->IsHeld());
        ExpectValues(0, 0);
        EXPECT_NEAR(glm::length(stick->background->transform().position() - Vector3(start, 0)), 0.0f, 1e-3f)
            << "the ring appears under the thumb";
        EXPECT_TRUE(stick->background->gameObject().activeInHierarchy());
        Move(start + c.offset);
        ExpectValues(c.expected.x, c.expected.y);
        Up(start + c.offset);
        ExpectValues(0, 0);
        EXPECT_FALSE(stick->IsHeld());
        EXPECT_FALSE(stick->background->gameObject().activeInHierarchy());
    }
}

TEST_F(JoystickTest, OnlyATouchInsideItsAreaTakesIt)
{
    Down({540, 1700}); // upper part of the screen, above the touch area
    Move({640, 1700});
    ExpectValues(0, 0);
    EXPECT_FALSE(stick->IsHeld());
}

TEST_F(JoystickTest, ReleaseAndHidingReportZeroUntilTheNextTouch)
{
    Down({300, 400});
    Move({380, 400});
    ExpectValues(0.5f, 0);

    stick->Release(); // the touch is still down, but the stick lets go
    ExpectValues(0, 0);
    // The old touch keeps moving but must not take the stick again; that needs a new Down.
    Move({400, 400});
    ExpectValues(0, 0);
    Up({400, 400});

    Down({300, 400});
    Move({300, 480});
    ExpectValues(0, 0.5f);
    stick->gameObject().SetActive(false);
    ExpectValues(0, 0);
    Move({300, 500});
    // Showing the stick again does not resume the touch that was down when it was hidden.
    stick->gameObject().SetActive(true);
    ExpectValues(0, 0);
    Up({300, 500});
    ExpectValues(0, 0);
}

TEST_F(JoystickTest, KeysSteerWhenNoThumbHoldsIt)
{
    const float diag = std::sqrt(0.5f);
    engine.input.SetKey(Key::D, true);
    ExpectValues(1, 0);
    // Two keys would give (1, 1); the result is scaled to length 1, so each axis reads 0.7071.
    engine.input.SetKey(Key::Up, true);
    ExpectValues(diag, diag);

    Down({300, 400});
    Move({300, 320});
    ExpectValues(0, -0.5f); // the thumb wins while it holds the stick
    Up({300, 320});
    // The keys were never released, so they steer again once the thumb is gone.
    ExpectValues(diag, diag);

    // A hidden stick ignores held keys too.
    stick->gameObject().SetActive(false);
    ExpectValues(0, 0);
}

} // namespace
