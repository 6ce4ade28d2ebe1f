// The content's data files and what is built from them: the loaders reject bad files with one message
// naming file, field and expectation, and every level part template carries what the flow needs. The bot's
// play through the assembled scene is in tests/bot.

#include "ai/AICharacter.h"
#include "ai/AttackCaster.h"
#include "ai/SimpleToilet.h"
#include "combat/ITargetable.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/GameTemplates.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "flow/PartDoor.h"
#include "flow/SpawnPoint.h"
#include "platform/app/EngineServices.h"
#include "platform/data/DataReader.h"
#include "platform/nav/NavMeshSourceBox.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Sprite.h"
#include "player/PlayerController.h"
#include "support/ContentScene.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace platform;

// Follows the content from JSON text to live objects. The ContentData tests give the loaders the
// shipped files, literal text through DataReader::FromText, or a copy of the data directory
// changed by EditedData, and compare the start of the error with the expected file, field and
// rule. DropEntries and Set build the edits that EditedData applies. The ContentScene tests then
// instantiate templates and build the game scene, to see the values arrive in colliders, strikes
// and the player. A load leaves its result in game::Data(), so what a test reads there depends on
// the load before it.
TEST(ContentData, ShippedFilesLoad)
{
    std::string error;
    ASSERT_TRUE(game::LoadGameData(error)) << error;
    const game::GameData& d = game::Data();
    EXPECT_GE(d.levels.size(), 16u);
    for (const game::LevelPartData& p : d.levels) {
        // The same 25 to 45 m that LoadLevelData enforces with an error further down.
        EXPECT_GE(p.length, 25.0f);
        EXPECT_LE(p.length, 45.0f);
        EXPECT_GE(p.spawnPoints.size(), 3u);
        EXPECT_LE(p.spawnPoints.size(), game::kMaxSpawnPoints);
    }
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(d.weapons.empty());
    for (const game::WeaponData& w : d.weapons) {
        const std::string& shot = w.item->ShotAudio;
        // A weapon with a shot sound outside these eight names fails here until the name is added.
        EXPECT_TRUE(shot == "ShotRifle" || shot == "ShotPistol" || shot == "ShotMachine" ||
                    shot == "ShotSniper" || shot == "ShotRevolver" || shot == "ShotShotgun" ||
                    shot == "ShotSmg" || shot == "ShotBlaster")
            << shot;
    }
}

TEST(ContentData, TheItemDatabaseCoversEveryRarityAndWeaponType)
{
    std::string error;
    ASSERT_TRUE(game::LoadGameData(error)) << error;
    const game::GameData& d = game::Data();
    EXPECT_GE(d.weapons.size(), 8u);
    EXPECT_EQ(d.weapons.front().item->itemCost, 0); // the default rifle is free
    platform::SpriteAtlas sprites;
    ASSERT_TRUE(platform::LoadDefaultSprites(sprites, false, error)) << error;
    // Sets drop duplicates, so their sizes count the different values: eight weapons of which two
    // share a look would give seven looks.
    std::set<int> rarities, types, looks;
    std::set<std::string> icons;
    for (const game::WeaponData& w : d.weapons) {
        rarities.insert(static_cast<int>(w.item->itemRarity));
        types.insert(static_cast<int>(w.item->weaponType));
        looks.insert(static_cast<int>(w.model));
        icons.insert(w.item->itemIcon);
        EXPECT_NE(sprites.Find(w.item->itemIcon), nullptr) << w.item->itemName << ": " << w.item->itemIcon;
    }
    // All four rarities and all three weapon types have to be in use, so removing the last weapon
    // of one of them fails here.
    EXPECT_EQ(rarities.size(), 4u);
    EXPECT_EQ(types.size(), 3u);
    EXPECT_EQ(looks.size(), d.weapons.size()) << "each weapon is its own gun";
    EXPECT_EQ(icons.size(), d.weapons.size()) << "each weapon has its own icon";
    ASSERT_FALSE(d.resources.empty());
    // One colour for each of the four rarities counted above.
    EXPECT_EQ(d.items.rarityColors.size(), 4u);
    // The database holds the weapons and the resources together, with nothing left out and nothing
    // added.
    ASSERT_EQ(d.items.database.size(), d.weapons.size() + d.resources.size());
    for (size_t i = 0; i < d.items.database.size(); ++i) {
        // An item's id is its position in the database, so the ids run from 0 without gaps or
        // repeats.
        EXPECT_EQ(d.items.database[i]->ItemId, static_cast<int>(i));
        EXPECT_NE(sprites.Find(d.items.database[i]->itemIcon), nullptr) << d.items.database[i]->itemName;
    }
    EXPECT_GE(d.pickups.coinValue, 1);
    // Equal bounds are allowed and give a fixed amount; an inverted range is refused by the
    // loader, as the pickups text below shows.
    EXPECT_GE(d.toiletLoot.coinsMax, d.toiletLoot.coinsMin);
}

