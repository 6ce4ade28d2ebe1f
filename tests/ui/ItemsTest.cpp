/*
 * Follows cards from the deal to the hand: boxes and level-ups give cards, saved card counts
 * unlock weapons, and unlocked weapons can be equipped and are marked in the inventory. Tests
 * prepare saves and components, call Step to let these start, then act through the same buttons
 * and methods the screens use and read back saves, texts and layouts. A Step is one frame of a
 * sixtieth of a second.
 */
#include "ItemsKit.h"
#include "session/EventManager.h"

#include "combat/Rifle.h"
#include "platform/core/Random.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "ui/BoxView.h"
#include "ui/InventoryView.h"
#include "ui/LootView.h"

#include <set>

using namespace game;
using platform::GameObject;

namespace {

class ItemsTest : public gametest::EconomyFixture {
protected:
    /// The game's player, carrying Free (the default, in hand at start), Blue and Gold, with 100 hit points.
    PlayerController* CarryingTheFirstThreeGuns()
    {
        GameObject* playerObj = GameObject::Create("Player");
        auto* player = playerObj->AddComponent<PlayerController>();
        // Purple, index 3, is left out on purpose: tests use it as a weapon that can be unlocked
        // and still not be carried.
        for (int i : {0, 1, 2}) {
            GameObject* gun = GameObject::Create("Gun", &playerObj->transform());
            gun->SetActive(false);
            gun->AddComponent<Rifle>()->item = weapons[static_cast<size_t>(i)].get();
        }
        // Child 0 is the first gun the loop made, which holds Free.
        player->defaultWeapon = playerObj->transform().GetChild(0)->gameObject().GetComponent<Rifle>();
        Upgrade health; // the player reads its health from this track at start-up
        health.Value = {100.0f};
        // Has to be in place before the player starts, so call this helper before the first Step.
        progress->UpgradeConfig.upgrades.push_back(health);
        game->playerController = player;
        return player;
    }
};

TEST_F(ItemsTest, DealingGivesDistinctItemsAndNeverMoreThanTheyLack)
{
    Step();
    std::vector<std::vector<Card>> heard;
    progress->OnGainedCards.Add([&](const std::vector<Card>& cards) { heard.push_back(cards); });
    // Purple costs 5, so 4 cards leave room for exactly one.
    weapons[3]->AddCards(4); // Purple lacks one card
    // Three draws stay below Gold's and Purple's joint need at zero cards; six go past Gold's cost
    // of 3, so the cap by cost is put to work as well as the cap by draws.
    for (int draws : {3, 6}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << draws << " draws, seed " << seed);
            // Undoes what the previous seed dealt. Without this the weapons would fill up after a
            // few rounds and the later draws would come back empty.
            platform::Saves::SaveInt("Card_W:Blue", 0);
            platform::Saves::SaveInt("Card_W:Gold", 0);
            platform::Saves::SaveInt("Card_W:Purple", 4);
            // A fixed seed makes a failing deal repeatable; the trace above names it.
            platform::Random::InitState(seed);
            const std::vector<Card> cards = progress->GetReward(draws);
            ASSERT_FALSE(cards.empty());
            // Free costs nothing and is therefore never a candidate.
            EXPECT_LE(cards.size(), 3u); // only three weapons are still locked
            std::set<std::string> names;
            for (const Card& c : cards) {
                // The insert fails on a name already seen, which catches a weapon split over two
                // cards instead of one card with a higher count.
                EXPECT_TRUE(names.insert(c.Item->ItemName()).second) << "dealt twice: " << c.Item->ItemName();
                EXPECT_GE(c.Count, 1);
                EXPECT_LE(c.Count, draws);
                EXPECT_LE(c.Count, c.Item->ItemCost()) << c.Item->ItemName();
                if (c.Item->ItemName() == "Purple") {
                    EXPECT_EQ(c.Count, 1);
                }
                // The save must hold the starting count plus the deal as soon as GetReward
                // returns: Purple goes from 4 to 5, the others from 0 to their card's count.
                EXPECT_EQ(Cards(c.Item->ItemName().c_str()),
                          (c.Item->ItemName() == "Purple" ? 4 : 0) + c.Count); // stored at once
            }
        }
    }
    // Everything open: the draw finds nothing, says so, and still tells the listeners.
    for (const auto& w : weapons)
        platform::Saves::SaveInt(w->SaveKey(), w->itemCost);
    // Drops what the seeded draws recorded, so the single entry expected below belongs to the
    // empty draw.
    heard.clear();
    messages.clear();
    EXPECT_TRUE(progress->GetReward(3).empty());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].empty());
    EXPECT_EQ(messages, std::vector<std::string>{"Nothing here..."});
}

