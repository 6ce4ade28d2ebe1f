/*
 * Installs the engine services on a real temporary directory and checks two failures on disk: a
 * damaged save file, which must be survived, and an unusable data directory, which must be
 * reported.
 */
#include "platform/app/EngineServices.h"

#include "platform/save/SaveStore.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform;

namespace {

namespace fs = std::filesystem;

class EngineServicesTest : public testsupport::EngineFixture {
protected:
    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("fp-services-" + std::to_string(::getpid()));
    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// A save file that cannot be read must never stop the game: it is set aside and play starts fresh.
TEST_F(EngineServicesTest, AnUnreadableSaveIsSetAsideAndTheGameStarts)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // services open it.
    std::ofstream(dir / "save.db") << "this is not a database, it is a shopping list: milk, eggs";
    std::string error;
    ASSERT_TRUE(InstallEngineServices(engine, {dir.string(), false}, error)) << error;
    // Getting the default back shows that no value came from the damaged file.
    EXPECT_EQ(Saves::LoadInt("CurrLevelLocation", 7), 7);
    Saves::SaveInt("CurrLevelLocation", 1);
    EXPECT_TRUE(Saves::Sync());
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(dir))
        setAside |= entry.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
    EXPECT_TRUE(setAside);
}

TEST_F(EngineServicesTest, AnUnusableDataDirectoryIsAStartUpError)
{
    std::ofstream(dir / "file") << "x";
    std::string error;
    // A directory cannot be created beneath a regular file, so this path fails whatever the user's
    // permissions.
    EXPECT_FALSE(InstallEngineServices(engine, {(dir / "file" / "sub").string(), false}, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
