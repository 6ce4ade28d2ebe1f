// A window's watch reloads the data files while the game runs: a changed file is read with the loaders of
// start-up and swapped in at the next level start (the next build of the game scene); a broken one keeps
// the running data and shows the loader's message until it loads again. Headless runs never watch.

#include "content/AssetWatch.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/ModelFiles.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "platform/core/Engine.h"
#include "platform/data/DataReader.h"
#include "player/PlayerController.h"
#include "support/ContentScene.h"
#include "ui/CanvasController.h"
#include "ui/LayoutAnimation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Works on a private copy of the data directory, so that files can be edited, cut short and mended
// without touching the shipped ones. A test changes a file through Edit or Write, hands its name
// to AssetWatch::DataFilesChanged itself, and reads the outcome from ShownText and ReloadWaiting.
// NextLevel then rebuilds scene 0, the point at which a waiting reload shows in game::Data() and
// in the live objects. The directory override, the game data and the watch are reached through
// static functions, so the constructor sets them up in order and the destructor resets the watch
// and the override.
class AssetReload : public testsupport::ContentScene {
protected:
    AssetReload()
    {
        // A run that was killed leaves its directory behind, and fs::copy without an overwrite
        // option fails on files that already exist.
        fs::remove_all(_dir);
        fs::copy(AssetPath("data"), _dir, fs::copy_options::recursive);
        // Has to come before the load and the scene build, which are meant to read the copy.
        SetDataDirOverride(_dir.string());
        std::string error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        game::AssetWatch::Reset();
        engine.RegisterScene(0, [] { game::BuildGameScene(); });
        NextLevel();
    }
    ~AssetReload() override
    {
        game::AssetWatch::Reset();
        // Cleared before the directory goes, so that no later load is sent to a path that no
        // longer exists.
        SetDataDirOverride({});
        fs::remove_all(_dir);
    }