TEST_F(ItemsTest, BoxesAreSpentSavedAndAnnouncedAndTheAdBoxWaitsForItsAd)
{
    // Written before the first Step, because the manager takes its counts from the saves when it
    // starts.
    platform::Saves::SaveInt("CountSimpleBox", 1);
    platform::Saves::SaveInt("CountADBox", 1);
    Step(2);
    std::vector<std::string> opened;
    // The save is read inside the listener, so "0 0 saved 0" proves that the new count was stored
    // before the event was raised: box type 0, none left, 0 on disk.
    progress->OnOpenBoxEvent.Add([&](BoxType type, int left) {
        opened.push_back(fmt::format("{} {} saved {}", static_cast<int>(type), left,
                                     platform::Saves::LoadInt("CountSimpleBox", -1)));
    });
    progress->ButtonOpenBox(0);
    progress->ButtonOpenBox(0); // none left: only the click
    // Two presses but one entry: the second press must not raise the event or take the count below
    // zero.
    EXPECT_EQ(opened, std::vector<std::string>{"0 0 saved 0"});
    EXPECT_EQ(progress->CountOfSimpleBox(), 0);
    // No ad can be shown yet: the ad box stays closed and counted.
    progress->ButtonOpenBox(1);
    // An index that belongs to neither box button must change nothing either.
    progress->ButtonOpenBox(7);
    EXPECT_EQ(progress->CountOfAdBox(), 1);
    EXPECT_EQ(platform::Saves::LoadInt("CountADBox", -1), 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ItemsTest, LevelUpsAcrossSeveralLevelsQueueOneBoxEachAndEveryThirdIsAnAdBox)
{
    auto* view = GameObject::Create("Boxes")->AddComponent<BoxView>();
    progress->boxView = view;
    Step(2);
    // 460 in total: 100 reaches level 1, 150 level 2 and 200 level 3, with 10 left over. Levels 1
    // and 2 each give a simple box and level 3 the ad box, hence the counts 2 and 1 below.
    progress->AddExperience(100 + 150 + 200 + 10); // levels 1, 2 and 3 at once
    EXPECT_EQ(progress->CurrLevel(), 3);
    EXPECT_EQ(progress->CountOfSimpleBox(), 2);
    EXPECT_EQ(progress->CountOfAdBox(), 1);
    EXPECT_EQ(view->QueuedBoxes(), 3);
    // Each matching name adds 1, so one big gain must still report three separate level-ups.
    int levelUps = 0;
    for (const auto& e : sdk->events)
        levelUps += e.name == "level_up";
    EXPECT_EQ(levelUps, 3);
    EXPECT_EQ(progress->CurrBoxReward(), BoxType::Simple); // level 3 -> 4
    // Each call takes one box off the queue; three calls empty it.
    for (int i = 0; i < 3; ++i)
        view->ShowBoxAnimation();
    EXPECT_EQ(view->QueuedBoxes(), 0);
}

// Makes a card with a back, a name and a count. The rarity text stays unset, so the loot view is
// also tested with a card that lacks one. The returned struct holds pointers into the scene
// objects, which belong to the parent's hierarchy.
CardUI MakeCard(platform::RectTransform* parent)
{
    platform::RectTransform* rt = platform::CreateUiObject("Card", parent);
    CardUI c;
    c.cardTransform = &rt->transform();
    c.cardBack = rt->gameObject().AddComponent<platform::Image>();
    c.itemNameText = platform::CreateUiObject("Name", rt)->gameObject().AddComponent<platform::Text>();
    c.cardCountText = platform::CreateUiObject("Count", rt)->gameObject().AddComponent<platform::Text>();
    return c;
}

TEST_F(ItemsTest, EachTapOnTheLootViewAdvancesOneStep)
{
    Step();
    auto* view = screens[1]->gameObject().AddComponent<LootView>();
    view->mainCard = MakeCard(screens[1]);
    platform::RectTransform* grid = platform::CreateUiObject("Grid", screens[1]);
    view->grid = &grid->transform();
    for (int i = 0; i < LootView::kGridCards; ++i)
        view->gridCards.push_back(MakeCard(grid));
    // Three different names and counts, so each text checked below can belong to one card only.
    const Card loot[] = {{weapons[1].get(), 2}, {weapons[3].get(), 1}, {weapons[2].get(), 3}};
    // Opening shows card 0 without a tap. No Step runs after this, so every change below comes
    // from a tap and not from passing time.
    view->OpenBox(loot);
    EXPECT_EQ(canvasController->CurrentLayout(), LayoutType::BoxOpen);
    EXPECT_EQ(view->CurrShowedCard(), 0);
    EXPECT_EQ(view->mainCard.cardCountText->text(), "x2");
    EXPECT_EQ(view->mainCard.itemNameText->text(), "Blue");
    EXPECT_FALSE(grid->gameObject().activeSelf());
    // Two taps go from card 0 to card 2, the last of the loot.
    view->ButtonHideView();
    view->ButtonHideView();
    EXPECT_EQ(view->CurrShowedCard(), 2);
    EXPECT_EQ(view->mainCard.itemNameText->text(), "Gold");
    // With no card left to show, the third tap starts the grid, which is begun but not yet
    // complete.
    view->ButtonHideView(); // the grid
    EXPECT_TRUE(view->GridStarted());
    EXPECT_FALSE(view->GridShowed());
    EXPECT_TRUE(grid->gameObject().activeSelf());
    EXPECT_EQ(view->gridCards[1].cardCountText->text(), "x1");
    EXPECT_EQ(view->gridCards[3].cardTransform->localScale().x, 0.0f); // no fourth card
    view->ButtonHideView();                                            // completes the grid at once
    EXPECT_TRUE(view->GridShowed());
    // A dealt card rests at 0.7 of its size in the grid, while the unused fourth one stays at
    // zero.
    EXPECT_NEAR(view->gridCards[2].cardTransform->localScale().x, 0.7f, 1e-4f);
    // Once the grid is complete, the next tap closes the view and brings back the menu.
    view->ButtonHideView();
    EXPECT_EQ(canvasController->CurrentLayout(), LayoutType::Menu);
}

TEST_F(ItemsTest, InventoryShowsProgressLocksAndEquipsAndFollowsDealtCards)
{
    // 3 of the 10 cards Blue needs, stored before the view builds its slots: text "3/10", fill
    // 0.3.
    weapons[1]->AddCards(3);
    auto* view = screens[2]->gameObject().AddComponent<InventoryView>();
    view->slotGrid = &screens[2]->transform();
    int built = 0;
    // The view calls this for each slot it needs; the counter later shows whether a refresh built
    // new ones.
    view->slotTemplate = [&built](platform::Transform& parent) {
        ++built;
        platform::RectTransform* rt =
            platform::CreateUiObject("Slot", parent.gameObject().GetComponent<platform::RectTransform>());
        auto* slot = rt->gameObject().AddComponent<InventoryViewSlot>();
        slot->iconImage = rt->gameObject().AddComponent<platform::Image>();
        slot->progressFill =
            platform::CreateUiObject("Fill", rt)->gameObject().AddComponent<platform::Image>();
        slot->progressText =
            platform::CreateUiObject("Text", rt)->gameObject().AddComponent<platform::Text>();
        return slot;
    };
    // Not a weapon, so it checks that the view filters the database. The database gets a plain
    // pointer and the test keeps ownership.
    auto scrap = std::make_unique<ItemResource>();
    scrap->itemName = "Scrap";
    database.database.push_back(scrap.get());
    Step(2);
    ASSERT_EQ(view->Slots().size(), 4u); // the resource gets no slot
    EXPECT_EQ(view->Slots()[1]->GetItem()->ItemName(),
              "Blue"); // by rarity: Common, Rare, Mythical, Legendary
    EXPECT_EQ(view->Slots()[3]->GetItem()->ItemName(), "Gold");
    InventoryViewSlot* blue = view->Slots()[1];
    EXPECT_EQ(blue->progressText->text(), "3/10");
    EXPECT_FLOAT_EQ(blue->progressFill->fillAmount(), 0.3f);
    // A locked weapon's icon is tinted black, leaving just its outline; an unlocked one is drawn
    // in white, that is, in its own colours.
    EXPECT_EQ(blue->iconImage->color, platform::Vector4(0, 0, 0, 1));
    // Tapping a locked slot gives the notice instead of equipping.
    blue->ButtonSelect();
    EXPECT_EQ(messages, std::vector<std::string>{"The weapon is not open yet"});
    InventoryViewSlot* free = view->Slots()[0];
    // With a cost of 0 there is no progress to show: the text is empty rather than "0/0" and the
    // fill is full.
    EXPECT_EQ(free->progressText->text(), "");
    EXPECT_FLOAT_EQ(free->progressFill->fillAmount(), 1.0f);
    EXPECT_EQ(free->iconImage->color, platform::Vector4(1, 1, 1, 1));

    // A box deals cards: the same slots refresh.
    weapons[1]->AddCards(7);
    const std::vector<Card> dealt = {{weapons[1].get(), 7}};
    // Raised by hand in place of a deal through GetReward, which would pick its weapons at random.
    // 3 + 7 = 10 cards opens Blue.
    progress->OnGainedCards.Raise(dealt);
    // Still the first four: the refresh reuses the slots, so the pointer to Blue's slot stays
    // good.
    EXPECT_EQ(built, 4);
    EXPECT_EQ(blue->progressText->text(), "10/10");
    EXPECT_EQ(blue->iconImage->color, platform::Vector4(1, 1, 1, 1));

    // The same button opens the inventory and, pressed again, returns to the menu.
    view->ButtonSetActive();
    EXPECT_EQ(canvasController->CurrentLayout(), LayoutType::Inventory);
    view->ButtonSetActive();
    EXPECT_EQ(canvasController->CurrentLayout(), LayoutType::Menu);
    // Scrap dies with this test but the database belongs to the fixture, so its pointer is taken
    // out. This relies on Scrap being the last entry.
    database.database.pop_back();
}

TEST_F(ItemsTest, WeaponEquippedIsRaisedOnlyWhenTheWeaponInHandChanges)
{
    // Purple is unlocked but not carried.
    PlayerController* player = CarryingTheFirstThreeGuns();
    // Starts the player, which puts the default weapon, Free, in its hand.
    Step();
    for (const auto& w : weapons)
        w->AddCards(w->itemCost);
    int raised = 0;
    // Listening begins after the start, so equipping the default weapon is not counted.
    EventManager::Instance()->StartListening(GameEvents::WEAPON_EQUIPPED, [&raised] { ++raised; });

    // The rows run in order and build on each other. The last column is the running total of
    // events, not the number for that tap: it stays at 1 through the repeated Gold and the missing
    // Purple, and reaches 2 when Free returns.
    const struct {
        const char* tap;
        size_t weapon;
        const char* inHand;
        int raised;
    } taps[] = {
        {"the weapon already in hand", 0, "Free", 0},
        {"another carried weapon", 2, "Gold", 1},
        {"it again", 2, "Gold", 1},
        {"an unlocked weapon the player does not carry", 3, "Gold", 1},
        {"back to the first", 0, "Free", 2},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.tap);
        weapons[t.weapon]->AddToPlayer();
        ASSERT_NE(player->EquipedWeapon(), nullptr);
        EXPECT_EQ(player->EquipedWeapon()->Item()->ItemName(), t.inHand);
        EXPECT_EQ(raised, t.raised);
    }
}

