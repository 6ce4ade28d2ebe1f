/*
 * Reads the designer JSON files into one GameData, checks them and hands the physics names to the
 * engine. Each loader fills its output through a DataReader and returns reader.Ok(), so after a
 * false result the output may be half filled. ReadGameData runs the loaders in the order their
 * data depend on each other and can fill a second GameData beside the running one. LoadGameData
 * does the same for the process-wide object behind Data(), then sets the language and the ad
 * defaults. ApplyPhysicsData must run before MaskOf, which finds layers by their names.
 */
#include "content/GameData.h"

#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"
#include "platform/data/DataReader.h"
#include "platform/data/Localization.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Sprite.h"

#include <cstdlib>
#include <set>

namespace game {

using namespace platform;

namespace {

bool ParseWeaponType(const std::string& s, WeaponType& out)
{
    for (WeaponType t : {WeaponType::None, WeaponType::Pistol, WeaponType::Machine, WeaponType::Sniper})
        if (s == WeaponTypeName(t)) {
            out = t;
            return true;
        }
    return false;
}

// The position in the list becomes the enum value, so the list must keep the order of Rarity:
// "Mythical" is at 2 and gives static_cast<Rarity>(2).
bool ParseRarity(const std::string& s, Rarity& out)
{
    const char* names[] = {"Common", "Rare", "Mythical", "Legendary"};
    for (int i = 0; i < 4; ++i)
        if (s == names[i]) {
            out = static_cast<Rarity>(i);
            return true;
        }
    return false;
}

bool ParseGunLook(const std::string& s, GunLook& out)
{
    const char* names[] = {"Rifle", "Pistol", "Machine", "Sniper", "Revolver", "Shotgun", "Smg", "Blaster"};
    // The bound is the enum's count and not the array's size: names must hold kGunLookCount
    // entries in GunLook order, or the loop reads past the array or yields the wrong look.
    for (int i = 0; i < kGunLookCount; ++i)
        if (s == names[i]) {
            out = static_cast<GunLook>(i);
            return true;
        }
    return false;
}

// A sound group named in data must be one the bank synthesises, or it would play nothing.
std::string SoundGroup(const DataNode& node, const char* key)
{
    static const SoundBank bank;
    std::string group = node.String(key);
    if (node.IsValid() && bank.Find(group, "") < 0)
        node.Fail(key, "expected a sound group of the sound bank, got \"" + group + "\"");
    return group;
}

std::vector<std::string> Names(const DataNode& parent, const char* key)
{
    std::vector<std::string> out;
    DataNode arr = parent.Array(key);
    for (size_t i = 0; i < arr.Size(); ++i)
        out.push_back(arr.At(i).AsString());
    return out;
}

} // namespace

bool LoadPhysicsData(const DataReader& reader, PhysicsData& out)
{
    out = {};
    DataNode root = reader.Root();
    DataNode layers = root.Array("layers", 1);
    // Seeded with names that physics.json does not define itself: pairs and masks may use them,
    // and a layer in the file may not take one of them again.
    std::set<std::string> known = {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI"};
    for (size_t i = 0; i < layers.Size() && reader.Ok(); ++i) {
        DataNode l = layers.At(i);
        // MaskOf shifts 1u by this index, and 31 is the last bit of a 32-bit unsigned.
        int index = l.Int("index", 6, 31);
        std::string name = l.String("name", false);
        if (reader.Ok() && !known.insert(name).second)
            l.Fail("name", "expected a layer name not used before, got \"" + name + "\"");
        out.layers.emplace_back(index, name);
    }
    DataNode pairs = root.Array("ignoredPairs");
    for (size_t i = 0; i < pairs.Size() && reader.Ok(); ++i) {
        DataNode p = pairs.At(i);
        if (p.Size() != 2) {
            reader.Fail(p.Pointer(), "expected a pair of two layer names");
            break;
        }
        std::string a = p.At(0).AsString(), b = p.At(1).AsString();
        for (const std::string& n : {a, b})
            if (reader.Ok() && !known.count(n))
                reader.Fail(p.Pointer(), "expected layer names defined above, got \"" + n + "\"");
        out.ignoredPairs.emplace_back(a, b);
    }
    out.enemyCastMask = Names(root, "enemyCastMask");
    out.enemyAttackMask = Names(root, "enemyAttackMask");
    for (const auto* list : {&out.enemyCastMask, &out.enemyAttackMask})
        for (const std::string& n : *list)
            if (reader.Ok() && !known.count(n))
                reader.Fail("/enemyCastMask",
                            "expected layer names defined under /layers, got \"" + n + "\"");
    return reader.Ok();
}

bool LoadLevelData(const DataReader& reader, std::vector<LevelPartData>& out)
{
    out.clear();
    DataNode parts = reader.Root().Array("parts", 3);
    std::set<int> indices;
    for (size_t i = 0; i < parts.Size() && reader.Ok(); ++i) {
        DataNode p = parts.At(i);
        LevelPartData d;
        d.index = p.Int("index", 0);
        if (reader.Ok() && !indices.insert(d.index).second)
            p.Fail("index", "expected an index no other part has");
        // Read before the obstacles and points because it bounds their z: a length of 30 allows
        // cover from 3 to 26, spawn points from 6 to 27 and breakaways from 1 to 28.
        d.length = p.Float("length", 25.0f, 45.0f);
        if (p.Has("theme")) {
            const std::string theme = p.String("theme");
            if (reader.Ok() && !ParseTheme(theme, d.theme))
                p.Fail("theme", "expected \"street\" or \"park\", got \"" + theme + "\"");
        }
        DataNode cover = p.Array("cover");
        for (size_t c = 0; c < cover.Size() && reader.Ok(); ++c) {
            DataNode n = cover.At(c);
            CoverData cd;
            std::string kind = n.String("kind");
            if (reader.Ok() && !ParseCoverKind(kind, cd.kind))
                n.Fail("kind", std::string("expected ") + CoverKindNames() + ", got \"" + kind + "\"");
            cd.x = n.Float("x", -3.0f, 3.0f);
            cd.z = n.Float("z", 3.0f, d.length - 4.0f);
            cd.yaw = n.FloatOr("yaw", 0.0f, -360.0f, 360.0f);
            d.cover.push_back(cd);
        }
        DataNode spawns = p.Array("spawnPoints", 3);
        if (reader.Ok() && spawns.Size() > kMaxSpawnPoints)
            p.Fail("spawnPoints", "expected 3 to " + std::to_string(kMaxSpawnPoints) + " spawn points");
        bool boss = false;
        for (size_t s = 0; s < spawns.Size() && reader.Ok(); ++s) {
            DataNode n = spawns.At(s);
            SpawnPointData sd;
            sd.x = n.Float("x", -3.2f, 3.2f);
            sd.z = n.Float("z", 6.0f, d.length - 3.0f);
            sd.isBoss = n.Bool("isBoss");
            boss = boss || sd.isBoss;
            d.spawnPoints.push_back(sd);
        }
        if (reader.Ok() && !boss)
            p.Fail("spawnPoints", "expected at least one spawn point with \"isBoss\": true");
        if (p.Has("breakaways")) {
            DataNode props = p.Array("breakaways");
            for (size_t b = 0; b < props.Size() && reader.Ok(); ++b) {
                DataNode n = props.At(b);
                BreakawayData bd;
                bd.x = n.Float("x", -3.5f, 3.5f);
                bd.z = n.Float("z", 1.0f, d.length - 2.0f);
                d.breakaways.push_back(bd);
            }
        }
        // Reached even when a check above failed, so the last entry may be incomplete; the list
        // counts only with a true result.
        out.push_back(std::move(d));
    }
    return reader.Ok();
}

bool LoadWeaponData(const DataReader& reader, std::vector<WeaponData>& out)
{
    out.clear();
    DataNode items = reader.Root().Array("Items", 1);
    std::set<std::string> names;
    for (size_t i = 0; i < items.Size() && reader.Ok(); ++i) {
        DataNode n = items.At(i);
        WeaponData w;
        // The item lives on the heap so that its address stays the same when the vector grows and
        // moves its WeaponData. The item database, the quest rewards and the rifles all keep plain
        // pointers to it.
        w.item = std::make_unique<ItemWeapon>();
        ItemWeapon& it = *w.item;
        it.itemName = n.String("itemName", false);
        if (reader.Ok() && !names.insert(it.itemName).second)
            n.Fail("itemName", "expected a name no other item has");
        it.itemDescription = n.StringOr("itemDescription", "");
        it.itemCost = n.Int("itemCost", 0);
        std::string rarity = n.String("itemRarity");
        if (reader.Ok() && !ParseRarity(rarity, it.itemRarity))
            n.Fail("itemRarity", "expected \"Common\", \"Rare\", \"Mythical\" or \"Legendary\"");
        std::string type = n.String("weaponType");
        if (reader.Ok() && !ParseWeaponType(type, it.weaponType))
            n.Fail("weaponType", "expected \"None\", \"Pistol\", \"Machine\" or \"Sniper\"");
        // A weapon that takes nothing could never clear a level once equipped.
        it.damage = n.Float("damage", 0.01f, 100000.0f);
        it.rate = n.Float("rate", 0.01f);
        it.ShotAudio = SoundGroup(n, "ShotAudio");
        // The position in the file. LoadItemCatalogue lists the weapons first and in this order,
        // so weapon i is also entry i of the database.
        it.ItemId = static_cast<int>(i);
        it.itemIcon = n.StringOr("icon", "machine_gun");
        std::string model = n.String("model");
        if (reader.Ok() && !ParseGunLook(model, w.model))
            n.Fail("model", "expected \"Rifle\", \"Pistol\", \"Machine\", \"Sniper\", \"Revolver\", "
                            "\"Shotgun\", \"Smg\" or \"Blaster\"");
        w.recoilForce = n.Float("recoilForce", 0.0f, 1.0f);
        w.bulletSpread = n.Float("bulletSpread", 0.0f, 30.0f);
        w.bulletImpulse = n.Float("bulletImpulse", 0.01f);
        out.push_back(std::move(w));
    }
    return reader.Ok();
}

// Takes exactly seven characters, "#RRGGBB", and scales each byte to 0..1 with full alpha:
// "#FF8000" gives about (1, 0.502, 0, 1).
bool ParseColor(const std::string& s, Vector4& out)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(s.c_str() + 1, &end, 16);
    // strtoul stops at the first character that is no hex digit, so an end short of the terminator
    // means a bad one: "#12G456" stops at the G.
    if (!end || *end != '\0')
        return false;
    out = Vector4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                  1.0f);
    return true;
}

