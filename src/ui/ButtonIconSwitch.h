#pragma once
// A button icon with an "on" and an "off" image, of which exactly one shows.

#include "platform/core/Component.h"
#include "platform/core/ObjectHandle.h"

namespace platform {
class GameObject;
}

namespace game {

/// Shows `activeImage` when on and `nonActiveImage` when off; never both after a call.
class ButtonIconSwitch final : public platform::Component {
public:
    platform::GameObject* activeImage = nullptr;    ///< shown when on (may be null)
    platform::GameObject* nonActiveImage = nullptr; ///< shown when off (may be null)

    /// Shows the "on" image for true, the "off" image for false.
    void SetActive(bool value);
};

} // namespace game
