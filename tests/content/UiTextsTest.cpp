// The player's texts come from the localisation table: every term the screens ask for has its English
// text in assets/data/localisation/en.json, the English is what the game has always shown, and no label of
// the built scene is left showing an English literal that bypassed the table.

#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/ScreenPreview.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/data/DataReader.h"
#include "platform/data/Localization.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "quests/QuestChain.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"
#include "ui/UiTerms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;
namespace terms = game::terms;

/// The shipped English table as it stands in the file.
std::map<std::string, std::string> ShippedEnglish()
{
    // The same relative path opens the file and, with "assets/" in front, names it in the reader's
    // error text.
    const std::string relative = "data/localisation/en.json";
    DataReader reader = DataReader::FromFile(AssetPath(relative), "assets/" + relative);
    std::map<std::string, std::string> out;
    const DataNode table = reader.Root().Object("terms");
    // Copies the terms into an ordinary map, so the tests compare against the file itself and not
    // against whatever table Localization holds at the time.
    for (const std::string& key : table.Keys())
        out[key] = table.String(key);
    // Asked after the reads, so that a failure recorded by one of them is reported too. EXPECT and
    // not ASSERT, because ASSERT returns without a value and cannot be used in a function that
    // returns a map.
    EXPECT_TRUE(reader.Ok()) << reader.Error();
    return out;
}

