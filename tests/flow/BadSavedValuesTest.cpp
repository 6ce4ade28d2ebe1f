// Saved values the game never writes itself (an edited, damaged or older save) read as the nearest sound
// value, with one warning, and never index past a table.

#include "combat/Rifle.h"
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "economy/UpgradeConfig.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "items/ItemWeapon.h"
#include "platform/save/SaveStore.h"
#include "player/PlayerController.h"

#include <climits>

#include <algorithm>

using namespace game;

namespace {

// Holds the warning count shared by the tests here and by the weapon fixture derived from it.
class BadSavedValuesTest : public gametest::GameFixture {
protected:
    // A running total, which also includes anything logged above a warning. Tests compare it
    // before and after a step.
    int Warnings() const { return engine.logger.CountAtLeast(platform::LogLevel::Warning); }
};

TEST_F(BadSavedValuesTest, RangedLoadsClampToTheNearestBoundAndWarn)
{
    struct Case {
        int stored;
        int expected;
        bool warns;
    };
    // Covers both bounds, one step past each and the ends of the int range, where careless
    // arithmetic would wrap.
    const Case cases[] = {{5, 5, false},  {0, 0, false},      {10, 10, false},    {-1, 0, true},
                          {11, 10, true}, {INT_MIN, 0, true}, {INT_MAX, 10, true}};
    for (const Case& c : cases) {
        platform::Saves::SaveInt("Probe", c.stored);
        const int before = Warnings();
        EXPECT_EQ(platform::Saves::LoadIntInRange("Probe", 3, 0, 10), c.expected) << c.stored;
        EXPECT_EQ(Warnings() - before, c.warns ? 1 : 0) << c.stored;
        // Clamping happens on reading and is not written back, so the odd value stays in the save.
        EXPECT_EQ(platform::Saves::LoadInt("Probe", 0), c.stored) << "the stored value is left alone";
    }
    EXPECT_EQ(platform::Saves::LoadIntInRange("Absent", 3, 0, 10), 3);
}

TEST_F(BadSavedValuesTest, UpgradeLevelsOutsideTheTableReadAsTheNearestLevelWithOneWarning)
{
    Upgrade health;
    health.Type = UpgradeType::Health;
    health.Costs = {10, 20, 30};
    // One value more than there are costs: level 0 is the unbought state and each cost leads to
    // the next value, so level 3 is the highest.
    health.Value = {100.0f, 110.0f, 120.0f, 130.0f};
    struct Case {
        int stored;
        int level;
        float value;
    };
    for (const Case& c : {Case{-4, 0, 100.0f}, Case{2, 2, 120.0f}, Case{3, 3, 130.0f}, Case{4, 3, 130.0f},
                          Case{INT_MAX, 3, 130.0f}, Case{INT_MIN, 0, 100.0f}}) {
        platform::Saves::SaveInt("Upgrade[Health]", c.stored);
        const int before = Warnings();
        EXPECT_EQ(health.CurrLevel(), c.level) << c.stored;
        EXPECT_FLOAT_EQ(health.CurrValue(), c.value) << c.stored;
        EXPECT_EQ(health.CurrLevel(), c.level) << c.stored;
        // Levels 0 to 3 are in range. Three reads of a bad value are made above, and they may add
        // one warning between them.
        const bool bad = c.stored < 0 || c.stored > 3;
        EXPECT_EQ(Warnings() - before, bad ? 1 : 0) << "once per stored value, not per read: " << c.stored;
    }
}

TEST_F(BadSavedValuesTest, BalancesOutsideZeroTo2To30ReadAsTheNearestBound)
{
    // This is 1073741823, one less than 2 to the power of 30. Two such balances can still be added
    // without overflowing an int.
    constexpr int kMaxBalance = INT_MAX / 2;
    struct Case {
        int stored;
        int balance;
        bool warns;
    };
    for (const Case& c :
         {Case{-250, 0, true}, Case{INT_MIN, 0, true}, Case{0, 0, false}, Case{1234, 1234, false},
          Case{kMaxBalance, kMaxBalance, false}, Case{INT_MAX, kMaxBalance, true}}) {
        platform::Saves::SaveInt("CurrMoney", c.stored);
        // A new wallet for each case, because the saved balance is read by Initialize.
        CurrencyManager* manager = platform::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
        manager->currencies.resize(1);
        const int before = Warnings();
        manager->Initialize();
        Currency& money = manager->GetCurrency(CurrencyType::Money);
        EXPECT_EQ(money.currValue, c.balance) << c.stored;
        EXPECT_EQ(Warnings() - before, c.warns ? 1 : 0) << c.stored;
        money.AddCurrency(5); // earning on from the top stops there, never wrapping to a negative balance
        // A stored -250 reads as 0 and grows to 5; a balance at the top stays where it is. The sum
        // computed here fits an int, since the balance is at most half of INT_MAX.
        EXPECT_EQ(money.currValue, std::min(c.balance + 5, kMaxBalance)) << c.stored;
    }
}

// The two ends are treated differently when cards are added. Nine stored cards show as 6 of 6, but
// adding two counts from the stored nine and saves 11. A stored -5 counts as none, so adding two
// saves 2.
TEST_F(BadSavedValuesTest, CardCountsReadWithinZeroToTheCostAndKeepWhatIsStored)
{
    ItemWeapon smg;
    // The item's name is part of its save key, "Card_W:Smg".
    smg.itemName = "Smg";
    smg.itemCost = 6;
    struct Case {
        int stored;
        int shown;
        bool unlocked;
        int afterAddingTwo; ///< what AddCards(2) stores
    };
    for (const Case& c :
         {Case{-5, 0, false, 2}, Case{INT_MIN, 0, false, 2}, Case{0, 0, false, 2}, Case{4, 4, false, 6},
          Case{6, 6, true, 8}, Case{9, 6, true, 11}, Case{100000, 6, true, 100002}}) {
        platform::Saves::SaveInt("Card_W:Smg", c.stored);
        const int before = Warnings();
        const ItemSaveData data = smg.GetItemSaveData();
        EXPECT_EQ(data.CurrCards, c.shown) << c.stored;
        // The weapon is open from 6 cards on, its full cost; 4 cards leave it locked.
        EXPECT_EQ(data.IsAvailable, c.unlocked) << c.stored;
        smg.GetItemSaveData(); // read at every frame: warned once per stored value
        const bool bad = c.stored < 0 || c.stored > 6;
        EXPECT_EQ(Warnings() - before, bad ? 1 : 0) << c.stored;
        EXPECT_EQ(platform::Saves::LoadInt("Card_W:Smg", 0), c.stored) << "reading leaves the stored count";
        smg.AddCards(2);
        EXPECT_EQ(platform::Saves::LoadInt("Card_W:Smg", 0), c.afterAddingTwo) << c.stored;
    }
}

// Experience is read against the need of the saved level. At level 0 that is 100, so a stored 100
// reads as 99. At level 1 a huge value reads as 149, and level 40, past the end of the curve, uses
// the last entry and reads as 199. A negative value reads as 0.
TEST_F(BadSavedValuesTest, ExperiencePastWhatTheLevelNeedsReadsAsOneShortOfIt)
{
    struct Case {
        int storedLevel;
        int storedExperience;
        int experience; ///< read at start-up; the level's need is 100, 150, then 200 from level 2 on
        bool warns;
    };
    for (const Case& c : {Case{0, 99, 99, false}, Case{0, 100, 99, true}, Case{1, 140, 140, false},
                          Case{1, INT_MAX, 149, true}, Case{40, 1 << 29, 199, true}, Case{0, -3, 0, true}}) {
        platform::Saves::SaveInt("CurrLevelChests", c.storedLevel);
        platform::Saves::SaveInt("CurrExperience", c.storedExperience);
        PlayerManager* manager = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
        manager->curves.curves = {{"ExpBar", 5, {100.0f, 150.0f, 200.0f}}};
        // Taken before the Step, since the counters are loaded, and the warning given, during
        // start-up.
        const int before = Warnings();
        Step();
        EXPECT_EQ(manager->CurrExperience(), c.experience) << c.storedExperience;
        EXPECT_EQ(Warnings() - before, c.warns ? 1 : 0) << c.storedExperience;
        // One more point completes the level at most once: no run of level-ups from a huge stored value.
        const int level = manager->CurrLevel();
        manager->AddExperience(1);
        EXPECT_LE(manager->CurrLevel(), level + 1) << c.storedExperience;
        // Each case needs a manager that starts anew, so this one is destroyed and a frame is run
        // before the next is created.
        platform::GameObject::Destroy(&manager->gameObject());
        Step();
    }
}

// Derives from the fixture above for its warning count and adds a player whose weapon is chosen
// from the save at start-up.
class SavedWeaponTest : public BadSavedValuesTest {
protected:
    /// A player with three mounted rifles (the first, free, is the default); the third costs 5 cards.
    void Launch()
    {
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        platform::GameObject* playerObj = platform::GameObject::Create("Player");
        player = playerObj->AddComponent<PlayerController>();
        for (int i = 0; i < 3; ++i) {
            platform::GameObject* gun = platform::GameObject::Create("Gun", &playerObj->transform());
            // The guns start switched off, so the one found active later was switched on by the
            // player's choice.
            gun->SetActive(false);
            rifles[i] = gun->AddComponent<Rifle>();
            items[i].itemName = "Gun" + std::to_string(i);
            // The first two guns cost nothing and are open with no cards; the third needs 5.
            items[i].itemCost = i == 2 ? 5 : 0;
            rifles[i]->item = &items[i];
            rifles[i]->bullet = &bullet; // wired as a mounted gun is, so that it has nothing to report
            rifles[i]->effectPos = &gun->transform();
        }
        player->defaultWeapon = rifles[0];
        controller->playerController = player;
        // Start-up reads the saved weapon and cards, so a test has to store both before it calls
        // Launch.
        Step();
    }

