// The chest moment draws a box's opening over the loot view's steps: what it may get wrong is the numbers
// and stamps it shows, the step a tap lands on, and anything that would change what the plain loot view
// does (the grid's length, the random numbers).

#include "ItemsKit.h"

#include "platform/audio/AudioManager.h"
#include "platform/core/Random.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/ChestOpening.h"
#include "ui/LootView.h"
#include "ui/NewWeaponBadge.h"

using namespace game;
using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

namespace {

class ChestMomentTest : public gametest::EconomyFixture {
protected:
    ChestCardUI MakeCard(RectTransform* parent)
    {
        RectTransform* rt = platform::CreateUiObject("Card", parent);
        ChestCardUI ui;
        ui.rect = rt;
        ui.card.cardTransform = &rt->transform();
        ui.card.cardBack = rt->gameObject().AddComponent<platform::Image>();
        ui.card.itemNameText = Child<platform::Text>(rt, "Name");
        ui.card.cardCountText = Child<platform::Text>(rt, "Count");
        RectTransform* bar = platform::CreateUiObject("Bar", rt);
        ui.progressBar = &bar->gameObject();
        ui.progressFill = Child<platform::Image>(bar, "Fill");
        ui.progressText = Child<platform::Text>(bar, "Text");
        ui.unlockedStamp = &platform::CreateUiObject("Stamp", rt)->transform();
        ui.glow = &platform::CreateUiObject("Glow", rt)->transform();
        return ui;
    }
    template <class T> T* Child(RectTransform* parent, const char* name)
    {
        return platform::CreateUiObject(name, parent)->gameObject().AddComponent<T>();
    }

    /// A loot view on the BoxOpen screen, drawn by a chest moment when `withMoment`.
    void BuildView(bool withMoment)
    {
        view = screens[1]->gameObject().AddComponent<LootView>();
        if (!withMoment)
            return;
        opening = screens[1]->gameObject().AddComponent<ChestOpening>();
        opening->chest = platform::CreateUiObject("Chest", screens[1]);
        opening->chestImage = opening->chest->gameObject().AddComponent<platform::Image>();
        opening->closedSprites = {&closed[0], &closed[1]};
        opening->openSprites = {&open[0], &open[1]};
        opening->burst = platform::CreateUiObject("Burst", screens[1]);
        opening->flash = platform::CreateUiObject("Flash", screens[1]);
        opening->flashImage = opening->flash->gameObject().AddComponent<platform::Image>();
        for (int i = 0; i < LootView::kGridCards; ++i)
            opening->cards.push_back(MakeCard(screens[1]));
        view->presenter = opening;
    }

    /// Deals `loot` as the dealing does: the cards are stored first, then the view opens.
    void Deal(std::vector<Card> loot)
    {
        for (const Card& c : loot)
            c.Item->AddCards(c.Count);
        view->OpenBox(loot);
    }

    /// Taps until the view has closed; `framesBetween` frames pass before each tap. Returns the taps.
    int TapThrough(int framesBetween)
    {
        int taps = 0;
        while (canvasController->CurrentLayout() == LayoutType::BoxOpen && taps < 20) {
            Step(framesBetween);
            view->ButtonHideView();
            ++taps;
        }
        return taps;
    }

    std::string ProgressText(int i) const
    {
        return opening->cards[static_cast<size_t>(i)].progressText->text();
    }
    bool Stamped(int i) const
    {
        return opening->cards[static_cast<size_t>(i)].unlockedStamp->gameObject().activeSelf();
    }