// Works in three passes: each listed term exists in the file, the list holds no duplicate, and
// each text equals the literal beside it. The end loads the language for real and fills the number
// patterns. A new term needs its entry in en.json and a row in the list here.
TEST(UiTexts, EveryTermTheScreensAskForHasItsExactEnglishText)
{
    const std::map<std::string, std::string> english = ShippedEnglish();
    for (std::string_view term : terms::kAll)
        EXPECT_TRUE(english.count(std::string(term))) << "en.json lacks " << term;
    // The views compare by content, so two entries with the same characters collapse into one and
    // leave the set smaller than the list.
    std::set<std::string_view> unique(std::begin(terms::kAll), std::end(terms::kAll));
    EXPECT_EQ(unique.size(), std::size(terms::kAll)) << "a term is listed twice";

    // What the screens showed as literals, byte for byte (trailing spaces and full stops included).
    const std::pair<std::string_view, const char*> expected[] = {
        {terms::kNotEnoughMoney, "not enough money."},
        {terms::kUpgradeMax, "max. "},
        {terms::kXpLevel, "Lvl {0}."},
        {terms::kXpGained, "+{0}xp"},
        {terms::kLootNothingHere, "Nothing here..."},
        {terms::kPlay, "PLAY"},
        {terms::kRestart, "RESTART"},
        {terms::kLevel, "LEVEL {0}"},
        {terms::kGuns, "GUNS"},
        {terms::kLoseTitle, "DEFEATED"},
        {terms::kLoseHint, "The level starts again"},
        {terms::kBossName, "PORCELAIN KING"},
        {terms::kLevelCompleteTitle, "LEVEL COMPLETE"},
        {terms::kLevelCompleteKills, "Kills"},
        {terms::kLevelCompleteCoins, "Coins"},
        {terms::kLevelCompleteExperience, "Experience"},
        {terms::kLevelCompleteTime, "Time"},
        {terms::kLevelCompleteTapToContinue, "Tap to continue"},
        {terms::kPauseTitle, "PAUSED"},
        {terms::kPauseResume, "RESUME"},
        {terms::kPauseMusic, "Music"},
        {terms::kPauseSound, "Sound"},
        {terms::kUpgradeHealth, "HEALTH"},
        {terms::kUpgradeDamage, "DAMAGE"},
        {terms::kUpgradeIncome, "INCOME"},
        {terms::kChestOpen, "OPEN"},
        {terms::kChestAd, "AD"},
        {terms::kLootTapToContinue, "TAP TO CONTINUE"},
        {terms::kLootCardCount, "x{0}"},
        {terms::kInventoryTitle, "WEAPONS"},
        {terms::kInventoryBack, "BACK"},
        {terms::kInventoryProgress, "{0}/{1}"},
        {terms::kInventoryLocked, "The weapon is not open yet"},
        {terms::kRarityCommon, "Common"},
        {terms::kRarityRare, "Rare"},
        {terms::kRarityMythical, "Mythical"},
        {terms::kRarityLegendary, "Legendary"},
        {terms::kQuestCompleted, "QUEST COMPLETED"},
        {terms::kSaveFailing, "Saving failed: progress is kept and saved again soon."},
        {terms::kSaveRecovered, "Progress saved."},
        {terms::kSaveSetAsideTitle, "Your save could not be read"},
        {terms::kSaveSetAsideBody, "It is kept, unchanged, as {0}.\nA new game has started."},
        {terms::kSaveSetAsideOk, "OK"},
        {terms::kUpgradeEffectHealth, "HP {0} \u2192 {1}"},
        {terms::kUpgradeEffectDamage, "\u00d7{0} \u2192 \u00d7{1}"},
        {terms::kUpgradeEffectIncome, "\u00d7{0} \u2192 \u00d7{1}"},
        {terms::kUpgradeEffectHealthMax, "HP {0}"},
        {terms::kUpgradeEffectDamageMax, "\u00d7{0}"},
        {terms::kUpgradeEffectIncomeMax, "\u00d7{0}"},
        {terms::kLootResource, "Resource"},
        {terms::kLootProgress, "{0}/{1}"},
        {terms::kLootUnlocked, "UNLOCKED!"},
        {terms::kGunsNew, "NEW"},
        {terms::kInventoryEquipped, "EQUIPPED"},
        {terms::kInventoryStats, "DMG {0} \u00b7 {1}/s"},
        {terms::kQuestProgress, "{0} {1}/{2}"},
        {terms::kQuestGoalsJoin, " \u00b7 "},
    };
    // Catches a term added to kAll without a row here: the loop below walks the rows alone and
    // would not miss it.
    EXPECT_EQ(std::size(expected), std::size(terms::kAll)) << "every term has its English here";
    for (const auto& [term, text] : expected) {
        auto it = english.find(std::string(term));
        // Has to stop the test, since the next line reads through the iterator.
        ASSERT_NE(it, english.end()) << term;
        EXPECT_EQ(it->second, text) << term;
    }

    // Patterns are filled in after translation, as the labels do.
    std::string error;
    // Loads the table that Translate reads. It is shared static state, unlike the local map used
    // above.
    ASSERT_TRUE(Localization::LoadLanguage("en", error)) << error;
    // Translates first and fills {0} afterwards: kXpGained gives "+{0}xp", which with 25 becomes
    // "+25xp".
    const auto format1 = [](std::string_view term, int v) {
        return Localization::Format(Localization::Translate(term), v);
    };
    EXPECT_EQ(format1(terms::kXpLevel, 3), "Lvl 3.");
    EXPECT_EQ(format1(terms::kXpGained, 25), "+25xp");
    EXPECT_EQ(format1(terms::kLevel, 12), "LEVEL 12");
    EXPECT_EQ(format1(terms::kLootCardCount, 4), "x4");
    // Two arguments in order: 3 goes to {0} and 10 to {1}.
    EXPECT_EQ(Localization::Format(Localization::Translate(terms::kInventoryProgress), 3, 10), "3/10");
    // Drops the shared table, so that a later test does not start with English loaded by this one.
    Localization::Clear();
}

