/*
 * Hands a Lookpad made-up pointer events and checks that a drag becomes a look delta for one
 * frame, which ending the drag clears.
 */
#include "player/Lookpad.h"

#include "platform/render/Camera.h"
#include "support/GameFixture.h"

using namespace game;

namespace {

class LookpadTest : public testsupport::GameFixture {};

TEST_F(LookpadTest, DragBecomesAFrameDeltaScaledByTheScreensAspect)
{
    platform::Camera::SetScreenSize(1080, 1920);
    Lookpad* pad = platform::GameObject::Create("Pad")->AddComponent<Lookpad>();
    Step();
    platform::PointerEventData e;
    e.position = platform::Vector2(500.0f, 800.0f);
    pad->OnPointerDown(e);
    EXPECT_TRUE(pad->IsPressed());
    Step();
    e.position = platform::Vector2(530.0f, 800.0f); // 30 px right within one frame
    pad->OnDrag(e);
    Step();
    const platform::Vector2 look = pad->LookInput();
    // 30 x 1920 / 1080 is about 53.3, read after the Step that follows the drag; OnEndDrag zeroes
    // it without another frame.
    EXPECT_NEAR(look.x, 30.0f * 1920.0f / 1080.0f, 1e-2f);
    EXPECT_NEAR(look.y, 0.0f, 1e-4f);
    pad->OnEndDrag(e);
    EXPECT_FALSE(pad->IsPressed());
    EXPECT_EQ(pad->LookInput(), platform::Vector2(0.0f));
}

} // namespace
