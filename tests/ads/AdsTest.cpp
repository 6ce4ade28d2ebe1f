// The ad path from the game's request down to the local ad network and back: the wrapper's load, retry and
// show rules, the ad manager's readiness gates and analytics, the overlay's buttons, and the start-up rules
// (one manager per run, nothing of the SDK key or unit id in the log).

#include "ads/AdAppLovinMaxWrapper.h"
#include "ads/AdManager.h"
#include "ads/ApplovineMaxConfig.h"
#include "platform/core/GameObject.h"
#include "platform/save/Settings.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/sdk/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using game::AdAppLovinMaxWrapper;
using game::AdManager;

// Defaults in the form the config accepts. The log test below stores values of another form and
// gets these back, while a different unit of 16 hex digits is taken.
const std::string kSdkKey(86, 'k');
const std::string kUnit = "0123456789abcdef";

class AdsFixture : public testsupport::GameFixture {
protected:
    AdsFixture()
    {
        game::ApplovineMaxConfig::SetDefaults(kSdkKey, kUnit);
        LocalAdNetworkDef def;
        // At 60 frames a second a load takes about 30 frames; the frame counts in the tests below
        // are chosen around this figure and the 3 s countdown.
        def.loadLatency = 0.5f;
        def.fillRate = 1.0f;
        def.rewardedSeconds = 3.0f;
        network = &InstallAdSdk(engine, def);
        // Starts every test connected; a load without a connection fails, as the last case of the
        // load test shows.
        StoredSettings::SetInt(Reachability::KEY_SETTING, 1);
        engine.logger.SetCapture([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    }
    // The capture writes to `log` through `this`. Removing it here, before the members are
    // destroyed, keeps a line logged during the rest of the teardown from reaching a dead vector.
    ~AdsFixture() override { engine.logger.SetCapture({}); }

    AdManager* MakeManager() { return GameObject::Create("AdManager")->AddComponent<AdManager>(); }
    /// Steps until `pred` holds, at most `frames` frames; true when it held.
    template <class P> bool StepUntil(P pred, int frames = 2000, float dt = kDt)
    {
        for (int i = 0; i < frames; ++i) {
            if (pred())
                return true;
            Step(1, dt);
        }
        return pred();
    }
    std::vector<std::string> Results(std::string_view event) const
    {
        std::vector<std::string> out;
        for (const auto& e : sdk->events)
            if (e.name == event)
                out.push_back(testsupport::RecordingAnalyticsSdk::Param(e, "result"));
        return out;
    }
    const testsupport::RecordingAnalyticsSdk::Entry* Last(std::string_view event) const
    {
        for (auto it = sdk->events.rbegin(); it != sdk->events.rend(); ++it)
            if (it->name == event)
                return &*it;
        return nullptr;
    }

    LocalAdSdk* network = nullptr;
    std::vector<std::string> log;
};

TEST(AdWrapperRetry, BackOffWaitsSixThenThirtySixThenNeverMoreThanSixtyFourSeconds)
{
    struct Case {
        int attempt;
        float seconds;
    };
    // An outage of a few minutes must not keep the advertisement chest shut for hours.
    const Case cases[] = {{1, 6.0f},  {2, 36.0f}, {3, 64.0f},  {4, 64.0f},
                          {7, 64.0f}, {8, 64.0f}, {40, 64.0f}, {1000, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_FLOAT_EQ(AdAppLovinMaxWrapper::RetryDelay(c.attempt), c.seconds);
    }
}

TEST_F(AdsFixture, FailedLoadsWaitSixThenThirtySixThenSixtyFourSecondsAndASuccessResets)
{
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_LOAD, 1);
    AdManager* ads = MakeManager();
    AdAppLovinMaxWrapper* wrapper = ads->Wrapper();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->RetryAttemptReward(), 1);
    // Each load fails 0.5 s after it starts; the next starts after the back-off in game time.
    auto loadsAt = [&](float seconds) {
        while (Time::time() < seconds)
            Step(1, 0.05f);
        return wrapper->RetryAttemptReward();
    };
    // Loads start at 0, 0.5 + 6, 7 + 36, 43.5 + 64 and 108 + 64 s.
    EXPECT_EQ(loadsAt(6.3f), 1);
    EXPECT_EQ(loadsAt(6.7f), 2);
    EXPECT_EQ(loadsAt(42.8f), 2);
    EXPECT_EQ(loadsAt(43.2f), 3);
    EXPECT_EQ(loadsAt(107.3f), 3);
    EXPECT_EQ(loadsAt(107.7f), 4);
    EXPECT_EQ(loadsAt(171.8f), 4);
    EXPECT_EQ(loadsAt(172.2f), 5);
    EXPECT_FALSE(ads->IsRewardReady());

    // The fifth load succeeds: the count is back to 0 and the next failure waits 6 s again.
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_LOAD, 0);
    EXPECT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    EXPECT_EQ(wrapper->RetryAttemptReward(), 0);
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_DISPLAY, 1);
    ads->TryShowReward("OpenBox", 1, "1", 0, "normal", nullptr, nullptr);
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_LOAD, 1);
    // The display failure reloads at once (count 1); that load fails and waits 6 s.
    EXPECT_TRUE(StepUntil([&] { return wrapper->RetryAttemptReward() == 1; }, 10));
    const float reloaded = Time::time();
    EXPECT_EQ(loadsAt(reloaded + 0.5f + 5.8f), 1);
    EXPECT_EQ(loadsAt(reloaded + 0.5f + 6.2f), 2);
}