TEST(ContentData, BadFilesNameFileFieldAndExpectation)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // The smallest valid set, three points with one boss, shared so that a level text is wrong
    // just where its row means it to be.
    const char* spawns =
        R"("spawnPoints": [{"x": 0, "z": 10, "isBoss": false}, {"x": 1, "z": 12, "isBoss": false},
                                             {"x": -1, "z": 14, "isBoss": true}])";
    // A part without faults. Put alone in a file, it fails because a level file needs at least
    // three parts.
    std::string ok = std::string(R"({"index": 0, "length": 30, "cover": [], )") + spawns + "}";
    // Three parts satisfy the minimum, but all have index 0; the second is the first to repeat it,
    // hence /parts/1/index in the message.
    std::string three = "[" + ok + "," + ok + "," + ok + "]";
    // One boss at z 8 and twelve more points at z 9 to 20 make 13, one above the limit of 12. All
    // lie within the part's 30 m, so the count is the fault.
    std::string thirteen = R"({"x": 0, "z": 8, "isBoss": true})";
    for (int i = 1; i < 13; ++i)
        thirteen += R"(, {"x": 0, "z": )" + std::to_string(8 + i) + R"(, "isBoss": false})";
    // Pairs of a text and the start of its error. The trailing {} entries bring the array up to
    // three parts and are incomplete themselves, so these rows also require the loader to stop at
    // the first fault, in part 0.
    const std::string cases[][2] = {
        {R"({"parts": [)" + ok + "]}", "levels.json: /parts: expected an array of at least 3"},
        {R"({"parts": )" + three + "}", "levels.json: /parts/1/index: expected an index no other part has"},
        {R"({"parts": [{"index": 0, "length": 50, "cover": [], )" + std::string(spawns) + "}, {}, {}]}",
         "levels.json: /parts/0/length: expected a number in 25..45"},
        {R"({"parts": [{"index": 0, "length": 30, "cover": [], "spawnPoints": [{"x": 0, "z": 10, "isBoss": false},
             {"x": 1, "z": 12, "isBoss": false}, {"x": -1, "z": 14, "isBoss": false}]}, {}, {}]})",
         "levels.json: /parts/0/spawnPoints: expected at least one spawn point"},
        {R"({"parts": [{"index": 0, "length": 30, "cover": [{"kind": "sofa", "x": 0, "z": 10}], )" +
             std::string(spawns) + "}, {}, {}]}",
         "levels.json: /parts/0/cover/0/kind: expected \"crates\", \"barrier\", \"pipes\", \"hedge\", "
         "\"bench\", \"fountain\" or \"planter\", got \"sofa\""},
        {R"({"parts": [{"index": 0, "length": 30, "theme": "beach", "cover": [], )" + std::string(spawns) +
             "}, {}, {}]}",
         "levels.json: /parts/0/theme: expected \"street\" or \"park\", got \"beach\""},
        {R"({"parts": [{"index": 0, "length": 30, "theme": 2, "cover": [], )" + std::string(spawns) +
             "}, {}, {}]}",
         "levels.json: /parts/0/theme: expected a string"},
        {R"({"parts": [{"index": 0, "length": 30, "cover": [], "spawnPoints": [)" + thirteen + "]}, {}, {}]}",
         "levels.json: /parts/0/spawnPoints: expected 3 to 12 spawn points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[1]);
        // The name given here stands in the messages where a path would; nothing is read from
        // disk.
        DataReader r = DataReader::FromText(c[0], "levels.json");
        std::vector<game::LevelPartData> out;
        EXPECT_FALSE(game::LoadLevelData(r, out));
        // rfind with position 0 looks at the start of the string alone, so this is a prefix test;
        // the text after the expected part may vary.
        EXPECT_EQ(r.Error().rfind(c[1], 0), 0u) << r.Error();
    }

    // The weapon's other fields are filled in, so that the unknown type "Laser" is what the loader
    // stops at.
    DataReader items = DataReader::FromText(
        R"({"Items": [{"itemName": "Rifle", "itemCost": 0, "itemRarity": "Common", "weaponType": "Laser",
           "damage": 10, "rate": 0.2, "ShotAudio": "ShotRifle", "model": "Rifle", "recoilForce": 0.5,
           "bulletSpread": 1, "bulletImpulse": 1.5}]})",
        "items.json");
    std::vector<game::WeaponData> weapons;
    EXPECT_FALSE(game::LoadWeaponData(items, weapons));
    EXPECT_EQ(items.Error().rfind("items.json: /Items/0/weaponType: expected", 0), 0u) << items.Error();

    // The rest of items.json: the rarity colours and the resources.
    DataReader catalogue = DataReader::FromText(
        R"({"rarityColors": ["#FFFFFF", "#000000", "red", "#123456"], "Resources": []})", "items.json");
    // A local object, so that the refused loads below do not write into the data behind
    // game::Data().
    game::GameData data;
    EXPECT_FALSE(game::LoadItemCatalogue(catalogue, data));
    // "red" is the third of four entries, hence index 2; the count of four is right, so the
    // colour's form is what fails.
    EXPECT_EQ(catalogue.Error().rfind("items.json: /rarityColors/2: expected a colour", 0), 0u)
        << catalogue.Error();

    // The coin range [3, 1] has its maximum below its minimum, and the error points at the second
    // number, index 1.
    DataReader pickups = DataReader::FromText(
        R"({"coin": {"value": 5, "sound": "PickupCoin"}, "experience": {"xp": 10, "sound": "PickupExperience"},
           "loot": {"Toilet": {"coins": [3, 1], "experience": [1, 2], "radius": 1}, "Boss": {}}})",
        "pickups.json");
    EXPECT_FALSE(game::LoadPickupData(pickups, data));
    EXPECT_EQ(pickups.Error().rfind("pickups.json: /loot/Toilet/coins/1: expected", 0), 0u)
        << pickups.Error();

    // "Lava" is not among the layers of the same file. The message names the pair and not the
    // element within it.
    DataReader physics = DataReader::FromText(
        R"({"layers": [{"index": 8, "name": "Road"}], "ignoredPairs": [["Road", "Lava"]], "enemyCastMask": [],
           "enemyAttackMask": []})",
        "physics.json");
    game::PhysicsData pd;
    EXPECT_FALSE(game::LoadPhysicsData(physics, pd));
    EXPECT_EQ(physics.Error().rfind("physics.json: /ignoredPairs/0: expected layer names defined above", 0),
              0u)
        << physics.Error();
}

