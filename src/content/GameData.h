#pragma once
// Every designer data file the game reads, loaded at start-up and kept for the process (scene reloads
// reuse it; in a window AssetWatch swaps in edited files at a level start): layers and the collision
// matrix, the level part templates, the weapon items, the enemy table, the brains, the upgrades, the
// experience curves and the character's own numbers. A bad file stops start-up with one message naming the
// file, the JSON pointer and what was expected.

#include "ads/ApplovineMaxConfig.h"
#include "ai/AIBrains.h"
#include "ai/EnemyConfig.h"
#include "content/LayoutData.h"
#include "content/ModelFiles.h"
#include "content/PlayerRig.h"
#include "content/PropModels.h"
#include "economy/PlayerManager.h"
#include "economy/UpgradeConfig.h"
#include "items/ItemDatabase.h"
#include "items/ItemWeapon.h"
#include "platform/core/Layers.h"
#include "quests/QuestLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DataReader;
}

namespace game {

/// One cover obstacle of a level part template.
struct CoverData {
    CoverKind kind = CoverKind::Crates;
    float x = 0.0f;   ///< [Units: m] [Limit: -3..3] across the road
    float z = 0.0f;   ///< [Units: m] [Limit: 3..length - 4] along the part
    float yaw = 0.0f; ///< [Units: degrees]
};

/// One spawn point of a level part template.
struct SpawnPointData {
    float x = 0.0f; ///< [Units: m] [Limit: -3.2..3.2]
    float z = 0.0f; ///< [Units: m] [Limit: 6..length - 3]
    bool isBoss = false;
};

/// A cardboard stack on the road that breaks away when the character walks into it.
struct BreakawayData {
    float x = 0.0f; ///< [Units: m] [Limit: -3.5..3.5] across the road
    float z = 0.0f; ///< [Units: m] [Limit: 1..length - 2] along the part
};

/// The most spawn points a part may have: a fight of a dozen enemies still reads on a phone screen.
inline constexpr size_t kMaxSpawnPoints = 12;

/// One level part template.
struct LevelPartData {
    int index = 0;                       ///< unique among the templates
    float length = 30.0f;                ///< [Units: m] [Limit: 25..45] the door's z
    PartTheme theme = PartTheme::Street; ///< how its road, walls, door and side props look
    std::vector<CoverData> cover;
    std::vector<SpawnPointData> spawnPoints; ///< [Limit: 3..12 entries, at least one boss point]
    std::vector<BreakawayData> breakaways;   ///< optional
};

/// A weapon item with how its gun looks and handles.
struct WeaponData {
    std::unique_ptr<ItemWeapon> item;
    GunLook model = GunLook::Rifle;
    float recoilForce = 0.5f;   ///< [Limit: 0..1]
    float bulletSpread = 0.0f;  ///< [Units: degrees] [Limit: 0..30]
    float bulletImpulse = 1.5f; ///< [Units: N·s] [Limit: > 0] launch impulse of its 0.05 kg bullets
};

/// The physics settings of physics.json.
struct PhysicsData {
    std::vector<std::pair<int, std::string>> layers; ///< (index 6..31, name)
    std::vector<std::pair<std::string, std::string>> ignoredPairs;
    std::vector<std::string> enemyCastMask;   ///< layers the player's visibility cast hits
    std::vector<std::string> enemyAttackMask; ///< layers an enemy's strike probe hits
};

/// The two pickups of pickups.json.
struct PickupData {
    int coinValue = 5;                    ///< money one coin credits before the Income upgrade
    std::string coinSound = "PickupCoin"; ///< sound group played when a coin is grabbed
    int experienceXp = 5;                 ///< experience one orb credits
    std::string experienceSound = "PickupExperience";
};

/// The character's own numbers of player.json.
struct PlayerData {
    float attackRange = 8.5f; ///< [Units: m] [Limit: 1..100] how far the character sees and shoots enemies
};

/// One enemy's loot table: (min, max) coins and orbs, and the scatter radius.
struct LootData {
    int coinsMin = 1, coinsMax = 2;
    int orbsMin = 1, orbsMax = 1;
    float radius = 1.0f; ///< [Units: m]
};

struct GameData {
    PhysicsData physics;
    std::vector<LevelPartData> levels;
    std::vector<WeaponData> weapons; ///< the first is the default weapon
    std::vector<std::unique_ptr<ItemResource>> resources;
    ItemDatabase items; ///< the weapons, then the resources, in file order; the rarity colours
    EnemyConfig enemies;
    BrainLibrary brains;
    UpgradeConfig upgrades;
    ExperienceCurves curves;
    AdsData ads;         ///< the build's SDK key and rewarded unit, and the local ad network's numbers
    QuestLibrary quests; ///< the chains started at launch
    LayoutsData layouts; ///< the screens' animations
    PickupData pickups;
    PlayerData player;
    LootData toiletLoot;
    LootData bossLoot;
    ModelTable models; ///< each drawn model's file
};

/// Reads pickups.json; false with the reader's error set.
bool LoadPickupData(const platform::DataReader& reader, GameData& data);

/// Reads player.json into `out`; false with the reader's error set.
bool LoadPlayerData(const platform::DataReader& reader, PlayerData& out);

/// Reads physics.json into `out`; false with the reader's error set.
bool LoadPhysicsData(const platform::DataReader& reader, PhysicsData& out);
/// Reads levels.json; false with the reader's error set.
bool LoadLevelData(const platform::DataReader& reader, std::vector<LevelPartData>& out);
/// Reads items.json; false with the reader's error set.
bool LoadWeaponData(const platform::DataReader& reader, std::vector<WeaponData>& out);

/// Reads the rest of items.json into `data` (rarity colours, resources) and lists every item in
/// data.items; call after LoadWeaponData. False with the reader's error set.
bool LoadItemCatalogue(const platform::DataReader& reader, GameData& data);

/// Loads every file under assets/data into the process-wide data; false with `error` naming the first
/// bad file, field and expectation.
bool LoadGameData(std::string& error);
/// Reads every file under assets/data into `out` with the checks of LoadGameData, leaving the running
/// game alone (the language and the ads' defaults are not touched). With `live`, quest rewards name its
/// weapons. False with `error` naming the first bad file, field and expectation.
bool ReadGameData(GameData& out, const GameData* live, std::string& error);
/// The data loaded by LoadGameData.
GameData& Data();
/// True once LoadGameData has succeeded in this process (a simulator's child games start with the data
/// their parent read and checked).
bool GameDataLoaded();
/// Names the layers and sets the collision matrix of the running engine from `physics`.
bool ApplyPhysicsData(const PhysicsData& physics);
/// The mask of the named layers.
platform::LayerMask MaskOf(const std::vector<std::string>& names);

} // namespace game
