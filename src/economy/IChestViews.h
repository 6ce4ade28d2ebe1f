#pragma once
// What the progression shows of its chests: a box earned joins the chest widget's queue, the cards of an
// opening are dealt on the loot screen. The views (ui/) implement them; the content wiring hands them to
// the PlayerManager, which only calls through these.

#include "items/Item.h"

#include <span>

namespace game {

enum class BoxType : int;

/// The chest widget, as the progression sees it.
class IBoxQueueView {
public:
    /// A box of `type` was earned: it joins the queue of boxes to animate in.
    virtual void AddBoxToQueue(BoxType type) = 0;

protected:
    ~IBoxQueueView() = default;
};

/// The loot screen, as the progression sees it.
class ILootView {
public:
    /// Deals the cards of one opening, in the order given.
    virtual void OpenBox(std::span<const Card> loot) = 0;

protected:
    ~ILootView() = default;
};

} // namespace game