// A copy of the shipped data with one file edited, loaded the way start-up loads it.
class EditedData {
public:
    // Names the directory after the running test and clears what an interrupted run may have left,
    // since fs::copy does not overwrite existing files.
    EditedData()
    {
        namespace fs = std::filesystem;
        _dir = fs::path(testing::TempDir()) /
               ("edited-data-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(_dir);
        fs::copy(AssetPath("data"), _dir, fs::copy_options::recursive);
    }
    ~EditedData()
    {
        // Clears the override before the directory it may point to is deleted.
        SetDataDirOverride({});
        std::filesystem::remove_all(_dir);
    }

    /// Loads the copy with `file` changed by `edit`; the start-up error, empty when it loads.
    std::string LoadWith(const std::string& file, const std::function<void(nlohmann::json&)>& edit)
    {
        // Begins with a fresh copy on each call, so an edit made for one row is gone in the next,
        // even when both change different files.
        std::filesystem::remove_all(_dir);
        std::filesystem::copy(AssetPath("data"), _dir, std::filesystem::copy_options::recursive);
        const std::string path = (_dir / file).string();
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(path));
        edit(doc);
        // The temporary stream is closed at the end of the statement, so the loader below finds
        // the complete text.
        std::ofstream(path) << doc.dump(2);
        // The override lasts for this one load. What the load put into game::Data() stays after it
        // is lifted, and some tests go on to use it.
        SetDataDirOverride(_dir.string());
        std::string error;
        // The returned flag is not needed: the callers compare the error itself and expect an
        // empty string after a good load.
        game::LoadGameData(error);
        SetDataDirOverride({});
        return error;
    }

