/*
 * Fills the enemy stat table from its data file, all or nothing: LoadFile passes the opened reader
 * to Load, which collects the rows.
 */
#include "ai/EnemyConfig.h"

#include "platform/data/DataReader.h"

namespace game {

bool EnemyConfig::Load(const platform::DataReader& reader)
{
    Data.clear();
    if (!reader.Ok())
        return false;
    const platform::DataNode rows = reader.Root().Array("Data", 1);
    for (size_t i = 0; i < rows.Size(); ++i) {
        const platform::DataNode r = rows.At(i);
        const int level = r.Int("level", 0);
        const int damage = r.Int("damage", 0);
        const int health = r.Int("health", 1);
        const bool isBoss = r.Bool("isBoss");
        Data.emplace_back(level, damage, health, isBoss);
    }
    // A bad field met in the loop shows up only here; clearing keeps a half-read table from being
    // used.
    if (!reader.Ok())
        Data.clear();
    return reader.Ok();
}

bool EnemyConfig::LoadFile(std::string& error)
{
    return platform::LoadDataFile("enemies.json", error, [this](const platform::DataReader& r) { Load(r); });
}

} // namespace game
