#pragma once
// The upgrade table: per track, a price per level and a value per level; the level lives in the save
// store ("Upgrade[{type}]") and is read afresh every time, so a purchase takes effect at the next read.

#include "economy/UpgradeType.h"

#include <string>
#include <vector>

namespace platform {
class DataReader;
}

namespace game {

/// One upgrade track.
struct Upgrade {
    UpgradeType Type = UpgradeType::Health;
    std::vector<int> Costs = std::vector<int>(5, 0); ///< Costs[L]: price of going from level L to L + 1
    std::vector<float> Value = std::vector<float>(5, 0.0f); ///< Value[L]: the track's effect at level L

    /// "Upgrade[" + the type's name + "]".
    std::string SaveKey() const;
    /// The stored level (default 0), read from the save store at every call; a stored level below 0 or
    /// past MaxLevel reads as the nearest of them, with a warning (once per stored value).
    int CurrLevel() const;
    /// The last level of the table: Value.size() - 1.
    int MaxLevel() const;
    /// Value[CurrLevel].
    float CurrValue() const;

private:
    mutable int _reportedLevel = 0; ///< the out-of-range stored level last warned about (0: none)
};

/// The table of tracks, loaded from assets/data/upgrades.json.
class UpgradeConfig {
public:
    std::vector<Upgrade> upgrades;

    /// The first track of `type`; throws std::out_of_range "Type {0} not founded".
    const Upgrade& GetUpgrade(UpgradeType type) const;

    /// Reads the table; on the first bad field the reader keeps the error and false is returned.
    bool Load(const platform::DataReader& reader);
    /// Reads assets/data/upgrades.json, which must hold a track of every UpgradeType: the player reads
    /// Health, the weapons Damage and the coins Income. False with `error` set on failure.
    bool LoadFile(std::string& error);
};

} // namespace game