    /// How start-up names `file` of the copy in its messages.
    std::string Name(const std::string& file) const { return (_dir / file).string(); }

private:
    std::filesystem::path _dir;
};

// Drops the entries of the array at `pointer` whose `key` is `value`.
std::function<void(nlohmann::json&)> DropEntries(const char* pointer, const char* key, const char* value)
{
    // Captures the pointers, not the characters behind them, so the arguments have to outlive the
    // returned function; string literals do.
    return [=](nlohmann::json& doc) {
        // A copy of the array, because the original is overwritten below. at() throws when the
        // pointer leads nowhere, so an array that was moved or renamed does not go unnoticed.
        const nlohmann::json list = doc.at(nlohmann::json::json_pointer(pointer));
        nlohmann::json kept = nlohmann::json::array();
        for (const nlohmann::json& e : list)
            if (e.at(key).get<std::string>() != value)
                kept.push_back(e);
        // When no entry matches, the array goes back unchanged, the load succeeds, and the test
        // that expected an error fails.
        doc[nlohmann::json::json_pointer(pointer)] = kept;
    };
}

// Sets the value at `pointer`.
std::function<void(nlohmann::json&)> Set(const char* pointer, nlohmann::json value)
{
    // Also creates what is missing: "/Toliet" adds a new key, and "/ParkLeft/3" on a list of three
    // appends a fourth entry. The pointer text has to outlive the returned function.
    return [=](nlohmann::json& doc) { doc[nlohmann::json::json_pointer(pointer)] = value; };
}