bool LoadItemCatalogue(const DataReader& reader, GameData& data)
{
    data.resources.clear();
    data.items = {};
    DataNode colors = reader.Root().Array("rarityColors", 4);
    for (size_t i = 0; i < colors.Size() && reader.Ok(); ++i) {
        Vector4 c;
        const std::string text = colors.At(i).AsString();
        if (reader.Ok() && !ParseColor(text, c))
            colors.At(i).Fail("", "expected a colour \"#RRGGBB\", got \"" + text + "\"");
        data.items.rarityColors.push_back(c);
    }
    // Starts with the weapons' names, so a resource cannot share one with a weapon; this is why
    // the weapons must be loaded first.
    std::set<std::string> names;
    for (const WeaponData& w : data.weapons)
        names.insert(w.item->itemName);
    DataNode resources = reader.Root().Array("Resources");
    for (size_t i = 0; i < resources.Size() && reader.Ok(); ++i) {
        DataNode n = resources.At(i);
        auto item = std::make_unique<ItemResource>();
        item->itemName = n.String("itemName", false);
        if (reader.Ok() && !names.insert(item->itemName).second)
            n.Fail("itemName", "expected a name no other item has");
        item->itemDescription = n.StringOr("itemDescription", "");
        item->itemCost = n.Int("itemCost", 1);
        std::string rarity = n.String("itemRarity");
        if (reader.Ok() && !ParseRarity(rarity, item->itemRarity))
            n.Fail("itemRarity", "expected \"Common\", \"Rare\", \"Mythical\" or \"Legendary\"");
        item->itemIcon = n.StringOr("icon", "scrap");
        data.resources.push_back(std::move(item));
    }
    if (!reader.Ok())
        return false;
    // Plain pointers; the weapons and resources vectors keep the ownership. With 8 weapons the
    // first resource becomes entry 8.
    for (WeaponData& w : data.weapons)
        data.items.database.push_back(w.item.get());
    for (auto& r : data.resources)
        data.items.database.push_back(r.get());
    data.items.Number();
    return true;
}