TEST_F(AdsFixture, TheNetworkComingBackCutsTheWaitShortAndTheChestCanBeOpened)
{
    // Minutes without a network: the loads fail one after another and the wait grows to its cap.
    StoredSettings::SetInt(Reachability::KEY_SETTING, 0);
    AdManager* ads = MakeManager();
    AdAppLovinMaxWrapper* wrapper = ads->Wrapper();
    ASSERT_NE(wrapper, nullptr);
    while (Time::time() < 120.0f)
        Step(1, 0.05f);
    ASSERT_EQ(wrapper->RetryAttemptReward(), 4); // at 0, 6.5, 43 and 107.5 s; the next is due at 172 s
    EXPECT_FALSE(ads->IsRewardReady());

    // The network is back: a load starts within a second and the ad is there long before the wait ends.
    StoredSettings::SetInt(Reachability::KEY_SETTING, 1);
    const float back = Time::time();
    EXPECT_TRUE(StepUntil([&] { return wrapper->RetryAttemptReward() == 5; }, 21, 0.05f));
    EXPECT_LE(Time::time() - back, 1.05f);
    EXPECT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }, 20, 0.05f));
    EXPECT_EQ(wrapper->RetryAttemptReward(), 0);

    // The cut-short wait leaves no load behind it: past the time it was due, the count is still 0.
    while (Time::time() < 200.0f)
        Step(1, 0.25f);
    EXPECT_EQ(wrapper->RetryAttemptReward(), 0);
    EXPECT_TRUE(ads->IsRewardReady());
}

// The interstitial has no unit id, so its loads fail even though the network fills every request.
TEST_F(AdsFixture, TheUnitlessInterstitialFailsAndIsRetriedOnTheBackOff)
{
    AdManager* ads = MakeManager();
    AdAppLovinMaxWrapper* wrapper = ads->Wrapper();
    Step(1, 0.25f);
    // The third load starts at about 43 s and fails half a second later. Running to 44 s gets that
    // third failure into the log, while the fourth load is still more than 200 s off.
    while (Time::time() < 0.5f + 6.0f + 0.5f + 36.0f + 1.0f)
        Step(1, 0.25f);
    EXPECT_EQ(wrapper->RetryAttempt(), 3); // first load, after 6 s, after 36 s
    EXPECT_FALSE(wrapper->IsReadyInterstitial());
    EXPECT_FALSE(ads->IsInterstitialReady());
    // A failed interstitial load logs its message alone, at information level.
    int messageLines = 0;
    // Adds 1 for a line that contains the message and 0 for any other.
    for (const std::string& l : log)
        messageLines += l.find("AdWrapperAndroidIOS: Max SDK error message: ") != std::string::npos;
    EXPECT_EQ(messageLines, 3);
}

