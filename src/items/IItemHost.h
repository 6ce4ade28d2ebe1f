#pragma once
// What the item model asks of the game that runs it: the shared catalogue (its rarity colours) and the
// character that carries the weapons. The game controller (flow/) implements IItemHost and installs itself;
// the player's character (player/) is the IWeaponCarrier.

namespace game {

class Item;
class ItemDatabase;

/// The character's hands, as the weapon items see them.
class IWeaponCarrier {
public:
    /// Puts the carried weapon of `item` in hand; true when the weapon in hand changed (a weapon the
    /// character does not carry, or the one already held, changes nothing).
    virtual bool TryEquipItem(const Item* item) = 0;

protected:
    ~IWeaponCarrier() = default;
};

/// The item model's host, as the items see it.
class IItemHost {
public:
    /// The host of the running scene, or null when none is installed (a test with bare items).
    static IItemHost* Current() { return _current; }
    /// Makes `host` the current one (null uninstalls); the game controller calls it at creation.
    static void Install(IItemHost* host) { _current = host; }

    /// The shared item catalogue, or null until items exist.
    virtual const ItemDatabase* Items() const = 0;
    /// The character carrying the weapons, or null while the scene has none.
    virtual IWeaponCarrier* Carrier() const = 0;

protected:
    ~IItemHost() = default;

private:
    static inline IItemHost* _current = nullptr;
};

} // namespace game