bool LoadPickupData(const DataReader& reader, GameData& data)
{
    DataNode coin = reader.Root().Object("coin");
    // A level drops dozens of coins and orbs: far above these tops a balance would reach its bound in a
    // few levels and every gain would pass levels by the hundred.
    data.pickups.coinValue = coin.Int("value", 0, 10000);
    data.pickups.coinSound = SoundGroup(coin, "sound");
    DataNode orb = reader.Root().Object("experience");
    data.pickups.experienceXp = orb.Int("xp", 0, 10000);
    data.pickups.experienceSound = SoundGroup(orb, "sound");
    DataNode loot = reader.Root().Object("loot");
    auto table = [&](const char* enemy, LootData& out) {
        DataNode n = loot.Object(enemy);
        DataNode coins = n.Array("coins", 2);
        DataNode orbs = n.Array("experience", 2);
        if (!reader.Ok())
            return;
        out.coinsMin = coins.At(0).AsInt(0, 100);
        // The minimum just read is the lower limit of the maximum: [2, 5] passes, [3, 3] too, and
        // [5, 2] is refused because 2 is below 5.
        out.coinsMax = coins.At(1).AsInt(out.coinsMin, 100);
        out.orbsMin = orbs.At(0).AsInt(0, 100);
        out.orbsMax = orbs.At(1).AsInt(out.orbsMin, 100);
        out.radius = n.Float("radius", 0.1f, 5.0f);
    };
    table("Toilet", data.toiletLoot);
    table("Boss", data.bossLoot);
    return reader.Ok();
}