    platform::Sprite closed[2], open[2];
    LootView* view = nullptr;
    ChestOpening* opening = nullptr;
};

TEST_F(ChestMomentTest, EachCardCountsFromItsOldCardsToItsNewAndOnlyAReachedCostSaysUnlocked)
{
    // A card's progress as the opening shows it, read from the stored cards after dealing.
    struct Case {
        const char* name;
        int stored; ///< before the card
        int count;
        int cost;
        bool progress, unlocks;
    };
    const Case cases[] = {
        {"short of the cost", 3, 2, 10, true, false},
        {"one short", 3, 1, 5, true, false},
        {"exactly the cost", 4, 1, 5, true, true},
        {"from nothing to the cost", 0, 3, 3, true, true},
        {"already open (nothing dealt)", 3, 0, 3, true, false},
        {"a free weapon", 0, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWeapon w;
        w.itemName = "Case";
        w.itemCost = c.cost;
        platform::Saves::SaveInt(w.SaveKey(), c.stored + c.count);
        const LootProgress p = LootProgress::Of({&w, c.count});
        EXPECT_EQ(p.hasProgress, c.progress);
        EXPECT_EQ(p.unlocks, c.unlocks);
        if (c.progress) {
            EXPECT_EQ(p.before, c.stored);
            EXPECT_EQ(p.after, c.stored + c.count);
        }
    }
    ItemResource scrap;
    scrap.itemCost = 4;
    EXPECT_FALSE(LootProgress::Of({&scrap, 2}).hasProgress);

    // On screen: in loot order, each card starts at its old count and ends at its new one; the stamp
    // comes on the cards that reached their cost, as each one is read.
    Step();
    BuildView(true);
    weapons[1]->AddCards(3); // Blue 3/10
    weapons[3]->AddCards(4); // Purple 4/5
    Deal({{weapons[1].get(), 2}, {weapons[2].get(), 3}, {weapons[3].get(), 1}});
    EXPECT_EQ(opening->cards[0].card.itemNameText->text(), "Blue");
    EXPECT_EQ(opening->cards[1].card.itemNameText->text(), "Gold");
    EXPECT_EQ(opening->cards[2].card.itemNameText->text(), "Purple");
    EXPECT_EQ(ProgressText(0), "3/10");
    EXPECT_EQ(ProgressText(1), "0/3");
    EXPECT_EQ(ProgressText(2), "4/5");
    EXPECT_FALSE(opening->HasBurst());
    Step(120); // the chest bursts, the first card comes out and fills
    EXPECT_TRUE(opening->HasBurst());
    EXPECT_EQ(opening->ShowcaseCard(), 0);
    EXPECT_EQ(ProgressText(0), "5/10");
    EXPECT_NEAR(opening->cards[0].progressFill->fillAmount(), 0.5f, 1e-4f);
    EXPECT_FALSE(opening->IsUnlockShowing());
    EXPECT_FALSE(Stamped(0));
    view->ButtonHideView();
    EXPECT_EQ(ProgressText(1), "0/3"); // the next one has just left the chest
    Step(120);
    EXPECT_EQ(ProgressText(1), "3/3");
    EXPECT_TRUE(opening->IsUnlockShowing());
    EXPECT_TRUE(Stamped(1));
    view->ButtonHideView();
    Step(120);
    EXPECT_EQ(ProgressText(2), "5/5");
    EXPECT_TRUE(Stamped(2));
    EXPECT_FALSE(Stamped(0));
}

TEST_F(ChestMomentTest, ATapLandsWhatIsMovingAndEveryPaceOfTappingEndsTheSame)
{
    // Tapping at once through everything and waiting for each step end in the same places, and neither
    // draws a random number. Quick taps take one tap more: the one that finishes the grid's pop-in.
    struct Snapshot {
        std::vector<Vector2> at;
        std::vector<float> scale;
        std::vector<std::string> texts;
        std::vector<bool> stamps;
        int taps = 0;
        std::string sounds; ///< the opening's own, in order: Shake, Burst, Departure, Unlocked
    };
    auto play = [this](int framesBetween) {
        platform::Saves::SaveInt("Card_W:Blue", 0);
        platform::Saves::SaveInt("Card_W:Gold", 0);
        platform::Saves::SaveInt("Card_W:Purple", 0);
        platform::AudioManager::Get().ClearRequests();
        Deal({{weapons[1].get(), 2}, {weapons[2].get(), 3}, {weapons[3].get(), 5}});
        Snapshot s;
        s.taps = TapThrough(framesBetween);
        for (const platform::AudioRequest& r : platform::AudioManager::Get().Requests())
            if (std::string_view(r.name) == "UI")
                s.sounds += std::string(std::string_view(r.variation)).substr(0, 2) + " ";
        for (int i = 0; i < 3; ++i) {
            const ChestCardUI& c = opening->cards[static_cast<size_t>(i)];
            s.at.push_back(c.rect->anchoredPosition());
            s.scale.push_back(c.rect->transform().localScale().x);
            s.texts.push_back(c.progressText->text());
            s.stamps.push_back(Stamped(i));
        }
        return s;
    };
    Step();
    BuildView(true);
    const platform::RandomGenerator before = platform::Random::Generator();
    const Snapshot quick = play(0);
    const Snapshot slow = play(150);
    platform::RandomGenerator after = platform::Random::Generator();
    platform::RandomGenerator untouched = before;
    EXPECT_EQ(after.NextU32(), untouched.NextU32()) << "the opening drew from the game's random numbers";

    EXPECT_EQ(slow.taps, 2 + 1 + 1); // two more cards, the grid, then back
    EXPECT_EQ(quick.taps, slow.taps + 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quick.at[i].x, slow.at[i].x, 0.01f);
        EXPECT_NEAR(quick.at[i].y, slow.at[i].y, 0.01f);
        EXPECT_NEAR(quick.at[i].x, ChestOpening::GridSlot(i, 3).x, 0.01f);
        EXPECT_NEAR(quick.at[i].y, ChestOpening::GridSlot(i, 3).y, 0.01f);
        EXPECT_NEAR(quick.scale[i], ChestOpening::kGridScale, 1e-4f);
        EXPECT_NEAR(slow.scale[i], ChestOpening::kGridScale, 1e-4f);
    }
    EXPECT_EQ(quick.texts, (std::vector<std::string>{"2/10", "3/3", "5/5"}));
    EXPECT_EQ(quick.texts, slow.texts);
    EXPECT_EQ(quick.stamps, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(quick.stamps, slow.stamps);
    // What a tap skips stays quiet, except a weapon unlocking.
    EXPECT_EQ(slow.sounds, "Ch Ch Ca Ca Un Ca Un ");
    EXPECT_EQ(quick.sounds, "Un Un ");
}

TEST_F(ChestMomentTest, TheGridTakesAsLongAsThePlainLootViewsSoATapLandsOnTheSameStep)
{
    // Frames from the grid's start until a tap would close the screen: the bot's taps depend on it.
    auto framesToGrid = [this](bool withMoment, int cards) {
        BuildView(withMoment);
        if (!withMoment) {
            RectTransform* grid = platform::CreateUiObject("Grid", screens[1]);
            view->grid = &grid->transform();
            for (int i = 0; i < LootView::kGridCards; ++i)
                view->gridCards.push_back(MakeCard(grid).card);
        }
        std::vector<Card> loot;
        for (int i = 0; i < cards; ++i)
            loot.push_back({weapons[1 + i % 3].get(), 1});
        view->OpenBox(loot);
        for (int i = 1; i < cards; ++i)
            view->ButtonHideView();
        view->ButtonHideView(); // the grid
        int frames = 0;
        while (!view->GridShowed() && frames < 600) {
            Step();
            ++frames;
        }
        view->ButtonHideView(); // back
        GameObject::Destroy(view);
        if (opening)
            GameObject::Destroy(opening);
        opening = nullptr;
        Step();
        return frames;
    };
    Step();
    for (int cards : {1, 3, 6}) {
        SCOPED_TRACE(cards);
        const int plain = framesToGrid(false, cards);
        EXPECT_EQ(framesToGrid(true, cards), plain);
        EXPECT_GT(plain, 0);
    }
}

TEST_F(ChestMomentTest, TheChestIsTheOpenedKindAndBurstsOpen)
{
    Step();
    BuildView(true);
    Step(); // the moment listens to the spent boxes from its first frame
    Deal({{weapons[1].get(), 1}});
    progress->OnOpenBoxEvent.Raise(BoxType::Ad, 0); // the box is spent right after its cards are shown
    EXPECT_EQ(opening->chestImage->sprite, &closed[1]);
    Step(120);
    EXPECT_EQ(opening->chestImage->sprite, &open[1]);
    TapThrough(0);
    Deal({{weapons[2].get(), 1}});
    progress->OnOpenBoxEvent.Raise(BoxType::Simple, 0);
    EXPECT_EQ(opening->chestImage->sprite, &closed[0]);
    Step(120);
    EXPECT_EQ(opening->chestImage->sprite, &open[0]);
}

TEST_F(ChestMomentTest, TheGunsBadgeComesWithAnUnlockAndGoesWhenTheInventoryOpens)
{
    Step();
    BuildView(true);
    auto* badge = screens[0]->gameObject().AddComponent<NewWeaponBadge>();
    badge->badge = &platform::CreateUiObject("Badge", screens[0])->transform();
    badge->opening = opening;
    badge->canvas = canvasController;
    Step();
    EXPECT_FALSE(badge->IsShown());
    Deal({{weapons[1].get(), 3}}); // Blue 3/10: nothing unlocked
    TapThrough(0);
    EXPECT_FALSE(badge->IsShown());
    Deal({{weapons[2].get(), 3}}); // Gold 3/3
    EXPECT_TRUE(badge->IsShown());
    TapThrough(0);
    Deal({{weapons[1].get(), 1}}); // an opening without an unlock leaves it up
    TapThrough(0);
    EXPECT_TRUE(badge->IsShown());
    Step(60);
    EXPECT_NEAR(badge->badge->localScale().x, 1.0f, 1e-3f);
    canvasController->ShowLayout(LayoutType::Inventory);
    EXPECT_FALSE(badge->IsShown());
    EXPECT_EQ(badge->badge->localScale().x, 0.0f);
}

TEST(ChestMomentGrid, RowsOfThreeEachCentredAndTheWholeGridCentred)
{
    const float w = ChestOpening::kSlotWidth, h = ChestOpening::kSlotHeight;
    struct Case {
        int count, index;
        Vector2 at;
    };
    const Case cases[] = {
        {1, 0, {0, 0}},         {2, 0, {-0.5f * w, 0}},
        {2, 1, {0.5f * w, 0}},  {3, 0, {-w, 0}},
        {3, 2, {w, 0}},         {4, 2, {w, 0.5f * h}},
        {4, 3, {0, -0.5f * h}}, {5, 3, {-0.5f * w, -0.5f * h}},
        {6, 5, {w, -0.5f * h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        const Vector2 at = ChestOpening::GridSlot(c.index, c.count);
        EXPECT_NEAR(at.x, c.at.x, 1e-3f);
        EXPECT_NEAR(at.y, c.at.y, 1e-3f);
    }
}

} // namespace
