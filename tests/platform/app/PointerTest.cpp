/*
 * Follows pointer input from raw coordinates to the events the game reads. The mapping tests check
 * the change from window units with y down to drawable pixels with y up, and the slot tests check
 * how mouse and fingers share a small set of ids. The fixture tests join both: SDL events go
 * through the input layer into the input state, and the pointer events are read after BeginFrame.
 */
#include "platform/app/InputLayer.h"
#include "platform/app/PointerMapping.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::PointerPhase;
using platform::ScreenMetrics;
using platform::Vector2;

// Window size first, then drawable size; they differ on high-DPI screens.
ScreenMetrics Metrics(int ww, int wh, int dw, int dh)
{
    return {ww, wh, dw, dh};
}

TEST(PointerMapping, FlipsYAndScalesToDrawablePixels)
{
    struct Case {
        const char* name;
        ScreenMetrics m;
        Vector2 window;
        Vector2 pixels;
    };
    // Each axis is scaled by drawable size over window size, then y is taken from the drawable
    // height. For (100, 200) at scale 2 that gives x = 200 and y = 1920 - 400 = 1520. A minimised
    // window has no size to divide by, so the scale is 1 and y becomes 0 - 20 = -20.
    const Case cases[] = {
        {"top-left corner is the top row", Metrics(540, 960, 540, 960), {0, 0}, {0, 960}},
        {"bottom-left corner is the origin", Metrics(540, 960, 540, 960), {0, 960}, {0, 0}},
        {"a point inside", Metrics(540, 960, 540, 960), {100, 200}, {100, 760}},
        {"high-DPI doubles", Metrics(540, 960, 1080, 1920), {100, 200}, {200, 1520}},
        {"uneven scale per axis", Metrics(500, 1000, 750, 1500), {100, 100}, {150, 1350}},
        {"minimised window maps at scale 1", Metrics(0, 0, 0, 0), {10, 20}, {10, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2 p = platform::WindowPointToPixels(c.window.x, c.window.y, c.m);
        EXPECT_FLOAT_EQ(p.x, c.pixels.x);
        EXPECT_FLOAT_EQ(p.y, c.pixels.y);
    }
}

TEST(PointerMapping, TouchPointsAreFractionsOfTheWindow)
{
    ScreenMetrics hiDpi = Metrics(540, 960, 1080, 1920);
    Vector2 topRight = platform::TouchPointToPixels(1.0f, 0.0f, hiDpi);
    EXPECT_FLOAT_EQ(topRight.x, 1080.0f);
    EXPECT_FLOAT_EQ(topRight.y, 1920.0f);
    // x is 0.25 * 1080 = 270 and y is 1920 - 0.75 * 1920 = 480; the window size plays no part.
    Vector2 p = platform::TouchPointToPixels(0.25f, 0.75f, hiDpi);
    EXPECT_FLOAT_EQ(p.x, 270.0f);
    EXPECT_FLOAT_EQ(p.y, 480.0f);
}

TEST(PointerSlots, HandsOutTheLowestFreeId)
{
    platform::PointerSlots slots;
    EXPECT_EQ(slots.Acquire(platform::PointerSlots::kMouseKey, {}), 0);
    EXPECT_EQ(slots.Acquire(77, {}), 1);
    EXPECT_EQ(slots.Acquire(77, {}), -1) << "a finger already down cannot go down again";
    EXPECT_EQ(slots.Release(platform::PointerSlots::kMouseKey), 0);
    // Releasing a key that is not held gives -1, so a stray release cannot free another pointer's
    // id.
    EXPECT_EQ(slots.Release(platform::PointerSlots::kMouseKey), -1);
    EXPECT_EQ(slots.Acquire(5, {}), 0) << "the freed id is reused first";
    EXPECT_EQ(slots.Find(77), 1);
    // Keys 77 and 5 are still held, so capacity minus 2 more fill the table exactly.
    for (int k = 100; k < 100 + platform::PointerSlots::kCapacity - 2; ++k)
        EXPECT_GE(slots.Acquire(k, {}), 0);
    EXPECT_EQ(slots.Acquire(999, {}), -1) << "every id is taken";
    EXPECT_EQ(slots.HeldCount(), platform::PointerSlots::kCapacity);
}

// Builds SDL events by hand: the input layer only reads them, SDL itself need not run.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Positions are fractions of the window, as SDL reports them. The default touch device differs
// from SDL_MOUSE_TOUCHID, so the event counts as a real finger.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(bool down, SDL_Scancode code)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

struct InputFixture : ::testing::Test {
    platform::InputLayer layer;
    platform::InputState input;
    // The drawable is twice the window on both axes, so a missing scale shows up in the expected
    // positions.
    ScreenMetrics metrics = Metrics(540, 960, 1080, 1920);

    // Handle must return true even for events that produce no pointer, such as hovering or a right
    // click.
    void Feed(const SDL_Event& e) { EXPECT_TRUE(layer.Handle(e, metrics, input)); }
    // Call it once, after feeding: BeginFrame makes the fed events available for reading, and a
    // second call would start another frame.
    const std::vector<platform::PointerEvent>& Frame()
    {
        input.BeginFrame();
        return input.PointerEvents();
    }
};

TEST_F(InputFixture, MouseDragIsOnePointerInPixelsWithYUp)
{
    Feed(MouseMotion(10, 10)); // hovering is not a pointer
    Feed(MouseButton(true, 100, 200));
    Feed(MouseMotion(110, 220));
    Feed(MouseButton(false, 120, 240));
    Feed(MouseMotion(130, 260));
    const auto& events = Frame();
    // Five events go in and three come out: motion before the press and after the release is
    // dropped.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].phase, PointerPhase::Down);
    EXPECT_EQ(events[1].phase, PointerPhase::Move);
    EXPECT_EQ(events[2].phase, PointerPhase::Up);
    for (const auto& e : events)
        EXPECT_EQ(e.pointerId, 0);
    // The centre of window unit (100, 200) at scale 2, flipped: (201, 1920 - 401).
    EXPECT_FLOAT_EQ(events[0].position.x, 201.0f);
    EXPECT_FLOAT_EQ(events[0].position.y, 1519.0f);
}

TEST_F(InputFixture, OneTapIsOnePressWhateverSdlSynthesises)
{
    // A finger tap, plus the mouse events SDL would make up from it and a right click: one Down, one Up.
    Feed(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f));
    Feed(MouseButton(true, 270, 240, SDL_TOUCH_MOUSEID));
    Feed(MouseButton(true, 270, 240, 0, SDL_BUTTON_RIGHT));
    Feed(MouseButton(false, 270, 240, SDL_TOUCH_MOUSEID));
    Feed(Finger(SDL_FINGERUP, 42, 0.5f, 0.25f));
    // And a mouse click, with the touch events SDL would make up from it.
    Feed(MouseButton(true, 5, 5));
    // No matching finger-up is fed for this one. If it were accepted, an extra Down would break
    // the count of four.
    Feed(Finger(SDL_FINGERDOWN, 0, 0.01f, 0.01f, SDL_MOUSE_TOUCHID));
    Feed(MouseButton(false, 5, 5));
    const auto& events = Frame();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].phase, PointerPhase::Down);
    // The tap at (0.5, 0.25) lands at x = 540 and y = 1920 - 480 = 1440.
    EXPECT_FLOAT_EQ(events[0].position.x, 540.0f);
    EXPECT_FLOAT_EQ(events[0].position.y, 1440.0f);
    EXPECT_EQ(events[1].phase, PointerPhase::Up);
    EXPECT_EQ(events[2].phase, PointerPhase::Down);
    EXPECT_EQ(events[3].phase, PointerPhase::Up);
}

