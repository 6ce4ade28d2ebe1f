#pragma once
// A stand-in for the game that hosts the item model: the catalogue it is given and a carrier that records
// which weapon items it was asked to put in hand. It stands on the items folder only.

#include "items/IItemHost.h"
#include "items/Item.h"

#include <string>
#include <vector>

namespace testsupport {

/// The character's hands: carries the items named in `carried`; the first is in hand at the start.
class StandInCarrier final : public game::IWeaponCarrier {
public:
    bool TryEquipItem(const game::Item* item) override
    {
        asked.push_back(item);
        bool carries = false;
        for (const game::Item* c : carried)
            carries = carries || c == item;
        if (!carries || item == inHand)
            return false;
        inHand = item;
        return true;
    }

    std::vector<const game::Item*> carried;
    const game::Item* inHand = nullptr;
    std::vector<const game::Item*> asked; ///< every item TryEquipItem was called with, in order
};

/// The item host, installed for its lifetime.
class StandInItemHost final : public game::IItemHost {
public:
    StandInItemHost() { game::IItemHost::Install(this); }
    ~StandInItemHost() { game::IItemHost::Install(nullptr); }
    StandInItemHost(const StandInItemHost&) = delete;
    StandInItemHost& operator=(const StandInItemHost&) = delete;

    const game::ItemDatabase* Items() const override { return database; }
    game::IWeaponCarrier* Carrier() const override { return carrier; }

    const game::ItemDatabase* database = nullptr;
    game::IWeaponCarrier* carrier = nullptr;
};

} // namespace testsupport