TEST_F(ItemsTest, TheEquippedMarkFollowsTheWeaponInHandAndEachSlotShowsItsStats)
{
    // All unlocked.
    PlayerController* player = CarryingTheFirstThreeGuns();
    for (const auto& w : weapons)
        w->AddCards(w->itemCost);
    weapons[2]->damage = 12.5f; // shown whole, halves to even
    // One shot each 0.24 s is 1 / 0.24 = 4.1667 a second, shown with one decimal as 4.2.
    weapons[2]->rate = 0.24f;   // 4.17 shots a second
    weapons[3]->rate = 0.0f;    // bad data shows no rate, not a division by zero

    auto* view = screens[2]->gameObject().AddComponent<InventoryView>();
    view->slotGrid = &screens[2]->transform();
    view->slotTemplate = [](platform::Transform& parent) {
        platform::RectTransform* rt =
            platform::CreateUiObject("Slot", parent.gameObject().GetComponent<platform::RectTransform>());
        auto* slot = rt->gameObject().AddComponent<InventoryViewSlot>();
        slot->statsText = platform::CreateUiObject("Stats", rt)->gameObject().AddComponent<platform::Text>();
        slot->equippedMark = &platform::CreateUiObject("Equipped", rt)->gameObject();
        return slot;
    };
    Step(2);
    ASSERT_EQ(view->Slots().size(), 4u);
    // Finds a slot by its item's name, or gives null. The cast on the last return is needed
    // because both returns of the lambda must have the same type.
    auto slotOf = [&](const char* name) {
        for (InventoryViewSlot* slot : view->Slots())
            if (slot->GetItem()->ItemName() == name)
                return slot;
        return static_cast<InventoryViewSlot*>(nullptr);
    };
    // Free keeps the default damage of 10 and a default rate of 0.2, so 1 / 0.2 gives 5 shots a
    // second. Gold's 12.5 is shown as 12, the even neighbour.
    EXPECT_EQ(slotOf("Free")->statsText->text(), "DMG 10 \u00b7 5/s");
    EXPECT_EQ(slotOf("Gold")->statsText->text(), "DMG 12 \u00b7 4.2/s");
    EXPECT_EQ(slotOf("Purple")->statsText->text(), "DMG 10 \u00b7 0/s");

    // Each row starts from the hand the row before left. An empty name means no tap, which checks
    // the state right after start-up.
    const struct {
        const char* tap;
        const char* marked;
    } taps[] = {
        {"", "Free"},       // at start: the saved (default) weapon
        {"Gold", "Gold"},   // the mark moves with the tap
        {"Blue", "Blue"},   // and again
        {"Purple", "Blue"}, // unlocked but not carried: the hand keeps Blue
        {"Free", "Free"},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.tap);
        if (t.tap[0] != '\0')
            slotOf(t.tap)->ButtonSelect();
        ASSERT_NE(player->EquipedWeapon(), nullptr);
        EXPECT_EQ(player->EquipedWeapon()->Item()->ItemName(), t.marked);
        // Looks at each slot and not just the expected one, so a mark left behind on the previous
        // weapon fails the test. The slot's own answer and the visible object must agree.
        for (InventoryViewSlot* slot : view->Slots()) {
            const bool marked = slot->GetItem()->ItemName() == t.marked;
            EXPECT_EQ(slot->ShowsEquipped(), marked) << slot->GetItem()->ItemName();
            EXPECT_EQ(slot->equippedMark->activeSelf(), marked) << slot->GetItem()->ItemName();
        }
    }
}