TEST(ContentData, NamesThatOneFileNeedsFromAnotherAreCheckedAtLoad)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    // Each row breaks a reference between files or between fields and expects the error where the
    // name or number stands. In the strike row, an attack range of 2.5 is more than the 1.9 that
    // the strike reaches, and the range is the field reported.
    const Case cases[] = {
        {"no Health track", "upgrades.json", DropEntries("/upgrades", "type", "Health"),
         "/upgrades: expected a track of type \"Health\""},
        {"no Damage track", "upgrades.json", DropEntries("/upgrades", "type", "Damage"),
         "/upgrades: expected a track of type \"Damage\""},
        {"no Income track", "upgrades.json", DropEntries("/upgrades", "type", "Income"),
         "/upgrades: expected a track of type \"Income\""},
        {"no experience curve", "curves.json", Set("/curves/0/name", "XpBar"),
         "/curves: expected a curve named \"ExpBar\""},
        {"no toilet brain", "brains.json", DropEntries("/AIBrains", "name", "Toilet"),
         "/AIBrains: expected a brain named \"Toilet\""},
        {"no boss brain", "brains.json", DropEntries("/AIBrains", "name", "Boss"),
         "/AIBrains: expected a brain named \"Boss\""},
        {"quest reward of an unknown weapon", "quests.json",
         Set("/chains/0/quests/2/reward/Items/0/item", "Bazooka"),
         "/chains/0/quests/2/reward/Items/0/item: expected"},
        {"strike short of a raised attack range", "brains.json",
         Set("/AIBrains/0/transitions/2/state/attackRange", 2.5),
         "/AIBrains/0/transitions/2/state/attackRange: expected at most 1.9, the reach of the brain's "
         "strike"},
        {"player attack range of nothing", "player.json", Set("/attackRange", 0),
         "/attackRange: expected a number in 1..100"},
        {"shot sound the bank lacks", "items.json", Set("/Items/1/ShotAudio", "ShotPistoll"),
         "/Items/1/ShotAudio: expected a sound group of the sound bank"},
        {"coin sound the bank lacks", "pickups.json", Set("/coin/sound", "Coin"),
         "/coin/sound: expected a sound group of the sound bank"},
        {"orb sound the bank lacks", "pickups.json", Set("/experience/sound", ""),
         "/experience/sound: expected a sound group of the sound bank"},
    };
    EditedData data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = data.LoadWith(c.file, c.edit);
        // The expected text starts with the path of the edited file, so an error that blames the
        // other file of the pair fails too.
        EXPECT_EQ(error.rfind(data.Name(c.file) + ": " + c.message, 0), 0u) << error;
    }
    // The control: an unedited copy loads, so the refusals above come from the edits and not from
    // the copying.
    EXPECT_EQ(data.LoadWith("upgrades.json", [](nlohmann::json&) {}), "") << "the shipped data loads";
}

TEST(ContentData, ValuesThatWouldBreakPlayAreRefusedAtLoad)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    // These values have the right type and fail on their range alone. The padded text asks for a
    // width of 1000000000 where 64 is the limit; formatting it would produce a string of a billion
    // characters.
    const Case cases[] = {
        {"a Health level of nothing", "upgrades.json", Set("/upgrades/0/values/0", 0),
         "/upgrades/0/values/0: expected a number in 1..1000000"},
        {"a Damage level of nothing", "upgrades.json", Set("/upgrades/1/values/2", 0),
         "/upgrades/1/values/2: expected a number in 0.01..1000"},
        {"a weapon that takes nothing", "items.json", Set("/Items/0/damage", 0),
         "/Items/0/damage: expected a number in 0.01..100000"},
        {"a coin worth a hundred million", "pickups.json", Set("/coin/value", 100000000),
         "/coin/value: expected an integer in 0..10000"},
        {"an orb worth a hundred million", "pickups.json", Set("/experience/xp", 100000000),
         "/experience/xp: expected an integer in 0..10000"},
        {"a quest reward of two billion experience", "quests.json",
         Set("/chains/0/quests/0/reward/Experience", 2000000000),
         "/chains/0/quests/0/reward/Experience: expected an integer in 0..10000"},
        {"a text padded to a billion characters", "localisation/en.json",
         Set("/terms/XP_GAINED", "+{0:>1000000000}xp"),
         "/terms/XP_GAINED: expected widths and precisions of at most 64"},
    };
    EditedData data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = data.LoadWith(c.file, c.edit);
        EXPECT_EQ(error.rfind(data.Name(c.file) + ": " + c.message, 0), 0u) << error;
    }
}

