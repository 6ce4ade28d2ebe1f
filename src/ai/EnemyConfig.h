#pragma once
// The enemy table: one row of stats per level counter plus the ordinary and boss templates, read from
// assets/data/enemies.json. Read-only at run time.

#include <string>
#include <vector>

namespace platform {
class DataReader;
struct Template;
} // namespace platform

namespace game {

/// Enemy stats by level and the two enemy templates.
class EnemyConfig {
public:
    /// One row of the table.
    class EnemyValues {
    public:
        EnemyValues() = default;
        EnemyValues(int level, int damage, int health, bool isBoss)
            : _level(level), _damage(damage), _health(health), _isBoss(isBoss)
        {}
        int Level() const { return _level; }    ///< zero-based level counter the row is for
        int Damage() const { return _damage; }  ///< hit points of one enemy strike
        int Health() const { return _health; }  ///< enemy hit points
        bool IsBoss() const { return _isBoss; } ///< the row describes a boss level's boss

    private:
        int _level = 0;
        int _damage = 0;
        int _health = 1;
        bool _isBoss = false;
    };

    std::vector<EnemyValues> Data;             ///< the stat table, in data order
    const platform::Template* Enemy = nullptr; ///< the ordinary enemy (set by the scene builder)
    const platform::Template* Boss = nullptr;  ///< the boss enemy (set by the scene builder)

    /// Reads the table ("Data": [{level, damage, health, isBoss}...], at least one row); false with the
    /// reader's error set on the first bad field.
    bool Load(const platform::DataReader& reader);
    /// Reads assets/data/enemies.json; false with `error` set ("file: /pointer: expectation") on failure.
    bool LoadFile(std::string& error);
};

} // namespace game
