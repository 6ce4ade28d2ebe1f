/*
 * Checks the audio manager without a sound device, by reading back the log of requests it keeps
 * and the sound bank it plays from. The fixture installs a manager on a fresh engine for each
 * test, so request logs and warnings do not carry over. Play calls are followed by checks on the
 * log, the current playlist or the captured warnings, while the bank is also rendered directly to
 * samples.
 */
#include "platform/audio/AudioManager.h"
#include "platform/audio/SoundBank.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class AudioTest : public testsupport::EngineFixture {
protected:
    // The base fixture is constructed first, so engine already exists when this initialiser runs.
    AudioManager& audio = AudioManager::Install(engine);
};

TEST_F(AudioTest, TheNullOutputRecordsEveryRequestAsMade)
{
    audio.PlayPlaylist("Game");
    audio.PlaySound("Death", "Enemy", 1.0f, 0.0f);
    audio.PlaySound("Explosion", {}, 0.5f, 0.3f);
    // The log keeps call order and mixes kinds: the playlist is entry 0, the two sounds are 1 and
    // 2.
    ASSERT_EQ(audio.Requests().size(), 3u);
    EXPECT_EQ(audio.Requests()[0].kind, AudioRequest::Kind::Playlist);
    EXPECT_EQ(audio.Requests()[0].name, "Game");
    const AudioRequest& boom = audio.Requests()[2];
    EXPECT_EQ(boom.name, "Explosion");
    EXPECT_EQ(boom.variation, "");
    EXPECT_FLOAT_EQ(boom.volume, 0.5f);
    EXPECT_FLOAT_EQ(boom.delay, 0.3f);
    EXPECT_EQ(audio.CurrentPlaylist(), "Game");
}

TEST_F(AudioTest, EveryNameTheGamePlaysIsInTheBank)
{
    struct Name {
        const char* group;
        const char* variation;
    };
    const Name names[] = {{"Victory", ""},           {"TakeDamage", "Player"},   {"TakeDamage", "Enemy"},
                          {"Death", "Player"},       {"Death", "Enemy"},         {"Explosion", ""},
                          {"WeaponEquip", "Pistol"}, {"WeaponEquip", "Machine"}, {"WeaponEquip", "Sniper"},
                          {"GettingChest", ""},      {"ClickButton", ""},        {"Upgrade", ""},
                          {"UI", "Opening"},         {"UI", "CardDeparture"},    {"UI", "ChestShake"},
                          {"UI", "ChestBurst"},      {"UI", "Unlocked"}};
    for (const Name& n : names)
        EXPECT_TRUE(audio.HasSound(n.group, n.variation)) << n.group << "/" << n.variation;
    EXPECT_GE(audio.Bank().FindPlaylist("Menu"), 0);
    EXPECT_GE(audio.Bank().FindPlaylist("Game"), 0);
}

TEST_F(AudioTest, AMissingNameWarnsOnceAndPlaysNothing)
{
    int warnings = 0;
    // The comparison yields 0 or 1, so the sum counts warnings and ignores other levels.
    engine.logger.SetCapture([&](LogLevel l, std::string_view) { warnings += l == LogLevel::Warning; });
    audio.PlaySound("NoSuchSound");
    audio.PlaySound("NoSuchSound");
    audio.PlayPlaylist("NoSuchMusic");
    // One for the sound, although it is asked for twice, and one for the playlist.
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(audio.CurrentPlaylist(), "");
}

TEST_F(AudioTest, TheRequestLogStaysBoundedAndKeepsTheNewest)
{
    for (int i = 0; i < 5000; ++i)
        audio.PlaySound(i % 2 ? "ClickButton" : "Upgrade", {}, static_cast<float>(i) / 5000.0f);
    // 5000 requests go in, so older ones must be dropped. The last has i = 4999, which is odd and
    // so a "ClickButton" at volume 0.9998; the volume tells it from earlier clicks.
    EXPECT_LE(audio.Requests().size(), 2048u);
    EXPECT_EQ(audio.Requests().back().name, "ClickButton");
    EXPECT_FLOAT_EQ(audio.Requests().back().volume, 4999.0f / 5000.0f);
}

TEST_F(AudioTest, SynthesisedClipsAreAudibleAndBounded)
{
    std::vector<float> pcm;
    const SoundBank& bank = audio.Bank();
    for (size_t i = 0; i < bank.Clips().size(); ++i) {
        // The same buffer serves every clip, so Render must replace its contents and not add to
        // them.
        bank.Render(static_cast<int>(i), pcm);
        ASSERT_FALSE(pcm.empty()) << bank.Clips()[i].group;
        float peak = 0.0f;
        for (float v : pcm) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.1f) << bank.Clips()[i].group;
        EXPECT_LE(peak, 1.0f) << bank.Clips()[i].group;
    }
}

} // namespace