TEST_F(AdsFixture, TheRewardBeforeHiddenIsASuccessAndHiddenWithoutItAFailure)
{
    AdManager* ads = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    std::vector<std::string> outcome;
    auto ask = [&] {
        ads->TryShowReward(
            "OpenBox", 4, "4", 0, "normal", [&](const std::string& p) { outcome.push_back("finish " + p); },
            [&](const std::string& p) { outcome.push_back("fall " + p); });
    };

    ask();
    ASSERT_TRUE(StepUntil([&] { return network->IsRewardGranted(); }));
    EXPECT_TRUE(ads->Wrapper()->IsWatchReward());
    EXPECT_TRUE(outcome.empty()); // the reward alone does not end the request: closing does
    network->Close();
    EXPECT_TRUE(outcome.empty()); // the close goes out with the network's next tick
    Step(1);
    EXPECT_EQ(outcome, std::vector<std::string>{"finish OpenBox"});
    EXPECT_EQ(ads->Wrapper()->CurPlacement(), "");

    // The next ad is loaded at once; closing it before the countdown ends forfeits the reward.
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    ask();
    Step(30);
    ASSERT_TRUE(network->IsShowingRewarded());
    network->Close();
    Step(1);
    EXPECT_EQ(outcome, (std::vector<std::string>{"finish OpenBox", "fall OpenBox"}));

    EXPECT_EQ(Results("video_ads_available"), (std::vector<std::string>{"success", "success"}));
    EXPECT_EQ(Results("video_ads_started"), (std::vector<std::string>{"start", "start"}));
    EXPECT_EQ(Results("video_ads_watch"), (std::vector<std::string>{"watched", "canceled"}));
    const auto* watch = Last("video_ads_watch");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(testsupport::RecordingAnalyticsSdk::Param(*watch, "ad_type"), "rewarded");
    EXPECT_EQ(testsupport::RecordingAnalyticsSdk::Param(*watch, "placement"), "openbox");
    EXPECT_EQ(testsupport::RecordingAnalyticsSdk::Param(*watch, "level_number"), "4");
    EXPECT_EQ(testsupport::RecordingAnalyticsSdk::Param(*watch, "connection"), "1");
}

// A click changes only what is reported: the watch event says "clicked" instead of "watched", and
// the reward is still paid once.
TEST_F(AdsFixture, AClickTurnsWatchedIntoClickedAndStillPays)
{
    AdManager* ads = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    int paid = 0;
    ads->TryShowReward(
        "OpenBox", 1, "1", 0, "normal", [&](const std::string&) { ++paid; }, nullptr);
    // Lets the overlay come up before its buttons are used.
    Step(2);
    // The "learn more" button of the overlay, pressed as a thumb would.
    AdOverlayView* overlay = AdOverlayView::Active();
    ASSERT_NE(overlay, nullptr);
    overlay->LearnMoreButton()->Click();
    Step(1);
    EXPECT_TRUE(ads->Wrapper()->IsCleckLastAd());
    ASSERT_TRUE(StepUntil([&] { return network->IsRewardGranted(); }));
    overlay->CloseButton()->Click();
    Step(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Results("video_ads_watch"), std::vector<std::string>{"clicked"});
    // The payout is checked first; the overlay is only required to be gone one frame later.
    Step(1);
    EXPECT_EQ(AdOverlayView::Active(), nullptr);
}

TEST_F(AdsFixture, ADisplayFailureEndsTheRequestWithItsFailureCallback)
{
    AdManager* ads = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    // Set once an ad is ready, so the load succeeds and only the display fails.
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_DISPLAY, 1);
    std::vector<std::string> outcome;
    // Starts as true, so that a false at the end can only have come from the event.
    bool shownEvent = true;
    ads->Wrapper()->OnShowRewardedAd.Add([&](bool shown, const std::string&) { shownEvent = shown; });
    ads->TryShowReward(
        "OpenBox", 1, "1", 0, "normal", [&](const std::string& p) { outcome.push_back("finish " + p); },
        [&](const std::string& p) { outcome.push_back("fall " + p); });
    Step(2);
    EXPECT_EQ(outcome, std::vector<std::string>{"fall OpenBox"});
    EXPECT_FALSE(shownEvent);
    EXPECT_EQ(Results("video_ads_watch"), std::vector<std::string>{"canceled"});
    EXPECT_EQ(AdOverlayView::Active(), nullptr);
    int codeLines = 0;
    for (const std::string& l : log)
        codeLines += l.find("AdWrapperAndroidIOS: Max SDK error code: InjectedFailure") != std::string::npos;
    EXPECT_EQ(codeLines, 1);
    // The failed show is followed by a new load at once, without a back-off.
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_DISPLAY, 0);
    // 40 frames are about 0.67 s: enough for a 0.5 s load, but far too short for one that first
    // waits the 6 s back-off.
    EXPECT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }, 40));
}

