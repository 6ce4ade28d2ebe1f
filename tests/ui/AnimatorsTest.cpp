#include "UiShellFixture.h"

#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/save/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/AudioSwitch.h"
#include "ui/ButtonIconSwitch.h"
#include "ui/UIButtonAnimation.h"
#include "ui/UISpline.h"

using namespace platform;

namespace {

class AnimatorsTest : public uitest::UiShellFixture {
protected:
    RectTransform* Node(const char* name, Vector2 pos, RectTransform* parent = nullptr)
    {
        RectTransform* rt = CreateUiObject(name, parent ? parent : root);
        rt->SetSizeDelta({100, 100});
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    /// Runs until `seconds` of game time have passed since the first call.
    void StepTo(float seconds)
    {
        while (engine.time.time + 1e-4 < seconds)
            Step();
    }
};

TEST_F(AnimatorsTest, TheButtonPulseWaitsThenSqueezesHoldsBouncesAndRestsForever)
{
    RectTransform* button = Node("Button", {0, 0});
    button->gameObject()
        .AddComponent<game::UIButtonAnimation>(); // defaults: 2 s wait, 4 s rest, 20 % squeeze
    struct Sample {
        float at;    ///< [Units: s] game time
        float scale; ///< expected uniform scale
    };
    // Cycle of 4.7 s from 2 s: squeeze 2-2.25, hold to 2.45, bounce to 2.7, rest to 6.7; then again.
    const Sample samples[] = {{1.9f, 1.0f},  {2.25f, 0.8f}, {2.4f, 0.8f}, {2.7f, 1.0f},   {6.6f, 1.0f},
                              {6.95f, 0.8f}, {7.15f, 0.8f}, {7.4f, 1.0f}, {11.65f, 0.8f}, {12.1f, 1.0f}};
    for (const Sample& s : samples) {
        StepTo(s.at);
        SCOPED_TRACE(s.at);
        EXPECT_NEAR(button->transform().localScale().x, s.scale, 0.02f);
        EXPECT_FLOAT_EQ(button->transform().localScale().y, button->transform().localScale().x);
    }
}

TEST_F(AnimatorsTest, APulseKeepsTheScaleItFoundAtItsFirstSqueeze)
{
    RectTransform* button = Node("Button", {0, 0});
    auto* pulse = button->gameObject().AddComponent<game::UIButtonAnimation>();
    pulse->startDelay = 0.5f;
    pulse->delay = 1.0f;
    pulse->scaleFactor = 0.5f;
    button->transform().SetLocalScale(Vector3(2.0f)); // before the first squeeze: the new base
    // Squeeze 0.5-0.75, hold to 0.95, bounce to 1.2, rest to 2.2; then again.
    StepTo(0.85f); // squeezed: 2 - 2 * 0.5
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 0.02f);
    StepTo(1.5f);
    EXPECT_NEAR(button->transform().localScale().x, 2.0f, 0.02f);
    button->transform().SetLocalScale(Vector3(3.0f)); // from outside, while it rests
    StepTo(2.55f);                                    // the next cycle squeezes from the base again
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 0.02f);
    StepTo(3.0f);
    EXPECT_NEAR(button->transform().localScale().x, 2.0f, 0.02f);
}

TEST_F(AnimatorsTest, TheIconSwitchShowsExactlyOneImage)
{
    auto* sw = root->gameObject().AddComponent<game::ButtonIconSwitch>();
    sw->activeImage = &Node("On", {0, 0})->gameObject();
    sw->nonActiveImage = &Node("Off", {0, 0})->gameObject();
    const bool calls[] = {true, false, false, true};
    for (bool v : calls) {
        sw->SetActive(v);
        EXPECT_EQ(sw->activeImage->activeSelf(), v);
        EXPECT_EQ(sw->nonActiveImage->activeSelf(), !v);
    }
}