TEST_F(ItemsTest, ANameShowsItsTranslationAndKeepsItsKey)
{
    // The term is "ITEM_" plus the name in capitals, with a run of other characters turned into
    // one underscore and none kept at the ends. So "  M4 -- a1 " gives M4_A1, and in the last case
    // the two accented letters count as separators, leaving N.
    const struct {
        const char* itemName;
        const char* term;
    } cases[] = {
        {"Smg", "ITEM_SMG"},
        {"Flush Cannon", "ITEM_FLUSH_CANNON"},
        {"  M4 -- a1 ", "ITEM_M4_A1"},
        {"Ünï", "ITEM_N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemName);
        ItemResource item;
        item.itemName = c.itemName;
        EXPECT_EQ(item.NameTerm(), c.term);
    }
    ItemResource smg;
    smg.itemName = "Smg";
    EXPECT_EQ(smg.DisplayName(), "SMG"); // the shipped English
    ItemResource unknown;
    // Has no entry in the loaded table, so the display falls back to the name itself.
    unknown.itemName = "Plunger";
    EXPECT_EQ(unknown.DisplayName(), "Plunger") << "a name the table lacks shows as it is";

    // The card shows the translation; the saves and dealing keep the key.
    weapons[1]->itemName = "Smg";
    CardUI card;
    card.itemNameText =
        platform::CreateUiObject("Name", screens[1])->gameObject().AddComponent<platform::Text>();
    // The card has a name text and nothing else; Fill has to cope with the parts that are unset.
    card.Fill({weapons[1].get(), 2});
    EXPECT_EQ(card.itemNameText->text(), "SMG");
    weapons[1]->AddCards(2);
    // The count goes under the key "Smg", not the displayed "SMG", so a change of language cannot
    // lose saved cards.
    EXPECT_EQ(platform::Saves::LoadInt("Card_W:Smg", 0), 2);
}

TEST_F(ItemsTest, AResourceCardWearsItsOwnLookAndNoRarity)
{
    CardUI card;
    auto text = [this](const char* name) {
        return platform::CreateUiObject(name, screens[1])->gameObject().AddComponent<platform::Text>();
    };
    card.cardBack =
        platform::CreateUiObject("Back", screens[1])->gameObject().AddComponent<platform::Image>();
    card.rarityText = text("Rarity");
    card.itemNameText = text("Name");
    card.cardCountText = text("Count");
    card.resourceBackColor = {0.6f, 0.4f, 0.3f, 1.0f};
    ItemResource scrap;
    scrap.itemName = "Scrap";
    // The same rarity as the weapon dealt next, so a card that treated the resource by its rarity
    // would read "Common" here instead of "Resource".
    scrap.itemRarity = Rarity::Common;
    card.Fill({&scrap, 1});
    EXPECT_EQ(card.cardBack->color, card.resourceBackColor);
    EXPECT_EQ(card.rarityText->text(), "Resource");
    EXPECT_EQ(card.itemNameText->text(), "Scrap");
    EXPECT_EQ(card.cardCountText->text(), "x1");
    card.Fill({weapons[0].get(), 2}); // the same card dealing a weapon next wears its rarity again
    EXPECT_EQ(card.cardBack->color, database.RarityColor(Rarity::Common));
    EXPECT_EQ(card.rarityText->text(), "Common");
}

TEST_F(ItemsTest, ChestButtonsAndBadgesShowTheSavedCountsAtStartUp)
{
    // The ad count is not stored, so its button and badge must stay hidden.
    platform::Saves::SaveInt("CountSimpleBox", 2);
    platform::RectTransform* widgetRt = platform::CreateUiObject("Chests", screens[0]);
    GameObject* widget = &widgetRt->gameObject();
    auto* view = widget->AddComponent<BoxView>();
    GameObject* simple = &platform::CreateUiObject("Simple", widgetRt)->gameObject();
    GameObject* ad = &platform::CreateUiObject("Ad", widgetRt)->gameObject();
    view->simpleButton = &simple->transform();
    view->adButton = &ad->transform();
    simple->transform().SetLocalScale(platform::Vector3(0.0f)); // as built: hidden until refreshed
    ad->transform().SetLocalScale(platform::Vector3(0.0f));
    // Index 0 is the simple box and 1 the ad box, matching the values cast to BoxType below.
    BoxCounter* badges[2] = {};
    for (int i = 0; i < 2; ++i) {
        platform::RectTransform* badge = platform::CreateUiObject(
            "Badge", (i == 0 ? simple : ad)->GetComponent<platform::RectTransform>());
        badges[i] = badge->gameObject().AddComponent<BoxCounter>();
        badges[i]->counterType = static_cast<BoxType>(i);
        platform::CreateUiObject("Text", badge)->gameObject().AddComponent<platform::Text>();
    }
    // 3 frames are 0.05 s; the 12 that follow bring it to 0.25 s, well past the 0.1 s delay.
    Step(3);
    EXPECT_EQ(simple->transform().localScale().x, 0.0f) << "nothing before 0.1 s";
    Step(12);
    EXPECT_NEAR(simple->transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(ad->transform().localScale().x, 0.0f);
    EXPECT_EQ(badges[0]->GetComponentInChildren<platform::Text>()->text(), "2");
    EXPECT_EQ(badges[1]->transform().localScale().x, 0.0f);
    // Opening the simple boxes one by one: the last hides the button and its badge.
    progress->ButtonOpenBox(0);
    // The second press takes the count from 1 to 0.
    progress->ButtonOpenBox(0);
    // One frame is enough: hiding has no delay like the one at start-up.
    Step();
    EXPECT_EQ(simple->transform().localScale().x, 0.0f);
    EXPECT_EQ(badges[0]->transform().localScale().x, 0.0f);
}

} // namespace
