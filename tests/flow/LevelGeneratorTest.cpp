#include "flow/LevelGenerator.h"

#include "flow/EnemyManager.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "flow/LevelPart.h"
#include "flow/PartDoor.h"
#include "flow/SpawnPoint.h"
#include "platform/math/Rotation.h"
#include "platform/save/SaveStore.h"

#include <cmath>

using namespace game;
using platform::Vector3;

namespace {

class LevelGeneratorTest : public gametest::GameFixture {
protected:
    /// Six templates with indices 10..15 and lengths 25..45; a controller owning the generator.
    void Build(int count = 6)
    {
        for (int i = 0; i < count; ++i)
            templates.push_back(gametest::MakePartTemplate(10 + i, 25.0f + 4.0f * static_cast<float>(i)));
        platform::GameObject* root = platform::GameObject::Create("Game");
        controller = root->AddComponent<GameController>();
        platform::GameObject* genObj = platform::GameObject::Create("Track");
        generator = genObj->AddComponent<LevelGenerator>();
        for (const platform::Template& t : templates)
            generator->levelParts.push_back(&t);
        controller->levelGenerator = generator;
        Step();
    }
    /// Template positions of the track's parts, in track order.
    std::vector<int> Track() const
    {
        std::vector<int> out;
        for (int index : generator->TrackIndices())
            out.push_back(index - 10);
        return out;
    }
    /// Finishes the current level as the carry-through does.
    void Finish()
    {
        controller->ButtonStartGame();
        generator->GoNextPart();
    }