// The texts the data names: every goal's term and every item's name term has its English, which reads as
// a line of its own (a capital first, no stray spaces or punctuation at the end: the list joins the goals).
TEST(UiTexts, EveryGoalAndItemOfTheDataHasATidyEnglishText)
{
    std::string error;
    // The loops below walk game::Data(), so there is no point in going on without it.
    ASSERT_TRUE(game::LoadGameData(error)) << error;
    const std::map<std::string, std::string> english = ShippedEnglish();
    // An ASSERT in here leaves the lambda alone, so one bad term does not keep the rest from being
    // checked. The order matters: the iterator is checked before it is read, and the text is known
    // not to be empty before front() and back() are called.
    auto expectTidy = [&](const std::string& term) {
        SCOPED_TRACE(term);
        auto it = english.find(term);
        ASSERT_NE(it, english.end()) << "en.json lacks " << term;
        const std::string& text = it->second;
        ASSERT_FALSE(text.empty());
        // The cast is needed because isupper and isalnum are undefined for negative values, which
        // a plain char can hold for bytes outside ASCII.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text.front()))) << text;
        // A letter or a digit may end the text; a full stop or a trailing space fails.
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(text.back()))) << text;
        EXPECT_EQ(text.find("  "), std::string::npos) << text;
    };
    int goals = 0;
    for (const game::QuestChain& chain : game::Data().quests.chains)
        for (const auto& quest : chain.quests)
            for (const auto& goal : quest->Goals) {
                // GetDescription gives the goal's term, which is looked up in the table, and not
                // the text a player reads.
                expectTidy(std::string(goal->GetDescription()));
                ++goals;
            }
    // Without this the test would pass on data with no quests, having checked no goal at all.
    EXPECT_GT(goals, 0);
    for (const game::Item* item : game::Data().items.Items())
        expectTidy(item->NameTerm());
    // A name shown otherwise than it is keyed: the key stays as saves and the bot's line have it.
    EXPECT_EQ(english.at("ITEM_SMG"), "SMG");
    // The table shows "SMG" while the item is still keyed "Smg"; both spellings are pinned, so
    // renaming the item to match its text fails here.
    bool smgKeyed = false;
    for (const game::Item* item : game::Data().items.Items())
        smgKeyed = smgKeyed || item->ItemName() == "Smg";
    EXPECT_TRUE(smgKeyed);
}

// The game scene built with a marked table (each term's English in brackets): the screens show the marks,
// so their texts went through the table, and none shows a bare English text or a term name.
class UiTextsScene : public testsupport::EngineFixture {
protected:
    // Puts services, data and the marked table in place and then registers the scene without
    // building it. Each test calls BuildScene(0) itself, so the labels are made when the marks are
    // already loaded.
    UiTextsScene()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
        english = ShippedEnglish();
        // Builds a table for a made-up language with the same terms as the English one. "PLAY"
        // becomes "[PLAY]", and "LEVEL {0}" becomes "[LEVEL {0}]", whose placeholder can still be
        // filled in.
        nlohmann::json table = {{"language", "xx"}, {"terms", nlohmann::json::object()}};
        for (const auto& [term, text] : english)
            table["terms"][term] = "[" + text + "]";
        DataReader marked = DataReader::FromText(table.dump(), "xx.json");
        EXPECT_TRUE(Localization::Load(marked)) << marked.Error();
        // The input and the canvases are given the same portrait size, before any scene is built.
        engine.input.screenWidth = 1080;
        engine.input.screenHeight = 1920;
        UiSystem::Get().UpdateCanvases(1080, 1920);
        engine.RegisterScene(0, [] { game::BuildGameScene(); });
    }
    // The table is static and outlives the fixture, so the marks have to be removed for the tests
    // that follow.
    ~UiTextsScene() override { Localization::Clear(); }

    /// The texts of every label under the canvas, shown or not.
    std::vector<std::string> Texts()
    {
        std::vector<Text*> texts;
        // The true asks for inactive objects as well, which lets one call read panels that are
        // closed. The canvas must exist by now, so a scene has to be built first.
        engine.scene.Find("Canvas")->GetComponentsInChildren<Text>(texts, true);
        std::vector<std::string> out;
        for (Text* t : texts)
            out.push_back(t->text());
        return out;
    }
    // Compares each label with each term in two ways. A label equal to the plain English bypassed
    // the table, and one containing the term's own name was never translated. The marked "[PLAY]"
    // differs from "PLAY" and passes.
    void ExpectNoTextBypassedTheTable(const std::vector<std::string>& texts)
    {
        for (const std::string& shown : texts) {
            for (std::string_view term : terms::kAll) {
                const std::string& text = english[std::string(term)];
                // Patterns are left out of the first comparison: a label shows them filled in, so
                // the raw "LEVEL {0}" is not what a bypassed text would look like. The check for
                // the term name still covers them.
                if (text.find("{0}") == std::string::npos) {
                    EXPECT_NE(shown, text) << "shown without the table: " << term;
                }
                EXPECT_EQ(shown.find(term), std::string::npos) << "shows the term itself: " << term;
            }
        }
    }
    // Matches the whole label, brackets included: looking for "PLAY" does not find "[PLAY]".
    static bool Has(const std::vector<std::string>& texts, const std::string& text)
    {
        for (const std::string& t : texts)
            if (t == text)
                return true;
        return false;
    }

    // The plain English by term, without marks: what the labels must not show.
    std::map<std::string, std::string> english;
};

