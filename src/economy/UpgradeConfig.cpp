#include "economy/UpgradeConfig.h"

#include "platform/core/Log.h"
#include "platform/data/DataReader.h"
#include "platform/save/SaveStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace game {

const char* UpgradeTypeName(UpgradeType type)
{
    switch (type) {
    case UpgradeType::Health:
        return "Health";
    case UpgradeType::Damage:
        return "Damage";
    case UpgradeType::Income:
        return "Income";
    }
    return "Health";
}

// The type's name is part of the key, so changing a string in UpgradeTypeName would cut players
// off from their stored levels.
std::string Upgrade::SaveKey() const
{
    return fmt::format("Upgrade[{}]", UpgradeTypeName(Type));
}

int Upgrade::CurrLevel() const
{
    const std::string key = SaveKey();
    const int top = MaxLevel();
    const int level = platform::Saves::LoadInt(key, 0);
    if (level >= 0 && level <= top)
        return level;
    // A negative level or one past the table (an edited save, a shorter table in a new version) reads as
    // the nearest level there is; the warning comes once per value, not at every read.
    const int nearest = level < 0 ? 0 : top;
    // Just the last value warned about is remembered: a stored 9 with top 4 warns once, and a
    // later 12 warns again. The initial 0 lies inside every table's range, so it can't hide a
    // first warning.
    if (_reportedLevel != level) {
        _reportedLevel = level;
        platform::Log::Warning("save: '{}' = {} lies outside its table's levels 0..{}; using {}", key, level,
                               top, nearest);
    }
    return nearest;
}

int Upgrade::MaxLevel() const
{
    // An empty table gives 0 rather than -1, which keeps the range 0..top in CurrLevel from
    // turning inside out.
    return Value.empty() ? 0 : static_cast<int>(Value.size()) - 1;
}

float Upgrade::CurrValue() const
{
    return Value.empty() ? 0.0f : Value[static_cast<size_t>(CurrLevel())];
}

// The reference points into upgrades, so it must not be held across a successful Load, which
// replaces the vector.
const Upgrade& UpgradeConfig::GetUpgrade(UpgradeType type) const
{
    for (const Upgrade& upgrade : upgrades)
        if (upgrade.Type == type)
            return upgrade;
    throw std::out_of_range(fmt::format("Type {} not founded", UpgradeTypeName(type)));
}

namespace {

struct ValueRange {
    float min, max;
};

// What a level's value may be on each track. Health is the character's maximum hit points: 0 would end
// every level before it starts. Damage multiplies every hit: 0 would make every fight unwinnable. Income
// multiplies a coin's worth, which never falls below the coin itself. The tops keep every product of them
// far inside an int.
ValueRange ValueRangeOf(UpgradeType type)
{
    switch (type) {
    case UpgradeType::Health:
        return {1.0f, 1000000.0f};
    case UpgradeType::Damage:
        return {0.01f, 1000.0f};
    case UpgradeType::Income:
        return {0.0f, 1000.0f};
    }
    return {0.0f, 1000.0f};
}

} // namespace

bool UpgradeConfig::Load(const platform::DataReader& reader)
{
    std::vector<Upgrade> loaded;
    const platform::DataNode list = reader.Root().Array("upgrades", 1);
    for (size_t i = 0; i < list.Size() && reader.Ok(); ++i) {
        const platform::DataNode row = list.At(i);
        Upgrade upgrade;
        const std::string type = row.String("type");
        if (type == "Health")
            upgrade.Type = UpgradeType::Health;
        else if (type == "Damage")
            upgrade.Type = UpgradeType::Damage;
        else if (type == "Income")
            upgrade.Type = UpgradeType::Income;
        else if (reader.Ok())
            row.Fail("type", fmt::format("expected \"Health\", \"Damage\" or \"Income\", got \"{}\"", type));
        const platform::DataNode costs = row.Array("costs", 1);
        const platform::DataNode values = row.Array("values", 1);
        upgrade.Costs.clear();
        upgrade.Value.clear();
        for (size_t c = 0; c < costs.Size(); ++c)
            upgrade.Costs.push_back(costs.At(c).AsInt(0));
        const ValueRange range = ValueRangeOf(upgrade.Type);
        for (size_t v = 0; v < values.Size(); ++v)
            upgrade.Value.push_back(values.At(v).AsFloat(range.min, range.max));
        // The panel sells up to Costs.size() - 1 and reads Value at that level: values must cover costs.
        if (reader.Ok() && upgrade.Value.size() < upgrade.Costs.size())
            row.Fail("values", fmt::format("expected at least {} values (one per cost), got {}",
                                           upgrade.Costs.size(), upgrade.Value.size()));
        loaded.push_back(std::move(upgrade));
    }
    if (!reader.Ok())
        return false;
    upgrades = std::move(loaded);
    return true;
}

bool UpgradeConfig::LoadFile(std::string& error)
{
    return platform::LoadDataFile("upgrades.json", error, [this](const platform::DataReader& reader) {
        if (!Load(reader))
            return;
        // GetUpgrade throws for a missing track, and the game asks for every one of them in play.
        for (UpgradeType type : {UpgradeType::Health, UpgradeType::Damage, UpgradeType::Income}) {
            const bool found = std::any_of(upgrades.begin(), upgrades.end(),
                                           [type](const Upgrade& upgrade) { return upgrade.Type == type; });
            if (!found && reader.Ok())
                reader.Fail("/upgrades",
                            fmt::format("expected a track of type \"{}\"", UpgradeTypeName(type)));
        }
    });
}

} // namespace game
