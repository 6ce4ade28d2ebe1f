#include "session/EventManager.h"

#include "items/ItemDatabase.h"
#include "items/ItemWeapon.h"
#include "platform/save/SaveStore.h"
#include "support/GameFixture.h"
#include "support/ItemStandIns.h"

#include <memory>
#include <vector>

using namespace game;

namespace {

// A four-weapon catalogue (costs 0, 10, 3 and 5 cards) on a fresh engine, hosted by a stand-in game.
class ItemsTest : public testsupport::GameFixture {
protected:
    ItemsTest()
    {
        AddWeapon("Free", 0, Rarity::Common);
        AddWeapon("Blue", 10, Rarity::Rare);
        AddWeapon("Gold", 3, Rarity::Legendary);
        AddWeapon("Purple", 5, Rarity::Mythical);
        database.rarityColors = {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0.8f, 0, 1}};
        database.Number();
        host.database = &database;
    }
    void AddWeapon(const char* name, int cost, Rarity rarity)
    {
        auto w = std::make_unique<ItemWeapon>();
        w->itemName = name;
        w->itemCost = cost;
        w->itemRarity = rarity;
        database.database.push_back(w.get());
        weapons.push_back(std::move(w));
    }

    std::vector<std::unique_ptr<ItemWeapon>> weapons;
    ItemDatabase database;
    testsupport::StandInItemHost host;
};

TEST_F(ItemsTest, WeaponsUnlockWhenTheirCardsReachTheCost)
{
    // Blue costs 10 cards: 9 leave it closed and the tenth opens it, so reaching the cost is
    // enough and exceeding it is not needed.
    const ItemWeapon& blue = *weapons[1];
    EXPECT_TRUE(weapons[0]->GetItemSaveData().IsAvailable); // cost 0: open from the start
    blue.AddCards(9);
    EXPECT_FALSE(blue.GetItemSaveData().IsAvailable);
    blue.AddCards(1);
    EXPECT_TRUE(blue.GetItemSaveData().IsAvailable);
    EXPECT_EQ(platform::Saves::LoadInt("Card_W:Blue", -1), 10);

    // A resource takes no part in card progress: five cards against a cost of 1 leave its count at
    // 0 and the item closed.
    ItemResource scrap;
    scrap.itemCost = 1;
    scrap.AddCards(5);
    EXPECT_FALSE(scrap.GetItemSaveData().IsAvailable);
    EXPECT_EQ(scrap.GetItemSaveData().CurrCards, 0);

    // Ids are positions in the database vector, so -1 and size() are the nearest values outside
    // the valid range, and both give null.
    EXPECT_EQ(database.GetItemById(-1), nullptr);
    EXPECT_EQ(database.GetItemById(static_cast<int>(database.database.size())), nullptr);
    EXPECT_EQ(database.GetItemById(2), weapons[2].get());
    // A filter that rejects every item leaves nothing to draw from, which must end in null.
    const ItemDatabase::Filter none[] = {[](const Item&) { return false; }};
    EXPECT_EQ(database.GetItem(none), nullptr);
    EXPECT_EQ(database.RarityColor(Rarity::Rare), platform::Vector4(0, 0, 1, 1));
}

// An item's colour comes from the hosted catalogue; without a host or a catalogue it is plain white.
TEST_F(ItemsTest, RarityColourComesFromTheHostsCatalogue)
{
    EXPECT_EQ(weapons[3]->RarityColor(), platform::Vector4(1, 0, 1, 1)); // Purple is mythical
    host.database = nullptr;
    EXPECT_EQ(weapons[3]->RarityColor(), platform::Vector4(1.0f));
    IItemHost::Install(nullptr);
    EXPECT_EQ(weapons[3]->RarityColor(), platform::Vector4(1.0f));
    IItemHost::Install(&host);
}

// Equipping asks the carrier and announces only a change of the weapon in hand; with no carrier (a menu
// without a character) nothing is asked and nothing is announced.
TEST_F(ItemsTest, WeaponEquippedIsRaisedOnlyWhenTheCarrierChangesTheWeaponInHand)
{
    int raised = 0;
    EventManager::Instance()->StartListening(GameEvents::WEAPON_EQUIPPED, [&raised] { ++raised; });
    weapons[0]->AddToPlayer();
    EXPECT_EQ(raised, 0);

    testsupport::StandInCarrier carrier;
    carrier.carried = {weapons[0].get(), weapons[1].get(), weapons[2].get()};
    carrier.inHand = weapons[0].get();
    host.carrier = &carrier;
    const struct {
        const char* tap;
        size_t weapon;
        int raised;
    } taps[] = {
        {"the weapon already in hand", 0, 0},
        {"another carried weapon", 2, 1},
        {"it again", 2, 1},
        {"a weapon the character does not carry", 3, 1},
        {"back to the first", 0, 2},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.tap);
        weapons[t.weapon]->AddToPlayer();
        EXPECT_EQ(carrier.asked.back(), weapons[t.weapon].get());
        EXPECT_EQ(raised, t.raised);
    }
    EXPECT_EQ(carrier.asked.size(), 5u);
}

} // namespace
