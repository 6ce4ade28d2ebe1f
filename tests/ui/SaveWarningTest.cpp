// A disk that stops taking writes mid-game (full, turned read-only): the game goes on, the player sees a
// warning once, every value stays readable, the kept values reach the file at the next change once the
// disk works again, and the player hears that progress is saved.

#include "ui/SaveWarning.h"

#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class SaveWarningTest : public testsupport::EngineFixture {
protected:
    SaveWarningTest()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-savewarn-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        SaveOpenResult opened = InstallSaveServices(engine, dir);
        EXPECT_TRUE(opened) << opened.error;
        db = opened.database;
        engine.logger.SetCapture([this](LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
        std::string error;
        EXPECT_TRUE(Localization::LoadLanguage("en", error)) << error; // the shipped texts, as the game has
        failingText = Localization::Translate(game::SaveWarning::kFailingTerm);
        recoveredText = Localization::Translate(game::SaveWarning::kRecoveredTerm);
        warning = GameObject::Create("SaveWarning")->AddComponent<game::SaveWarning>();
    }
    ~SaveWarningTest() override
    {
        engine.logger.SetCapture({});
        Localization::Clear();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int Count(std::string_view text) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l.second.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    /// Lets the writer handle what the frame saved, then runs the frame that notices.
    void Settle()
    {
        Step();
        db->WaitForCommits();
        Step();
    }

    std::string dir;
    std::string failingText, recoveredText;
    std::shared_ptr<SaveDatabase> db;
    game::SaveWarning* warning = nullptr;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

TEST_F(SaveWarningTest, AFailingDiskIsShownOnceAndNothingSavedIsLost)
{
    Saves::SaveInt("CurrMoney", 10);
    Saves::SaveInt("CurrLevelLocation", 2);
    Settle();
    EXPECT_FALSE(warning->Failing());

    db->InjectWriteFailures(true);
    Saves::SaveInt("CurrMoney", 20);
    Saves::SaveInt("CurrLevelLocation", 3);
    Settle();
    EXPECT_TRUE(warning->Failing());
    EXPECT_EQ(Count(failingText), 1);
    EXPECT_EQ(Count("save: cannot write"), 1) << "the log says what failed, once";
    EXPECT_EQ(Saves::LoadInt("CurrMoney", 0), 20) << "the game plays on with the values it has";

    for (int i = 0; i < 5; ++i) {
        Saves::SaveInt("CurrMoney", 21 + i);
        Settle();
    }
    EXPECT_EQ(Count(failingText), 1) << "shown once per failure, not per write";

    {
        // What the file held before the failure is still there, and nothing failed was half written.
        SaveOpenResult other = SaveDatabase::Open(dir);
        ASSERT_TRUE(other) << other.error;
        EXPECT_EQ(other.database->GetInt(SaveTable::SaveStore, "CurrMoney", -1), 10);
        EXPECT_EQ(other.database->GetInt(SaveTable::SaveStore, "CurrLevelLocation", -1), 2);
    }

    db->InjectWriteFailures(false);
    Saves::SaveInt("CountSimpleBox", 1); // the next change writes the kept ones first
    Settle();
    EXPECT_FALSE(warning->Failing());
    EXPECT_EQ(Count(recoveredText), 1);
    ASSERT_TRUE(Saves::Sync());

    SaveOpenResult reopened = SaveDatabase::Open(dir);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.database->GetInt(SaveTable::SaveStore, "CurrMoney", -1), 25);
    EXPECT_EQ(reopened.database->GetInt(SaveTable::SaveStore, "CurrLevelLocation", -1), 3);
    EXPECT_EQ(reopened.database->GetInt(SaveTable::SaveStore, "CountSimpleBox", -1), 1);
}

} // namespace