TEST_F(AdsFixture, AShowRequestWithNoAdReadyCallsNothing)
{
    // With a fill of 0 the loads fail, so the manager never gets a rewarded ad. It is set before
    // the manager starts its first load.
    StoredSettings::SetInt(LocalAdSdk::KEY_FILL_PERCENT, 0);
    AdManager* ads = MakeManager();
    Step(60);
    ASSERT_FALSE(ads->IsRewardReady());
    int calls = 0;
    // Straight to the wrapper: no ad, no show, and neither callback, ever.
    ads->Wrapper()->TryShowRewardedAd(
        "OpenBox", [&](const std::string&) { ++calls; }, [&](const std::string&) { ++calls; });
    // Ten seconds take in the retry that follows the 6 s back-off, so the request is seen to stay
    // dropped and not to be revived by later loading.
    Step(600);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(network->ShowCalls(), 0);
    // Through the manager: "not_available", then onFall at once when given, and silence without it.
    std::vector<std::string> fell;
    // Two requests, one with only the failure callback and one with only the success callback.
    // Both report "not_available", and neither gets as far as a started or watch event.
    ads->TryShowReward("OpenBox", 1, "1", 0, "normal", nullptr,
                       [&](const std::string& p) { fell.push_back(p); });
    ads->TryShowReward(
        "OpenBox", 1, "1", 0, "normal", [&](const std::string&) { ++calls; }, nullptr);
    Step(60);
    EXPECT_EQ(fell, std::vector<std::string>{"OpenBox"});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Results("video_ads_available"), (std::vector<std::string>{"not_available", "not_available"}));
    EXPECT_TRUE(Results("video_ads_started").empty());
    EXPECT_TRUE(Results("video_ads_watch").empty());
}

TEST_F(AdsFixture, AdsOffStillAllowsRewardedAdsAndBlocksInterstitials)
{
    AdManager* ads = MakeManager();
    ads->SetAdOff();
    EXPECT_EQ(StoredSettings::GetInt("IsAdOn", 1), 0);
    EXPECT_FALSE(AdManager::IsAdOn());
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    int shown = 0;
    ads->TryShowInterstitial("Menu", 1, "1", 1, 0, "normal", [&] { ++shown; });
    EXPECT_EQ(shown, 1);              // the caller's flow goes on at once
    EXPECT_TRUE(sdk->events.empty()); // and nothing is reported
    EXPECT_FALSE(ads->IsInterstitialReady());

    int paid = 0;
    ads->TryShowReward(
        "OpenBox", 1, "1", 0, "normal", [&](const std::string&) { ++paid; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return network->IsRewardGranted(); }));
    network->Close();
    Step(1);
    EXPECT_EQ(paid, 1);

    // With ads on, the unitless interstitial is reported as not available and still lets the caller go on.
    ads->SetIsAdOn(true);
    sdk->events.clear();
    ads->TryShowInterstitial("Menu", 1, "1", 1, 0, "normal", [&] { ++shown; });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Results("video_ads_available"), std::vector<std::string>{"not_available"});
    ASSERT_FALSE(sdk->events.empty());
    EXPECT_EQ(testsupport::RecordingAnalyticsSdk::Param(sdk->events[0], "placement"), "betweenrounds");
}

TEST_F(AdsFixture, ASecondManagerInAReloadedSceneRemovesItselfBeforeTouchingTheSdk)
{
    // The scene makes a manager each time it is built, so loading it again puts a second one
    // beside the first, which outlives the reload.
    engine.RegisterScene(0, [] { GameObject::Create("AdManager")->AddComponent<AdManager>(); });
    engine.BuildScene(0);
    AdManager* first = AdManager::Instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(network->InitializeCalls(), 1);
    // Taken before the reload. Two frames are too short for a retry to fall due, so a higher count
    // afterwards would come from the second manager.
    const int loads = network->LoadCalls();
    engine.RequestSceneLoad(0);
    Step(2);
    EXPECT_EQ(AdManager::Instance, first);
    EXPECT_EQ(network->InitializeCalls(), 1);
    EXPECT_EQ(network->LoadCalls(), loads);
    EXPECT_TRUE(first->IsAlive());
    EXPECT_EQ(engine.scene.FindObjectOfType<AdManager>(), first);
    int startLines = 0;
    for (const std::string& l : log)
        startLines += l.find("Start Init Applovin Max Sdk") != std::string::npos;
    EXPECT_EQ(startLines, 1);
}

