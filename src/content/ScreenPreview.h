#pragma once
// Opens one of the economy's screens a moment after start-up, for screenshots of screens that a player
// reaches only by playing: "loot" opens an advertisement-sized box (six draws, stored like any other),
// "loot-grid" taps through its cards to the grid, "inventory" shows the inventory, "chests" earns two player
// levels so the chest widget fills.

#include "platform/core/Component.h"

#include <string>

namespace game {

class ScreenPreview final : public platform::Component {
public:
    std::string screen;  ///< "loot", "loot-grid", "inventory" or "chests"
    int delayFrames = 5; ///< frames after start-up

    /// Whether `name` is a screen this component can open.
    static bool IsKnown(const std::string& name);

private:
    void Update() override;
    int _frames = 0;
    bool _done = false;
};

} // namespace game