// BuildPlayer gives this one number to the controller and to every rifle, so sight and reach
// agree.
bool LoadPlayerData(const DataReader& reader, PlayerData& out)
{
    out.attackRange = reader.Root().Float("attackRange", 1.0f, 100.0f);
    return reader.Ok();
}

// One object for the process, made on the first call. A later load fills it in place, so the
// reference stays valid while the vectors and pointers inside it may be replaced.
GameData& Data()
{
    static GameData data;
    return data;
}

namespace {
bool g_loaded = false;
}

bool GameDataLoaded()
{
    return g_loaded;
}

// The order carries the dependencies: the model table takes the levels and the quests look up
// weapons, so levels.json and items.json come before them. The error text must be empty on entry,
// or no file is read.
bool ReadGameData(GameData& d, const GameData* live, std::string& error)
{
    // The first failure stops the reading: start-up reports that one file.
    auto read = [&](const char* file, auto&& load) {
        // The loaders' own results are dropped; a failure shows in the error text, and from then
        // on && skips every later file.
        return error.empty() && LoadDataFile(file, error, load);
    };
    read("physics.json", [&](const DataReader& r) { LoadPhysicsData(r, d.physics); });
    read("levels.json", [&](const DataReader& r) { LoadLevelData(r, d.levels); });
    // Both parts come from one reading of items.json, and && keeps the catalogue from running on
    // weapons that failed.
    read("items.json", [&](const DataReader& r) { LoadWeaponData(r, d.weapons) && LoadItemCatalogue(r, d); });
    read("pickups.json", [&](const DataReader& r) { LoadPickupData(r, d); });
    read("player.json", [&](const DataReader& r) { LoadPlayerData(r, d.player); });
    read("ads.json", [&](const DataReader& r) { LoadAdsData(r, d.ads); });
    read("layouts.json", [&](const DataReader& r) { LoadLayoutData(r, d.layouts); });
    read("models.json", [&](const DataReader& r) { LoadModelTable(r, d.models, d.levels); });
    if (!error.empty())
        return false;
    if (!d.enemies.LoadFile(error) || !d.brains.LoadFile(error) || !d.upgrades.LoadFile(error) ||
        !d.curves.LoadFile(error))
        return false;
    // Quest rewards point at the weapons in use: a second read names the running game's.
    const std::vector<WeaponData>& weapons = live ? live->weapons : d.weapons;
    // Hands out a pointer owned by the chosen weapon list, or null for an unknown name. With a
    // live game, the new quests therefore depend on the running game's items and not on d.weapons.
    auto findItem = [&weapons](std::string_view name) -> const Item* {
        for (const WeaponData& w : weapons)
            if (w.item->itemName == name)
                return w.item.get();
        return nullptr;
    };
    if (!d.quests.LoadFile(findItem, error))
        return false;
    // Both brains must exist, so a renamed one stops the load here instead of showing up once an
    // enemy asks for it.
    for (const char* brain : {"Toilet", "Boss"})
        if (!d.brains.FindBrain(brain)) {
            error = DataFileName("brains.json") + ": /AIBrains: expected a brain named \"" + brain + "\"";
            return false;
        }
    // The sprites' index names every icon the data refers to; its image waits for the first draw.
    SpriteAtlas sprites;
    return LoadDefaultSprites(sprites, false, error);
}

bool LoadGameData(std::string& error)
{
    // Cleared first, so a failed load leaves GameDataLoaded() false even if an earlier one
    // succeeded.
    g_loaded = false;
    GameData& d = Data();
    if (!ReadGameData(d, nullptr, error) || !Localization::LoadLanguage("en", error))
        return false;
    ApplovineMaxConfig::SetDefaults(d.ads.sdkKey, d.ads.rewardedAdUnitId);
    g_loaded = true;
    return true;
}

// Runs at each scene build, hence the reset of earlier names first. Layers are named before the
// pairs are loaded, which refer to them by name.
bool ApplyPhysicsData(const PhysicsData& physics)
{
    Layers::Reset();
    bool ok = true;
    // SetName stands left of the && so that every layer is tried even after one failed; the pairs
    // below follow the same pattern.
    for (const auto& [index, name] : physics.layers)
        ok = Layers::SetName(index, name) && ok;
    std::vector<LayerPair> pairs;
    for (const auto& [a, b] : physics.ignoredPairs)
        pairs.push_back({a, b});
    return Physics::LoadIgnoredLayerPairs(pairs) && ok;
}

// Sets one bit per known layer: layers 6 and 8 give 64 + 256 = 320. Unknown names are passed over,
// and an empty list gives 0, a mask with no layer in it.
LayerMask MaskOf(const std::vector<std::string>& names)
{
    LayerMask m = 0;
    for (const std::string& n : names) {
        int l = Layers::NameToLayer(n);
        if (l >= 0)
            m |= 1u << l;
    }
    return m;
}

} // namespace game