TEST_F(AdsFixture, TheSdkKeyAndTheRewardedUnitNeverReachTheLog)
{
    // A run with every kind of failure logged: bad stored values, failed loads, a failed display.
    StoredSettings::SetString(game::ApplovineMaxConfig::KEY_SDK_KEY, "short-and-wrong");
    StoredSettings::SetString(game::ApplovineMaxConfig::KEY_REWARDED_AD_UNIT_ID, "NOT-A-UNIT");
    EXPECT_EQ(game::ApplovineMaxConfig::SdkKey(), kSdkKey);
    EXPECT_EQ(game::ApplovineMaxConfig::RewardedAdUnitId(), kUnit);
    const std::string otherUnit = "fedcba9876543210";
    // A well-formed stored unit replaces the default, so the manager made below loads this unit,
    // and it is the one searched for in the log.
    StoredSettings::SetString(game::ApplovineMaxConfig::KEY_REWARDED_AD_UNIT_ID, otherUnit);
    EXPECT_EQ(game::ApplovineMaxConfig::RewardedAdUnitId(), otherUnit);
    AdManager* ads = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    EXPECT_TRUE(network->IsRewardedAdReady(otherUnit));
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_DISPLAY, 1);
    ads->TryShowReward("OpenBox", 1, "1", 0, "normal", nullptr, nullptr);
    StoredSettings::SetInt(LocalAdSdk::KEY_FAIL_LOAD, 1);
    // Two seconds give the display failure and the failed reload after it time to be logged.
    Step(120);
    // Without any lines the loop below would pass having checked nothing.
    ASSERT_FALSE(log.empty());
    for (const std::string& l : log) {
        EXPECT_EQ(l.find(kSdkKey), std::string::npos) << l;
        EXPECT_EQ(l.find(otherUnit), std::string::npos) << l;
        EXPECT_EQ(l.find("short-and-wrong"), std::string::npos) << l;
        EXPECT_EQ(l.find("NOT-A-UNIT"), std::string::npos) << l;
    }
}

TEST_F(AdsFixture, LoadsFollowLatencyFillAndTheConnection)
{
    struct Case {
        const char* name;
        int fillPercent;
        int reachable;
        bool loads;
    };
    const Case cases[] = {
        {"full fill", 100, 1, true},
        {"no fill", 0, 1, false},
        {"no connection", 100, 0, false},
    };
    // There is no manager in this test, so it does the network's set-up itself; no wrapper retries
    // or starts loads of its own that could disturb the counts.
    network->SetSdkKey(kSdkKey);
    network->Initialize();
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredSettings::SetInt(LocalAdSdk::KEY_FILL_PERCENT, c.fillPercent);
        StoredSettings::SetInt(Reachability::KEY_SETTING, c.reachable);
        EXPECT_EQ(game::AdManager::CheckConnetion(), c.reachable);
        // Each case gets its own unit, ending in a0, a1 and a2, so an ad loaded in one case cannot
        // make the next look ready.
        std::string unit = "00000000000000a" + std::to_string(i++);
        int loaded = 0, failed = 0;
        EventToken okToken =
            network->OnRewardedAdLoaded.Add([&](const std::string&, const AdInfo&) { ++loaded; });
        EventToken failToken =
            network->OnRewardedAdLoadFailed.Add([&](const std::string&, const AdError&) { ++failed; });
        network->LoadRewardedAd(unit);
        Step(25); // 0.42 s: still loading
        EXPECT_EQ(loaded + failed, 0);
        // 35 frames in all, about 0.58 s, which is past the 0.5 s latency. A failure takes just as
        // long to arrive as a success.
        Step(10);
        EXPECT_EQ(loaded, c.loads ? 1 : 0);
        EXPECT_EQ(failed, c.loads ? 0 : 1);
        EXPECT_EQ(network->IsRewardedAdReady(unit), c.loads);
        // The handlers refer to counters local to this pass of the loop, so they must be gone
        // before the next pass.
        network->OnRewardedAdLoaded.Remove(okToken);
        network->OnRewardedAdLoadFailed.Remove(failToken);
    }
}

TEST_F(AdsFixture, TheOverlayTakesTapsThatMissItsButtons)
{
    AdManager* ads = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return ads->IsRewardReady(); }));
    // A game button under the overlay.
    Canvas* canvas = CreateCanvas("Game");
    RectTransform* rt = CreateUiObject("Under", canvas->GetComponent<RectTransform>());
    // Large enough to lie under the tap in the middle of the screen.
    rt->SetSizeDelta({1080, 1920});
    rt->gameObject().AddComponent<Image>();
    auto* under = rt->gameObject().AddComponent<Button>();
    int underClicks = 0;
    under->onClick.Add([&] { ++underClicks; });
    ads->TryShowReward("OpenBox", 1, "1", 0, "normal", nullptr, nullptr);
    Step(2);
    ASSERT_NE(AdOverlayView::Active(), nullptr);
    const Vector2 middle{engine.input.screenWidth * 0.5f, engine.input.screenHeight * 0.5f};
    // Down and up of one pointer at one place make a complete tap, which would click the game's
    // button if the overlay let it through.
    engine.input.PushPointer({1, PointerPhase::Down, middle});
    engine.input.PushPointer({1, PointerPhase::Up, middle});
    Step(2);
    EXPECT_EQ(underClicks, 0);
    // The tap is swallowed without closing the ad.
    EXPECT_TRUE(network->IsShowing());
}

} // namespace