    std::vector<platform::Template> templates;
    GameController* controller = nullptr;
    LevelGenerator* generator = nullptr;
};

TEST_F(LevelGeneratorTest, FreshInstallBuildsTheTemplatesInOrder)
{
    Build();
    EXPECT_EQ(Track(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(generator->GetIndexCurLevel(), 10);
    EXPECT_EQ(generator->IsRandom, 0);
    // Parts sit end to end from z 5.1.
    EXPECT_FLOAT_EQ(generator->Parts()[0]->transform().position().z, 5.1f);
    EXPECT_FLOAT_EQ(generator->Parts()[1]->transform().position().z, 5.1f + 25.0f);
    AppMetricaWrapper::SetLevelCount(1); // the gate is open at once from here on
    Finish();
    EXPECT_EQ(platform::Saves::LoadInt("CurrLevelLocation", -9), 1);
    EXPECT_EQ(generator->GetIndexCurLevel(), 11);
}

TEST_F(LevelGeneratorTest, SavedCounterInOrderedModeResumesThere)
{
    platform::Saves::SaveInt("CurrLevelLocation", 3);
    Build();
    EXPECT_EQ(Track(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(generator->GetIndexCurLevel(), 13);
}

TEST_F(LevelGeneratorTest, ShuffledBatchStartsWithTheSavedIndexAndEndsWithTheTopTwo)
{
    for (uint32_t seed : {1u, 2u, 3u, 7u}) {
        SCOPED_TRACE(seed);
        platform::Random::InitState(seed);
        platform::Saves::SaveInt("CurrLevelLocation", 4);
        platform::Saves::SaveInt("LastIndexLocation", 2);
        templates.clear();
        Build();
        const std::vector<int> track = Track();
        ASSERT_EQ(track.size(), 6u);
        EXPECT_EQ(track[0], 2);
        EXPECT_EQ(track[4], 4);
        EXPECT_EQ(track[5], 5);
        std::vector<int> sorted = track;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        // Past the first run the flag still reads 0 until a level is finished.
        EXPECT_EQ(generator->IsRandom, 0);
        platform::GameObject::Destroy(&controller->gameObject());
        platform::GameObject::Destroy(&generator->gameObject());
        Step();
    }
}

TEST_F(LevelGeneratorTest, BatchesAreAppendedAtMultiplesOfTheTemplateCountLessTwo)
{
    AppMetricaWrapper::SetLevelCount(1);
    Build();
    // Counter 1..3: no new batch; counter 4 (a multiple of 6 - 2) appends six parts.
    for (int level = 1; level <= 3; ++level) {
        Finish();
        EXPECT_EQ(generator->Parts().size(), 6u) << level;
    }
    Finish();
    ASSERT_EQ(generator->Parts().size(), 12u);
    // The saved last index names the entry the second index reached (4): that template leads the batch.
    EXPECT_EQ(platform::Saves::LoadInt("LastIndexLocation", -9), 4);
    EXPECT_EQ(Track()[6], 4);
    Finish();
    EXPECT_EQ(generator->IsRandom, 0); // counter 5 < 6
    Finish();
    EXPECT_EQ(generator->IsRandom, 1); // counter 6: the appended batch is being played
    EXPECT_EQ(generator->CurrPartId(), 6);
    EXPECT_EQ(platform::Saves::LoadInt("CurrLevelLocation", -9), 6);
}

TEST_F(LevelGeneratorTest, DoorUnlocksOnlyAfterTheSwing)
{
    Build();
    PartDoor* door = generator->Parts()[0]->door;
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->lockCollider->activeSelf());
    generator->CompletePart();
    Step(6); // 0.1 s
    EXPECT_TRUE(door->lockCollider->activeSelf());
    Step(7); // past 0.2 s
    EXPECT_FALSE(door->lockCollider->activeSelf());
    EXPECT_NEAR(platform::EulerAngles(door->leftDoor->localRotation()).y, 120.0f, 0.01f);
    EXPECT_NEAR(std::fmod(platform::EulerAngles(door->rightDoor->localRotation()).y + 360.0f, 360.0f), 240.0f,
                0.01f);
    door->Close();
    Step(6);
    EXPECT_FALSE(door->lockCollider->activeSelf());
    Step(7);
    EXPECT_TRUE(door->lockCollider->activeSelf());
    EXPECT_NEAR(glm::abs(glm::dot(door->leftDoor->localRotation(), platform::Quaternion(1, 0, 0, 0))), 1.0f,
                1e-4f);
}

TEST_F(LevelGeneratorTest, LastEnemyOfAClearedPartOpensItsDoor)
{
    Build();
    PartDoor* door = generator->Parts()[0]->door;
    // A part without spawn points counts as fully spawned.
    ASSERT_TRUE(generator->CurrPartIsEmpty());
    gametest::TestEnemy* a = gametest::MakeEnemy(Vector3(0.0f, 0.0f, 10.0f));
    gametest::TestEnemy* b = gametest::MakeEnemy(Vector3(2.0f, 0.0f, 10.0f));
    controller->AddEnemy(a);
    controller->AddEnemy(b);
    controller->RemoveEnemy(a);
    Step(20);
    EXPECT_TRUE(door->lockCollider->activeSelf());
    controller->RemoveEnemy(a); // not in the list: removes nothing, the test still runs
    Step(20);
    EXPECT_TRUE(door->lockCollider->activeSelf());
    controller->RemoveEnemy(b);
    Step(20);
    EXPECT_FALSE(door->lockCollider->activeSelf());
}

TEST_F(LevelGeneratorTest, BuildingPairsFollowThePartLengthRoundedHalfToEven)
{
    // Lengths 25 and 35 give 2.5 and 3.5 tens: 2 and 4 pairs.
    templates.push_back(gametest::MakePartTemplate(0, 25.0f));
    templates.push_back(gametest::MakePartTemplate(1, 35.0f));
    templates.push_back(gametest::MakePartTemplate(2, 30.0f));
    platform::Template building{"Building", [](platform::GameObject&) {}};
    platform::GameObject* root = platform::GameObject::Create("Game");
    controller = root->AddComponent<GameController>();
    generator = platform::GameObject::Create("Track")->AddComponent<LevelGenerator>();
    for (const platform::Template& t : templates)
        generator->levelParts.push_back(&t);
    generator->leftBuildingParts = {&building};
    generator->rightBuildingParts = {&building};
    controller->levelGenerator = generator;
    Step();
    // 2 + 4 + 3 pairs, left then right at each step of 10 m.
    ASSERT_EQ(generator->SpawnedBuildings().size(), 18u);
    EXPECT_FLOAT_EQ(generator->SpawnedBuildings()[2]->transform().position().z, 5.1f + 10.0f);
    EXPECT_FLOAT_EQ(generator->SpawnedBuildings()[4]->transform().position().z, 5.1f + 25.0f);
}

// A park part is lined with the park's props, a street part with the street's, also where a later batch
// planned the part long before building it (its theme then comes from the template's first instance).
TEST_F(LevelGeneratorTest, EachPartIsLinedWithTheBuildingsOfItsTheme)
{
    const int themes[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        templates.push_back(gametest::MakePartTemplate(i, 20.0f, {}, themes[i]));
    platform::Template street{"Street", [](platform::GameObject& r) { r.SetName("Street"); }};
    platform::Template park{"Park", [](platform::GameObject& r) { r.SetName("Park"); }};
    controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
    generator = platform::GameObject::Create("Track")->AddComponent<LevelGenerator>();
    for (const platform::Template& t : templates)
        generator->levelParts.push_back(&t);
    generator->leftBuildingParts = {&street};
    generator->rightBuildingParts = {&street};
    generator->themedBuildingParts.push_back({{&park}, {&park}});
    controller->levelGenerator = generator;
    Step();
    for (int level = 0; level < 8; ++level) {
        Finish();
        Step();
    }
    // Parts of 20 m from z 5.1 on: two pairs each, at 0 and 10 m from the part's start.
    ASSERT_GT(generator->SpawnedBuildings().size(), 8u);
    for (const platform::GameObject* b : generator->SpawnedBuildings()) {
        const float z = b->transform().position().z;
        const size_t entry = static_cast<size_t>((z - 5.1f) / 20.0f + 1e-3f);
        ASSERT_LT(entry, generator->TrackIndices().size());
        const int theme = themes[generator->TrackIndices()[entry]];
        EXPECT_EQ(b->name(), theme == 1 ? "Park" : "Street") << "entry " << entry << " at z " << z;
    }
}

TEST_F(LevelGeneratorTest, AFinishedPartsFinishIsSwitchedOffSoSteppingBackOverItFinishesNothing)
{
    // The finish lies past the door, on the next part's side: a step back at the next level's start
    // would cross it again and finish that level at once.
    Build();
    LevelPart* first = generator->CurrentPart();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->finish, nullptr);
    EXPECT_TRUE(first->finish->activeInHierarchy());
    Finish();
    Step();
    EXPECT_FALSE(first->finish->activeInHierarchy());
    LevelPart* second = generator->CurrentPart();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->finish->activeInHierarchy());
}

TEST_F(LevelGeneratorTest, OnlyTheStretchAroundThePlayerIsBuilt)
{
    // Templates of 30 m: three pairs of buildings each, at 0, 10 and 20 m from the part's start.
    for (int i = 0; i < 4; ++i)
        templates.push_back(gametest::MakePartTemplate(i, 30.0f));
    platform::Template building{"Building", [](platform::GameObject&) {}};
    controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
    generator = platform::GameObject::Create("Track")->AddComponent<LevelGenerator>();
    for (const platform::Template& t : templates)
        generator->levelParts.push_back(&t);
    generator->leftBuildingParts = {&building};
    generator->rightBuildingParts = {&building};
    controller->levelGenerator = generator;
    Step();
    ASSERT_EQ(generator->SpawnedBuildings().size(), 24u);
    Finish(); // on part 1: part 0 is the one just behind, kept
    Step();
    EXPECT_NE(generator->Parts()[0], nullptr);
    Finish(); // on part 2: part 0 goes, part 1 stays
    Step();
    ASSERT_EQ(generator->Parts().size(), 8u); // counter 2 appended a batch; entries keep their places
    EXPECT_EQ(generator->Parts()[0], nullptr);
    EXPECT_NE(generator->Parts()[1], nullptr);
    EXPECT_EQ(generator->CurrentPart(), generator->Parts()[2]);
    // The appended batch is planned whole but built only to four parts past the current one (entry 6);
    // part 0 spans z 5.1 to 35.1: its three pairs went back to the pool.
    EXPECT_NE(generator->Parts()[6], nullptr);
    EXPECT_EQ(generator->Parts()[7], nullptr);
    EXPECT_EQ(generator->TrackIndices().size(), 8u);
    EXPECT_EQ(generator->SpawnedBuildings().size(), 24u + 18u - 6u);
    for (const platform::GameObject* b : generator->SpawnedBuildings())
        EXPECT_GE(b->transform().position().z, 35.0f);
    Finish(); // on part 3: entry 7 is built where it was planned, with its buildings
    Step();
    ASSERT_NE(generator->Parts()[7], nullptr);
    EXPECT_FLOAT_EQ(generator->Parts()[7]->transform().position().z, 5.1f + 7.0f * 30.0f);
    EXPECT_EQ(generator->SpawnedBuildings().size(), 24u + 24u - 12u);
}

} // namespace

namespace {

TEST_F(LevelGeneratorTest, BossLevelsSpawnOnlyAtBossPoints)
{
    platform::Template ordinary{"Toilet", [](platform::GameObject&) {}};
    platform::Template boss{"Boss", [](platform::GameObject&) {}};
    EnemyConfig config;
    config.Data = {EnemyConfig::EnemyValues(0, 5, 50, false)};
    config.Enemy = &ordinary;
    config.Boss = &boss;
    const struct {
        int counter;
        int ordinaryCount;
        int bossCount;
    } cases[] = {{3, 3, 0}, {4, 0, 1}, {9, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        platform::Saves::SaveInt("CurrLevelLocation", c.counter);
        templates.clear();
        for (int i = 0; i < 3; ++i)
            templates.push_back(gametest::MakePartTemplate(10 + i, 30.0f, {false, true, false}));
        platform::GameObject* root = platform::GameObject::Create("Game");
        controller = root->AddComponent<GameController>();
        controller->EnemyManager = root->AddComponent<EnemyManager>();
        controller->EnemyManager->enemyConfig = &config;
        generator = platform::GameObject::Create("Track")->AddComponent<LevelGenerator>();
        for (const platform::Template& t : templates)
            generator->levelParts.push_back(&t);
        controller->levelGenerator = generator;
        AppMetricaWrapper::SetLevelCount(1);
        Step();
        EXPECT_FALSE(generator->CurrPartIsEmpty());
        controller->ButtonStartGame();
        int ordinaryCount = 0, bossCount = 0;
        for (SpawnPoint* point : generator->CurrentPart()->spawnPoints) {
            EXPECT_TRUE(point->IsEmpty());
            for (platform::Transform* child : point->transform().children()) {
                ordinaryCount += child->gameObject().name() == "Toilet" ? 1 : 0;
                bossCount += child->gameObject().name() == "Boss" ? 1 : 0;
            }
        }
        EXPECT_EQ(ordinaryCount, c.ordinaryCount);
        EXPECT_EQ(bossCount, c.bossCount);
        EXPECT_TRUE(generator->CurrPartIsEmpty());
        platform::GameObject::Destroy(root);
        platform::GameObject::Destroy(&generator->gameObject());
        Step();
    }
}

} // namespace