TEST_F(InputFixture, SecondFingerGetsItsOwnIdAndFocusLossCancelsHeldPointers)
{
    Feed(Finger(SDL_FINGERDOWN, 1000, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERDOWN, 2000, 0.9f, 0.9f));
    Feed(Finger(SDL_FINGERMOTION, 2000, 0.8f, 0.8f));
    Feed(Finger(SDL_FINGERMOTION, 3000, 0.5f, 0.5f)); // never went down: ignored
    Feed(KeyEvent(true, SDL_SCANCODE_W));
    Feed(KeyEvent(true, SDL_SCANCODE_LEFT));
    // Left gives x = -1 and W gives y = 1, so letters and arrows feed the same axes.
    EXPECT_FLOAT_EQ(input.KeyAxes().x, -1.0f);
    EXPECT_FLOAT_EQ(input.KeyAxes().y, 1.0f);
    // Cancelling adds its events behind those already waiting, so the frame holds two Downs, one
    // Move and then two Cancels.
    layer.CancelAll(input);
    const auto& events = Frame();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].pointerId, 0);
    EXPECT_EQ(events[1].pointerId, 1);
    EXPECT_EQ(events[2].pointerId, 1);
    EXPECT_EQ(events[3].phase, PointerPhase::Cancel);
    EXPECT_EQ(events[4].phase, PointerPhase::Cancel);
    // The second finger went down at 0.9 and moved to 0.8, so its Cancel must carry x = 864 and
    // not the place of the press.
    EXPECT_FLOAT_EQ(events[4].position.x, 0.8f * 1080.0f) << "cancelled where it was last seen";
    EXPECT_EQ(layer.HeldPointers(), 0);
    EXPECT_FALSE(input.GetKey(platform::Key::W)) << "keys held when focus went are released";
    EXPECT_FLOAT_EQ(input.KeyAxes().x, 0.0f);
}

} // namespace
