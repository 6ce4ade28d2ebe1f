// The whole rewarded-ad path in the assembled game: the game controller's request (as the ad chest makes
// it), the local ad network's overlay in the game window, the bot watching it to the end and closing it
// with the overlay's own button, and what reaches analytics.jsonl and social.jsonl.

#include "bot/Bot.h"

#include "ads/AdManager.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/save/Settings.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/sdk/Reachability.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Carries one rewarded ad from request to logged outcome, with the services pointed at a temporary
// directory that is deleted afterwards. The fixture installs the services and stores the
// connection and ad settings before the test builds the scene. The test then steps frames by hand,
// collects the reward callbacks, and at the end reads the log files back from that directory.
class RewardedAdScene : public testsupport::EngineFixture {
protected:
    RewardedAdScene()
    {
        // mkdtemp rewrites the X's in the string's own buffer, so pattern holds the real path
        // afterwards; on failure dir stays empty.
        std::string pattern = (fs::temp_directory_path() / "fp-rewarded-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {dir}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        StoredSettings::SetInt(Reachability::KEY_SETTING, 1);
        StoredSettings::SetInt(LocalAdSdk::KEY_FILL_PERCENT, 100);
    }
    ~RewardedAdScene() override
    {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Parses each line as its own JSON document. A file that cannot be opened gives an empty list,
    // while a malformed line throws and fails the test.
    std::vector<Json> Lines(const char* file) const
    {
        std::vector<Json> out;
        std::ifstream in(dir + "/" + file);
        for (std::string line; std::getline(in, line);)
            out.push_back(Json::parse(line));
        return out;
    }

    std::string dir;
};

TEST_F(RewardedAdScene, TheBotWatchesTheChestsRewardedAdToTheEndAndTheOutcomeIsReported)
{
    engine.RegisterScene(0, [] {
        game::BuildGameScene();
        platform::GameObject::Create("Bot")->AddComponent<game::Bot>();
    });
    engine.BuildScene(0);
    auto* bot = engine.scene.FindObjectOfType<game::Bot>();
    ASSERT_NE(bot, nullptr);
    game::AdManager* ads = game::AdManager::Instance;
    ASSERT_NE(ads, nullptr);
    for (int i = 0; i < 600 && !ads->IsRewardReady(); ++i)
        Step(1);
    ASSERT_TRUE(ads->IsRewardReady());
    ASSERT_EQ(game::GameController::instance->CurrentGameState(), game::GameState::Menu);

    // What the ad chest's button does.
    std::vector<std::string> outcome;
    // Both callbacks write to one list, so the comparison below also catches a second call or a
    // payment alongside a refusal.
    game::GameController::instance->TryShowReward(
        "OpenBox", [&](const std::string& p) { outcome.push_back("paid " + p); },
        [&](const std::string& p) { outcome.push_back("not paid " + p); });
    Step(2);
    ASSERT_NE(AdOverlayView::Active(), nullptr);
    // Unscaled time keeps counting even if the game's time scale is zero.
    const float shownAt = Time::unscaledTime();
    bool gameStartedUnderTheAd = false;
    for (int i = 0; i < 1200 && outcome.empty(); ++i) {
        Step(1);
        // Latches, so a single bad frame is enough. The overlay check matters because the bot may
        // rightly start a level once the ad has closed.
        gameStartedUnderTheAd |=
            game::GameController::instance->CurrentGameState() == game::GameState::Game &&
            AdOverlayView::Active() != nullptr;
    }
    ASSERT_EQ(outcome, std::vector<std::string>{"paid OpenBox"});
    EXPECT_GE(Time::unscaledTime() - shownAt, game::Data().ads.network.rewardedSeconds);
    EXPECT_EQ(bot->adWatcher.AdsClosed(), 1);
    EXPECT_FALSE(gameStartedUnderTheAd);
    Step(2);
    EXPECT_EQ(AdOverlayView::Active(), nullptr);

    Analytics::Flush();
    std::vector<Json> ad;
    // rfind from position 0 matches only a prefix; other events are dropped, so the indexes below
    // follow the ad events' file order.
    for (const Json& j : Lines("analytics.jsonl"))
        if (j.at("event").get<std::string>().rfind("video_ads_", 0) == 0)
            ad.push_back(j);
    ASSERT_EQ(ad.size(), 3u);
    EXPECT_EQ(ad[0].at("event"), "video_ads_available");
    // Compares exact text, key order included, which works because ordered_json keeps the order
    // read from the file. The requested "OpenBox" is expected in lower case.
    EXPECT_EQ(ad[0].at("params").dump(),
              R"({"ad_type":"rewarded","placement":"openbox","result":"success","connection":1})");
    EXPECT_EQ(ad[1].at("event"), "video_ads_started");
    EXPECT_EQ(ad[1].at("params").dump(),
              R"({"ad_type":"rewarded","placement":"openbox","result":"start","connection":1})");
    EXPECT_EQ(ad[2].at("event"), "video_ads_watch");
    const Json& w = ad[2].at("params");
    EXPECT_EQ(w.at("ad_type"), "rewarded");
    EXPECT_EQ(w.at("placement"), "openbox");
    EXPECT_EQ(w.at("result"), "watched");
    EXPECT_EQ(w.at("level_number"), 1);
    EXPECT_EQ(w.at("level_name"), "1");
    EXPECT_EQ(w.at("level_type"), "normal");

    std::vector<std::string> social;
    for (const Json& j : Lines("social.jsonl"))
        social.push_back(j.at("call").get<std::string>() +
                         (j.contains("event") ? " " + j.at("event").get<std::string>() : ""));
    // Whole-list equality: any further social call during the ad would fail here.
    EXPECT_EQ(social,
              (std::vector<std::string>{"init", "activate_app", "log_app_event fb_mobile_activate_app"}));
}

} // namespace