    // A fresh game scene, as the next level start loads it.
    void NextLevel()
    {
        SceneManager::LoadScene(0);
        Step(2);
    }
    // Sets the value at `pointer` of the copy's `file`.
    void Edit(const std::string& file, const char* pointer, const nlohmann::json& value)
    {
        const std::string path = (_dir / file).string();
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(path));
        // The assignment creates a missing object key, so a misspelt pointer adds a member instead
        // of failing.
        doc[nlohmann::json::json_pointer(pointer)] = value;
        // The temporary stream closes at the end of the statement, so the new text is on disk
        // before DataFilesChanged is called.
        std::ofstream(path) << doc.dump(2);
    }
    // Replaces the whole file without parsing the text, which lets a test write broken JSON.
    void Write(const std::string& file, const std::string& text)
    {
        std::ofstream((_dir / file).string()) << text;
    }
    // Takes the text as it stands, so that Write can later put back what an edit or a cut
    // replaced.
    std::string Read(const std::string& file)
    {
        std::ifstream in((_dir / file).string());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The test's name keeps the copies apart when tests run side by side in separate processes.
    fs::path _dir = fs::path(testing::TempDir()) /
                    ("reload-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(AssetReload, AChangedDataFileTakesEffectAtTheNextLevelStart)
{
    using Probe = std::function<double()>;
    struct Case {
        const char* file;
        const char* pointer;
        nlohmann::json value;
        Probe probe; ///< what the running game holds
    };
    // Some probes read game::Data() and others the objects built from it, so a reload that reached
    // the data but not the scene would fail here.
    const Case cases[] = {
        {"enemies.json", "/Data/0/health", 61, [] { return game::Data().enemies.Data[0].Health(); }},
        // The first level's part is built from the rebuilt template.
        {"levels.json", "/parts/0/length", 41,
         [] { return game::LevelGenerator::instance->CurrentPart()->Length(); }},
        {"pickups.json", "/coin/value", 7, [] { return game::Data().pickups.coinValue; }},
        {"player.json", "/attackRange", 12,
         [] { return game::GameController::instance->playerController->attackRange; }},
        {"upgrades.json", "/upgrades/0/costs/0", 30,
         [] { return game::PlayerManager::instance->UpgradeConfig.upgrades[0].Costs[0]; }},
    };
    // Edits stay in the copy from row to row; they do not mix, because each row has a file of its
    // own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const double before = c.probe();
        const double value = c.value.get<double>();
        // If the shipped value equalled the new one, the last check would pass without any reload.
        ASSERT_NE(before, value);
        Edit(c.file, c.pointer, c.value);
        game::AssetWatch::DataFilesChanged({c.file});
        EXPECT_EQ(game::AssetWatch::ShownText(), "");
        EXPECT_TRUE(game::AssetWatch::ReloadWaiting());
        // A frame passes with the reload waiting, which shows that it takes a level start, and not
        // just time, to swap the data.
        Step();
        EXPECT_EQ(c.probe(), before) << "the running level keeps its data";
        NextLevel();
        EXPECT_FALSE(game::AssetWatch::ReloadWaiting());
        EXPECT_EQ(c.probe(), value);
    }
}

TEST_F(AssetReload, ABrokenFileKeepsTheRunningDataAndShowsTheLoadersMessageUntilItLoads)
{
    const int health = game::Data().enemies.Data[0].Health();
    // Serves twice: its first half is the row with unclosed JSON, and the whole of it mends the
    // file after each row.
    const std::string good = Read("enemies.json");
    struct Case {
        std::function<void()> breakIt;
        std::string message; ///< the start of the loader's message
    };
    const Case cases[] = {
        {[&] { Edit("enemies.json", "/Data/0/health", "ten"); },
         (_dir / "enemies.json").string() + ": /Data/0/health: expected an integer >= 1, got \"ten\""},
        {[&] { Write("enemies.json", good.substr(0, good.size() / 2)); },
         (_dir / "enemies.json").string() + ":"},
    };
    for (const Case& c : cases) {
        c.breakIt();
        game::AssetWatch::DataFilesChanged({"enemies.json"});
        // Compares the start alone: the cut file's row gives just the path and a colon, leaving
        // the wording of the syntax error open.
        EXPECT_TRUE(game::AssetWatch::ShownText().starts_with(c.message)) << game::AssetWatch::ShownText();
        EXPECT_FALSE(game::AssetWatch::ReloadWaiting());
        NextLevel();
        EXPECT_EQ(game::Data().enemies.Data[0].Health(), health);
        // Mended, it loads: the message goes.
        Write("enemies.json", good);
        game::AssetWatch::DataFilesChanged({"enemies.json"});
        EXPECT_EQ(game::AssetWatch::ShownText(), "");
        // Uses up the mended file's reload, so that the next row starts with nothing waiting.
        NextLevel();
    }
}

TEST_F(AssetReload, ScreenAnimationsTakeEffectAtOnce)
{
    game::AssetWatch* watch = game::AssetWatch::StartIfWanted(false, false);
    ASSERT_NE(watch, nullptr);
    game::CanvasController* cc = game::GameController::instance->canvasController;
    // A reference to the live part, not a copy, so the checks below see its animation being
    // replaced.
    const game::LayoutPart& part = cc->FindLayout(game::LayoutType::Inventory)->layoutParts[0];
    // Holding the old animation keeps it alive, so the new one cannot land at the same address and
    // compare equal.
    const auto before = part.showAnimation;
    Edit("layouts.json", "/animations/7/duration", 6.0); // RiseIn, the inventory's
    game::AssetWatch::DataFilesChanged({"layouts.json"});
    Step(30); // the menu's own show ends first
    ASSERT_NE(part.showAnimation, before);
    EXPECT_EQ(part.showAnimation,
              game::Data().layouts.Find(game::LayoutType::Inventory)->parts[0].showAnimation);
    const auto* rise = dynamic_cast<const game::LayoutAnimationMoveShow*>(part.showAnimation.get());
    ASSERT_NE(rise, nullptr);
    EXPECT_FLOAT_EQ(rise->duration, 6.0f);
    // ShowCopy has to follow too: a copy of the old animation would still have the old duration.
    EXPECT_FLOAT_EQ(dynamic_cast<const game::LayoutAnimationMoveShow*>(part.ShowCopy())->duration, 6.0f);
    EXPECT_FALSE(game::AssetWatch::ReloadWaiting());
}

TEST_F(AssetReload, LevelPartsTheGroundFilesDoNotFitKeepTheRunningPartsWithStartUpsMessage)
{
    std::string error;
    // The part lengths are checked against the loaded ground models. Without this call an edit to
    // 41 m is accepted, as the first test of this fixture shows.
    ASSERT_TRUE(game::LoadModelFiles(error)) << error;
    const std::string levels = (_dir / "levels.json").string();
    struct Case {
        std::function<void(nlohmann::json&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {[](nlohmann::json& doc) { doc["parts"][0]["length"] = 41; },
         "assets/models/level_part_0.glb: node \"Road\" is 28 m long, expected 41 m (part 0's length in " +
             levels + ")"},
        {[](nlohmann::json& doc) {
             // Part 0 again under the unused index 99, since a repeated index is an error of its
             // own; the 17 parts then face 16 ground files.
             nlohmann::json extra = doc["parts"][0];
             extra["index"] = 99;
             doc["parts"].push_back(extra);
         },
         (_dir / "models.json").string() + ": /LevelPart: expected a list of 17 files, one per part of " +
             levels + ", got 16"},
    };
    const std::string good = Read("levels.json");
    for (const Case& c : cases) {
        // Starts from the good text each time, so the second row does not also carry the first
        // row's length.
        nlohmann::json doc = nlohmann::json::parse(good);
        c.edit(doc);
        Write("levels.json", doc.dump(1));
        game::AssetWatch::DataFilesChanged({"levels.json"});
        EXPECT_EQ(game::AssetWatch::ShownText(), c.message);
        EXPECT_FALSE(game::AssetWatch::ReloadWaiting());
        NextLevel();
        EXPECT_EQ(game::Data().levels.size(), 16u);
        EXPECT_EQ(game::Data().levels[0].length, 28.0f);
    }
    game::UnloadModelFiles();
}

TEST_F(AssetReload, AFileTheRunningGameIsWiredToSaysItTakesEffectAfterARestart)
{
    const std::string name = game::Data().weapons[0].item->itemName;
    Edit("items.json", "/Items/0/itemDescription", "edited");
    game::AssetWatch::DataFilesChanged({"items.json"});
    // The text is not empty although the file loaded: it tells that the change is not in the
    // running game.
    EXPECT_EQ(game::AssetWatch::ShownText(),
              (_dir / "items.json").string() + " loaded: it takes effect after a restart");
    EXPECT_FALSE(game::AssetWatch::ReloadWaiting());
    NextLevel();
    EXPECT_NE(game::Data().weapons[0].item->itemDescription, "edited");
    EXPECT_EQ(game::Data().weapons[0].item->itemName, name);
}

TEST_F(AssetReload, OnlyAWindowWatchesTheFiles)
{
    struct Case {
        bool headless, screenshot, watched;
    };
    for (const Case& c : {Case{true, false, false}, Case{true, true, false}, Case{false, true, false},
                          Case{false, false, true}}) {
        EXPECT_EQ(game::AssetWatch::Wanted(c.headless, c.screenshot), c.watched);
        game::AssetWatch* watch = game::AssetWatch::StartIfWanted(c.headless, c.screenshot);
        EXPECT_EQ(watch != nullptr, c.watched);
        EXPECT_EQ(engine.scene.Find("AssetWatch") != nullptr, c.watched);
        // Removes the watch and lets a frame run, so that it does not stay in the scene for a
        // later row's Find.
        if (watch)
            GameObject::Destroy(&watch->gameObject());
        Step();
    }
}

} // namespace