TEST(ContentData, EveryDrawnModelNamesItsFileInModelsJson)
{
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    // The path "models/../data/ads.glb" starts with models/ and ends in .glb, so a check of its
    // two ends alone would accept it. The row with one look too many turns a list of three into
    // four, and the error then names the list, not the entry.
    const Case cases[] = {
        {"a model without its file", [](nlohmann::json& doc) { doc.erase("Coin"); }, "/Coin: expected"},
        {"a file name that is not a string", Set("/Toilet", 3), "/Toilet: expected a string"},
        {"a text glTF", Set("/Boss", "models/boss.gltf"),
         "/Boss: expected a file in models/ ending in .glb, got \"models/boss.gltf\""},
        {"a file outside the models", Set("/Impact", "models/../data/ads.glb"),
         "/Impact: expected a file in models/ ending in .glb"},
        {"one look too many", Set("/ParkLeft/3", "models/park_left_0.glb"),
         "/ParkLeft: expected a list of 3 files, got 4"},
        {"a bad file in a list", Set("/BuildingRight/1", ""), "/BuildingRight/1: expected a file in models/"},
        {"a misspelt model", Set("/Toliet", "models/toilet.glb"), "/Toliet: expected the name of a model"},
        {"the breakaways' burst without its file", [](nlohmann::json& doc) { doc.erase("CardboardBurst"); },
         "/CardboardBurst: expected"},
        {"the sky's blimp in a text glTF", Set("/Blimp", "models/blimp.gltf"),
         "/Blimp: expected a file in models/ ending in .glb"},
    };
    EditedData data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = data.LoadWith("models.json", c.edit);
        EXPECT_EQ(error.rfind(data.Name("models.json") + ": " + c.message, 0), 0u) << error;
    }
    // A good load has to come last, because the lookups below read what it left in game::Data().
    EXPECT_EQ(data.LoadWith("models.json", [](nlohmann::json&) {}), "");
    EXPECT_EQ(game::Data().models.at("Toilet"), "models/toilet.glb");
    // A model with several looks is stored once per file, under its name, a space and the index
    // from 0: "ParkRight 2" is the third look.
    EXPECT_EQ(game::Data().models.at("ParkRight 2"), "models/park_right_2.glb");
    EXPECT_EQ(game::Data().models.at("Cloud"), "models/cloud.glb");
}

using testsupport::ContentScene;

TEST_F(ContentScene, EveryLevelPartTemplateHasWhatTheFlowNeeds)
{
    const int road = Layers::NameToLayer("Road");
    // The cast mask comes from physics.json, so the rays below see the layers that the data gives
    // the enemies.
    const LayerMask cast = game::MaskOf(game::Data().physics.enemyCastMask);
    // Where the next part starts along the road; it grows with each part so that they stand one
    // behind another.
    float z = 0.0f;
    for (const Template& t : game::Templates().levelParts) {
        SCOPED_TRACE(t.name);
        GameObject* go = Instantiate(t, {0, 0, z});
        auto* part = go->GetComponent<game::LevelPart>();
        // The assertions stop the test before the pointers are used below.
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->door, nullptr);
        ASSERT_NE(part->navMesh, nullptr);
        EXPECT_GE(part->Length(), 25.0f);
        EXPECT_LE(part->Length(), 45.0f);
        // Counts the boss points on the instantiated part rather than in the data, so a flag lost
        // while building the template shows up.
        int bosses = 0;
        for (game::SpawnPoint* s : part->spawnPoints)
            bosses += s->isBoss ? 1 : 0;
        EXPECT_GE(bosses, 1);
        EXPECT_TRUE(part->door->leftDoor && part->door->rightDoor && part->door->lockCollider);
        GameObject* finish = nullptr;
        bool hasRoad = false;
        // Looks at direct children alone: a finish or a road nested deeper would not be found.
        for (Transform* c : go->transform().children()) {
            if (c->gameObject().CompareTag("Finish"))
                finish = &c->gameObject();
            // One and the same child has to have the road's layer, a box collider and a nav mesh
            // source; spread over several children they do not count.
            if (c->gameObject().layer() == road && c->gameObject().GetComponent<BoxCollider>() &&
                c->gameObject().GetComponent<NavMeshSourceBox>())
                hasRoad = true;
        }
        ASSERT_NE(finish, nullptr);
        // The local position is measured from the part's own origin, so the comparison holds
        // wherever the part stands.
        EXPECT_GT(finish->transform().localPosition().z, part->Length()); // behind the door
        EXPECT_TRUE(finish->GetComponent<BoxCollider>()->isTrigger());
        EXPECT_TRUE(hasRoad);
        // The part bakes a walkable mesh around its cover.
        EXPECT_TRUE(part->navMesh->BuildNavMesh());
        // Each cover blocks sight down the road at its own x, and nothing on it can be aimed at.
        Physics::SyncTransforms();
        // The distance of t from the first template is its index, which finds the matching data.
        // This needs t to be a reference into levelParts and the templates to be in the order of
        // the levels.
        const game::LevelPartData& data =
            game::Data().levels[static_cast<size_t>(&t - &game::Templates().levelParts[0])];
        for (const game::CoverData& c : data.cover) {
            RaycastHit hit;
            // Starts 0.5 m into the part, 0.8 m above the ground, and runs along +z at the cover's
            // x. Triggers are ignored, so they cannot be hit in place of a cover.
            ASSERT_TRUE(Physics::Raycast({c.x, 0.8f, z + 0.5f}, {0, 0, 1}, hit, part->Length(), cast,
                                         QueryTriggerInteraction::Ignore));
            // Where two covers share an x, the ray stops at the nearer one, which satisfies the
            // check for both.
            EXPECT_EQ(hit.collider->gameObject().name(), "Cover");
            // The search covers the hit object and those above it, so a targetable component on a
            // parent of the cover would fail as well.
            EXPECT_EQ(hit.collider->GetComponentInParent<game::ITargetable>(), nullptr);
        }
        // Leaves 10 m between parts, so that one part's finish, which lies beyond its length, has
        // room before the next: after a 30 m part at 0 the next starts at 40.
        z += part->Length() + 10.0f;
    }
    // Runs frames with all the parts in place, so that their components are also started and
    // updated.
    Step(2);
}