    // Builds an empty object: a rifle needs a bullet to be wired, but these tests fire none.
    platform::Template bullet{"Bullet", [](platform::GameObject&) {}};
    // The rifles point at these items, which belong to the fixture and are reused by each Launch.
    ItemWeapon items[3];
    // Set again by each Launch; the objects belong to the scene, so the pointers are good until it
    // is reloaded.
    Rifle* rifles[3] = {};
    GameController* controller = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(SavedWeaponTest, AChoiceOutsideTheMountedWeaponsOrStillLockedGivesTheDefaultWeapon)
{
    struct Case {
        int storedWeapon;
        int cards; ///< of the third gun (5 unlock it)
        int inHand;
        int warnings; ///< the weapon choice, and a bad card count of its own
    };
    // A stored -1 means no choice yet and gives the default without a warning. Choosing gun 2 with
    // 4 of its 5 cards falls back to gun 0 with one warning; with -7 cards there are two, one for
    // the count and one for the choice. Indices outside 0 to 2 also fall back, with one warning.
    for (const Case& c :
         {Case{-1, 0, 0, 0}, Case{1, 0, 1, 0}, Case{2, 5, 2, 0}, Case{2, 4, 0, 1}, Case{2, -7, 0, 2},
          Case{3, 5, 0, 1}, Case{-2, 5, 0, 1}, Case{INT_MAX, 5, 0, 1}, Case{INT_MIN, 5, 0, 1}}) {
        platform::Saves::SaveInt("CurrWeapon", c.storedWeapon);
        platform::Saves::SaveInt("Card_W:Gun2", c.cards);
        const int before = Warnings();
        Launch();
        EXPECT_EQ(player->EquipedWeapon(), rifles[c.inHand])
            << c.storedWeapon << " with " << c.cards << " cards";
        // The weapon in hand must also be switched on, not just be recorded as the equipped one.
        EXPECT_TRUE(rifles[c.inHand]->gameObject().activeSelf());
        EXPECT_EQ(Warnings() - before, c.warnings) << c.storedWeapon << " with " << c.cards << " cards";
        // The fallback is not saved over the choice.
        EXPECT_EQ(platform::Saves::LoadInt("CurrWeapon", -1), c.storedWeapon) << "kept until the next choice";
        // Reloads the scene and runs a frame, so that the next Launch does not add a second
        // controller and player beside these.
        platform::SceneManager::LoadScene(0);
        Step();
    }
}

} // namespace
