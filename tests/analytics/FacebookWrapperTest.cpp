// The social SDK's start-up through FacebookWrapper: the activation report and its app event in
// social.jsonl, the already-initialised path of a reloaded scene, a failed initialisation, and the game
// freezing while it is hidden.

#include "analytics/FacebookWrapper.h"

#include "platform/core/GameObject.h"
#include "platform/save/SaveStore.h"
#include "platform/save/Settings.h"
#include "platform/sdk/LocalSocialSdk.h"
#include "support/EngineFixture.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Runs the wrapper against the local social SDK, which writes its calls to a file in a temporary
// directory of its own. Tests read that file back to check the order of calls, and use the SDK's
// counters for the totals.
class SocialTest : public testsupport::EngineFixture {
protected:
    SocialTest()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-social-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string and not a
        // constant. It returns null on failure, which leaves dir empty and fails the check below.
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(dir.empty());
        InstallSaveServices(engine, SaveDatabase::CreateInMemory());
        LocalSocialDef def;
        def.dataDir = dir;
        def.sessionId = "session-1";
        // A fixed time in milliseconds makes the event's timestamp predictable; the final 250
        // shows up as its .250 fraction.
        def.clock = [] { return int64_t{1714555800250}; };
        social = &InstallSocialSdk(engine, def);
        engine.logger.SetCapture([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error)
                errors.emplace_back(line);
        });
    }
    ~SocialTest() override
    {
        // The callback writes to the errors member, which is destroyed before the engine in the
        // base class. It is removed first so that a late log line cannot reach a dead vector.
        engine.logger.SetCapture({});
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which matters inside a
        // destructor.
        fs::remove_all(dir, ec);
    }
    std::vector<nlohmann::ordered_json> Lines() const
    {
        // Reads the file afresh on each call, so the result covers everything written so far. A
        // missing file gives an empty list, and a line that is not valid JSON throws and fails the
        // test.
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(dir + "/social.jsonl");
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        for (const auto& j : Lines())
            out.push_back(j.at("call").get<std::string>());
        return out;
    }

    std::string dir;
    LocalSocialSdk* social = nullptr;
    std::vector<std::string> errors;
};

TEST_F(SocialTest, AFreshStartReportsActivationAndTheActivateAppEvent)
{
    GameObject::Create("FacebookWrapper")->AddComponent<game::FacebookWrapper>();
    EXPECT_EQ(social->ActivateCalls(), 0); // initialisation finishes on a later frame
    Step(2);
    EXPECT_TRUE(social->IsInitialized());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "activate_app", "log_app_event"}));
    // Kept in a variable because the reference below points into it; taking back() of the
    // temporary directly would leave it dangling.
    const auto lines = Lines();
    const auto& ev = lines.back();
    EXPECT_EQ(ev.at("event"), "fb_mobile_activate_app");
    EXPECT_TRUE(ev.at("value").is_null());
    // Compares the exact text including the order of keys, which holds because ordered_json keeps
    // the order in the file instead of sorting.
    EXPECT_EQ(ev.at("params").dump(),
              R"({"fb_content_id":"initialized","fb_description":"initialized app!","fb_success":"1"})");
    EXPECT_EQ(ev.at("session"), "session-1");
    EXPECT_EQ(ev.at("time"), "2024-05-01T09:30:00.250Z");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SocialTest, WithTheSdkAlreadyUpAReloadedSceneOnlyReportsActivation)
{
    // The scene is registered as a function, so loading it again creates a new wrapper while the
    // SDK, owned by the engine, stays initialised.
    engine.RegisterScene(
        0, [] { GameObject::Create("FacebookWrapper")->AddComponent<game::FacebookWrapper>(); });
    engine.BuildScene(0);
    Step(2);
    engine.RequestSceneLoad(0);
    Step(3);
    // Over two loads the SDK is initialised once, activation is reported twice, and the app event
    // is sent only with the first start.
    EXPECT_EQ(social->InitCalls(), 1);
    EXPECT_EQ(social->ActivateCalls(), 2);
    EXPECT_EQ(social->AppEvents(), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "activate_app", "log_app_event", "activate_app"}));
}

TEST_F(SocialTest, AFailedInitialisationIsLoggedAndReportsNothing)
{
    // Set before the wrapper exists, so that its one attempt to initialise already finds the
    // failure switched on.
    StoredSettings::SetInt(LocalSocialSdk::KEY_FAIL_INIT, 1);
    GameObject::Create("FacebookWrapper")->AddComponent<game::FacebookWrapper>();
    Step(3);
    EXPECT_EQ(social->ActivateCalls(), 0);
    EXPECT_EQ(social->AppEvents(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Failed to Initialize the Facebook SDK"), std::string::npos);
}

TEST_F(SocialTest, LosingFocusFreezesTheGameAndRegainingItRunsAtFullSpeed)
{
    GameObject::Create("FacebookWrapper")->AddComponent<game::FacebookWrapper>();
    Step(2);
    // Any value other than 1 will do: it shows that regaining focus sets full speed and does not
    // restore the earlier scale.
    Time::SetTimeScale(0.5f);
    engine.SetFocus(false);
    Step(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    // Ten more frames must leave the game clock on this value, which shows that the zero scale
    // really stops time.
    const float frozen = Time::time();
    Step(10);
    EXPECT_FLOAT_EQ(Time::time(), frozen);
    engine.SetFocus(true);
    Step(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f); // whatever it was before
}

} // namespace