TEST_F(AnimatorsTest, TheHintHandGrowsTiltsAndSweepsAFixedPathBackAndForth)
{
    RectTransform* hint = Node("Hint", {0, 0});
    hint->SetSizeDelta({1080, 600});
    auto* spline = hint->gameObject().AddComponent<game::UISpline>();
    const Vector2 path[] = {{-300, 0}, {300, 0}};
    for (Vector2 p : path)
        spline->points.push_back(Node("Point", p, hint));
    spline->hand = Node("Hand", {0, -200}, hint);
    spline->hand->transform().SetLocalScale(Vector3(0.0f));
    spline->handle = Node("Knob", {0, 0}, hint);
    spline->handleOffset = {0, -40};
    spline->duration = 1.0f;
    spline->ease = Ease::Linear;
    Transform& hand = spline->hand->transform();

    StepTo(0.3f + 1.0f / 60.0f); // grown in; the sweep starts from where the hand stands
    EXPECT_NEAR(hand.localScale().x, 1.0f, 1e-4f);
    StepTo(0.5f + 1.0f / 60.0f);
    EXPECT_NEAR(hand.localEulerAngles().z, 34.0f, 0.05f);
    ASSERT_TRUE(spline->Sweep().IsActive());
    // Moving the points now changes nothing: the path was taken when the sweep began.
    spline->points[1]->SetAnchoredPosition({300, 500});
    float minX = 1e9f, maxX = -1e9f;
    int turns = 0;
    float lastX = hand.localPosition().x, lastDir = 0.0f;
    for (int i = 0; i < 60 * 6; ++i) {
        Step();
        const float x = hand.localPosition().x;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        const float dir = x > lastX ? 1.0f : (x < lastX ? -1.0f : lastDir);
        if (lastDir != 0.0f && dir != lastDir)
            ++turns;
        lastDir = dir;
        lastX = x;
        EXPECT_LE(hand.localPosition().y, 1e-3f); // never toward the moved point
        EXPECT_NEAR(spline->handle->anchoredPosition().x, spline->hand->anchoredPosition().x, 1e-3f);
        EXPECT_NEAR(spline->handle->anchoredPosition().y, spline->hand->anchoredPosition().y - 40.0f, 1e-3f);
    }
    EXPECT_NEAR(minX, -300.0f, 16.5f); // the hand covers about 16 units a frame
    EXPECT_NEAR(maxX, 300.0f, 1.0f);
    EXPECT_GE(turns, 4); // still sweeping, forth and back, after six seconds
}

TEST_F(AnimatorsTest, AudioSwitchesFlipTheirChannelAndRememberTheChoice)
{
    AudioManager* audio = AudioManager::Current();
    ASSERT_NE(audio, nullptr);
    StoredSettings::SetInt(game::AudioSwitch::KEY_MUSIC_ON, 0); // chosen in an earlier run
    auto make = [&](game::AudioChannel ch) {
        RectTransform* rt = Node("Switch", {0, 0});
        rt->gameObject().AddComponent<Image>();
        auto* sw = rt->gameObject().AddComponent<game::AudioSwitch>();
        sw->channel = ch;
        sw->button = rt->gameObject().AddComponent<Button>();
        sw->icon = rt->gameObject().AddComponent<game::ButtonIconSwitch>();
        sw->icon->activeImage = &Node("On", {0, 0}, rt)->gameObject();
        sw->icon->nonActiveImage = &Node("Off", {0, 0}, rt)->gameObject();
        return sw;
    };
    game::AudioSwitch* music = make(game::AudioChannel::Music);
    game::AudioSwitch* sound = make(game::AudioChannel::Sound);
    Step();
    EXPECT_FALSE(audio->IsMusicOn()); // applied at start
    EXPECT_TRUE(audio->IsSoundOn());
    EXPECT_FALSE(music->icon->activeImage->activeSelf());
    EXPECT_TRUE(sound->icon->activeImage->activeSelf());

    sound->button->Click();
    EXPECT_FALSE(audio->IsSoundOn());
    EXPECT_EQ(StoredSettings::GetInt(game::AudioSwitch::KEY_SOUND_ON, 1), 0);
    EXPECT_FALSE(sound->icon->activeImage->activeSelf());
    EXPECT_TRUE(sound->icon->nonActiveImage->activeSelf());
    music->button->Click();
    EXPECT_TRUE(audio->IsMusicOn());
    EXPECT_EQ(StoredSettings::GetInt(game::AudioSwitch::KEY_MUSIC_ON, 0), 1);
    EXPECT_FLOAT_EQ(audio->MusicVolume(), 0.6f); // the volume is kept while switched off
}

} // namespace
