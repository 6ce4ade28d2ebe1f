#pragma once
// The announcement of a bought upgrade: the upgrade panel (ui/) raises it after every purchase; the
// character (player/) listens and refreshes what the track changes.

#include "economy/UpgradeType.h"
#include "platform/core/Event.h"

namespace game {

/// Raised after every purchase, with the track bought; listeners run in subscription order.
inline platform::Event<UpgradeType> OnUpgradeEvent;

} // namespace game