// A designer who gives an enemy a longer reach in brains.json gets a strike that lands that far, and the
// character's attack range follows player.json.
TEST_F(ContentScene, ReachesComeFromTheData)
{
    EditedData data;
    ASSERT_EQ(data.LoadWith("brains.json",
                            [](nlohmann::json& doc) {
                                // Both edits are needed together: a range of 3.0 is refused with
                                // the shipped strike, which reaches 1.9, and fits the lengthened
                                // one.
                                Set("/AIBrains/0/transitions/2/state/attackRange", 3.0)(doc);
                                Set("/AIBrains/0/strike/length", 2.5)(doc); // reaches 3.1 m
                            }),
              "");
    // Instantiated after the load, since the strike has to have the edited length.
    GameObject* toilet = Instantiate(game::Templates().toilet, {0, 0, 0});
    GameObject* player = GameObject::Create("Player");
    player->SetLayer(Layers::NameToLayer("Player"));
    // The capsule's near side is at 2.9 - 0.35 = 2.55 m, out of the shipped reach of 1.9 and
    // within the new 3.1, so a hit proves that the edit arrived.
    player->transform().SetPosition({0, 0, 2.9f}); // inside the raised range
    auto* body = player->AddComponent<CapsuleCollider>();
    body->SetRadius(0.35f);
    body->SetHeight(1.8f);
    body->SetCenter({0, 0.9f, 0});
    // The objects were placed without a frame in between, so physics has to take over their
    // positions before the cast.
    Physics::SyncTransforms();
    auto* enemy = toilet->GetComponent<game::SimpleToilet>();
    ASSERT_NE(enemy, nullptr);
    Collider* struck = nullptr;
    EXPECT_TRUE(enemy->attackCaster->Cast(toilet->transform().forward(), struck));
    // Compares the collider itself, so a strike that ended on something else does not pass.
    EXPECT_EQ(struck, body);

    // LoadWith copies the shipped files again, so the brain edits above are gone and player.json
    // is the one file changed.
    ASSERT_EQ(data.LoadWith("player.json", Set("/attackRange", 12.0)), "");
    engine.RegisterScene(0, [] { game::BuildGameScene(); });
    // The scene is built from the data just loaded; the check then reads the live player, not
    // game::Data().
    engine.BuildScene(0);
    EXPECT_FLOAT_EQ(game::GameController::instance->playerController->attackRange, 12.0f);
}

} // namespace
