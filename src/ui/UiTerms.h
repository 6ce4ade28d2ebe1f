#pragma once
// Every localisation term the game's screens ask for, by screen. A label looks its text up through
// platform::Localization with one of these (patterns with "{0}" are filled in after translation);
// assets/data/localisation/en.json holds the English text of each, and a test checks that every term in
// kAll is there. Numbers-only texts (counters, damage numbers) are not terms.

#include <string_view>

namespace game::terms {

// Menu
inline constexpr std::string_view kPlay = "UI_PLAY";
inline constexpr std::string_view kLevel = "UI_LEVEL"; ///< "{0}": the level the start button starts
inline constexpr std::string_view kGuns = "UI_GUNS";   ///< the inventory button

// Lose panel
inline constexpr std::string_view kLoseTitle = "LOSE_TITLE";
inline constexpr std::string_view kLoseHint = "LOSE_HINT";
inline constexpr std::string_view kRestart = "UI_RESTART";

// Fights
inline constexpr std::string_view kBossName = "BOSS_NAME"; ///< over the boss's bar
// Level-complete panel
inline constexpr std::string_view kLevelCompleteTitle = "LEVEL_COMPLETE_TITLE";
inline constexpr std::string_view kLevelCompleteKills = "LEVEL_COMPLETE_KILLS";
inline constexpr std::string_view kLevelCompleteCoins = "LEVEL_COMPLETE_COINS";
inline constexpr std::string_view kLevelCompleteExperience = "LEVEL_COMPLETE_EXPERIENCE";
inline constexpr std::string_view kLevelCompleteTime = "LEVEL_COMPLETE_TIME";
inline constexpr std::string_view kLevelCompleteTapToContinue = "LEVEL_COMPLETE_TAP_TO_CONTINUE";

// Pause panel
inline constexpr std::string_view kPauseTitle = "PAUSE_TITLE";
inline constexpr std::string_view kPauseResume = "PAUSE_RESUME";
inline constexpr std::string_view kPauseMusic = "PAUSE_MUSIC";
inline constexpr std::string_view kPauseSound = "PAUSE_SOUND";

// Experience bar
inline constexpr std::string_view kXpLevel = "XP_LEVEL";   ///< "{0}": the player's level
inline constexpr std::string_view kXpGained = "XP_GAINED"; ///< "{0}": experience just earned

// Upgrade panel and money
inline constexpr std::string_view kUpgradeHealth = "UPGRADE_HEALTH";
inline constexpr std::string_view kUpgradeDamage = "UPGRADE_DAMAGE";
inline constexpr std::string_view kUpgradeIncome = "UPGRADE_INCOME";
inline constexpr std::string_view kUpgradeMax = "UPGRADE_MAX";
inline constexpr std::string_view kNotEnoughMoney = "UPGRADE_NOT_ENOUGH_MONEY";
// A card's effect at the next level ("{0}" now, "{1}" then) and, at the last level, the effect it has
inline constexpr std::string_view kUpgradeEffectHealth = "UPGRADE_EFFECT_HEALTH";
inline constexpr std::string_view kUpgradeEffectDamage = "UPGRADE_EFFECT_DAMAGE";
inline constexpr std::string_view kUpgradeEffectIncome = "UPGRADE_EFFECT_INCOME";
inline constexpr std::string_view kUpgradeEffectHealthMax = "UPGRADE_EFFECT_HEALTH_MAX";
inline constexpr std::string_view kUpgradeEffectDamageMax = "UPGRADE_EFFECT_DAMAGE_MAX";
inline constexpr std::string_view kUpgradeEffectIncomeMax = "UPGRADE_EFFECT_INCOME_MAX";

// Chests
inline constexpr std::string_view kChestOpen = "CHEST_OPEN";
inline constexpr std::string_view kChestAd = "CHEST_AD";

// Loot screen
inline constexpr std::string_view kLootTapToContinue = "LOOT_TAP_TO_CONTINUE";
inline constexpr std::string_view kLootCardCount = "LOOT_CARD_COUNT"; ///< "{0}": cards of the item
inline constexpr std::string_view kLootNothingHere = "LOOT_NOTHING_HERE";
inline constexpr std::string_view kLootResource = "LOOT_RESOURCE"; ///< a resource card's line for a rarity
inline constexpr std::string_view kLootProgress = "LOOT_PROGRESS"; ///< "{0}" of "{1}" cards, filling
inline constexpr std::string_view kLootUnlocked = "LOOT_UNLOCKED"; ///< the stamp of a weapon just unlocked
inline constexpr std::string_view kGunsNew = "UI_GUNS_NEW"; ///< the GUNS button's badge after an unlock

// Inventory
inline constexpr std::string_view kInventoryTitle = "INVENTORY_TITLE";
inline constexpr std::string_view kInventoryBack = "INVENTORY_BACK";
inline constexpr std::string_view kInventoryProgress = "INVENTORY_PROGRESS"; ///< "{0}" of "{1}" cards
inline constexpr std::string_view kInventoryLocked = "INVENTORY_LOCKED";
inline constexpr std::string_view kInventoryEquipped =
    "INVENTORY_EQUIPPED"; ///< the mark of the weapon in hand
inline constexpr std::string_view kInventoryStats =
    "INVENTORY_STATS"; ///< "{0}": damage, "{1}": shots a second

// Item rarities (loot cards and inventory slots)
inline constexpr std::string_view kRarityCommon = "RARITY_COMMON";
inline constexpr std::string_view kRarityRare = "RARITY_RARE";
inline constexpr std::string_view kRarityMythical = "RARITY_MYTHICAL";
inline constexpr std::string_view kRarityLegendary = "RARITY_LEGENDARY";

// Quest list
inline constexpr std::string_view kQuestCompleted = "QUEST_COMPLETED";
inline constexpr std::string_view kQuestProgress =
    "QUEST_PROGRESS"; ///< "{0}": a counting goal's text, "{1}" of "{2}"
inline constexpr std::string_view kQuestGoalsJoin = "QUEST_GOALS_JOIN"; ///< between a quest's goals

// Save warnings
inline constexpr std::string_view kSaveFailing = "SAVE_FAILING";
inline constexpr std::string_view kSaveRecovered = "SAVE_RECOVERED";

// The notice on the menu after an unreadable save was set aside
inline constexpr std::string_view kSaveSetAsideTitle = "SAVE_SET_ASIDE_TITLE";
inline constexpr std::string_view kSaveSetAsideBody = "SAVE_SET_ASIDE_BODY"; ///< "{0}": the kept file's name
inline constexpr std::string_view kSaveSetAsideOk = "SAVE_SET_ASIDE_OK";

inline constexpr std::string_view kAll[] = {
    kPlay,
    kLevel,
    kGuns,
    kLoseTitle,
    kLoseHint,
    kRestart,
    kBossName,
    kLevelCompleteTitle,
    kLevelCompleteKills,
    kLevelCompleteCoins,
    kLevelCompleteExperience,
    kLevelCompleteTime,
    kLevelCompleteTapToContinue,
    kPauseTitle,
    kPauseResume,
    kPauseMusic,
    kPauseSound,
    kXpLevel,
    kXpGained,
    kUpgradeHealth,
    kUpgradeDamage,
    kUpgradeIncome,
    kUpgradeMax,
    kNotEnoughMoney,
    kUpgradeEffectHealth,
    kUpgradeEffectDamage,
    kUpgradeEffectIncome,
    kUpgradeEffectHealthMax,
    kUpgradeEffectDamageMax,
    kUpgradeEffectIncomeMax,
    kChestOpen,
    kChestAd,
    kLootTapToContinue,
    kLootCardCount,
    kLootNothingHere,
    kLootResource,
    kLootProgress,
    kLootUnlocked,
    kGunsNew,
    kInventoryTitle,
    kInventoryBack,
    kInventoryProgress,
    kInventoryLocked,
    kInventoryEquipped,
    kInventoryStats,
    kRarityCommon,
    kRarityRare,
    kRarityMythical,
    kRarityLegendary,
    kQuestCompleted,
    kQuestProgress,
    kQuestGoalsJoin,
    kSaveFailing,
    kSaveRecovered,
    kSaveSetAsideTitle,
    kSaveSetAsideBody,
    kSaveSetAsideOk,
};

} // namespace game::terms