// Builds the menu, opens the lose panel on top and reads all labels in one go. The inventory's
// "[WEAPONS]" and "[BACK]" are found without opening that screen, because Texts() includes hidden
// labels.
TEST_F(UiTextsScene, TheMenuAndTheLosePanelShowTheTablesTexts)
{
    engine.BuildScene(0);
    Step(40);
    // The instance is reached after the scene is built and has run some frames, as the controller
    // comes with the scene.
    game::GameController::instance->canvasController->ShowLose();
    Step(30);
    const std::vector<std::string> texts = Texts();
    for (const char* text :
         {"[PLAY]", "[LEVEL 1]", "[GUNS]", "[HEALTH]", "[DAMAGE]", "[INCOME]", "[OPEN]", "[AD]", "[DEFEATED]",
          "[The level starts again]", "[RESTART]", "[WEAPONS]", "[BACK]", "[TAP TO CONTINUE]"})
        EXPECT_TRUE(Has(texts, text)) << text;
    // Looks for a label such as "[Lvl 1.]" without fixing the number. rfind with position 0 tests
    // the start of the text, and back() is reached only after that match, so never on an empty
    // label.
    bool levelShown = false;
    for (const std::string& t : texts)
        levelShown = levelShown || (t.rfind("[Lvl ", 0) == 0 && t.back() == ']');
    EXPECT_TRUE(levelShown) << "the experience bar's level comes from the table";
    ExpectNoTextBypassedTheTable(texts);
}

TEST_F(UiTextsScene, TheLootAndInventoryScreensShowTheTablesTexts)
{
    for (const char* screen : {"loot-grid", "inventory"}) {
        SCOPED_TRACE(screen);
        // The scene is built anew for each screen, so the second preview does not run on a canvas
        // that still carries the first.
        engine.BuildScene(0);
        auto* preview = engine.scene.Find("Canvas")->AddComponent<game::ScreenPreview>();
        preview->screen = screen;
        // The preview waits a frame before it acts; the 90 frames stepped below leave time for the
        // screen to fill.
        preview->delayFrames = 1;
        Step(90);
        const std::vector<std::string> texts = Texts();
        // The screens' contents depend on the game data, so the test asks for at least one label
        // of each kind and not for exact numbers.
        int rarities = 0, counts = 0;
        for (const std::string& t : texts) {
            rarities += t == "[Common]" || t == "[Rare]" || t == "[Mythical]" || t == "[Legendary]";
            // Accepts a count such as "[x4]" or a progress such as "[3/10]". Both must carry the
            // opening bracket, so an unmarked "3/10" is not counted.
            counts += (t.rfind("[x", 0) == 0 || (t.size() > 2 && t.front() == '[' && t.find('/') != t.npos));
        }
        EXPECT_GT(rarities, 0) << "rarity names come from the table";
        EXPECT_GT(counts, 0) << "card counts and progress come from the table";
        ExpectNoTextBypassedTheTable(texts);
    }
}

} // namespace
