#pragma once
// The GUNS button's NEW badge: up from the opening of a chest that unlocks a weapon until the inventory is
// next shown. It lives for the launch only: nothing of it is saved.

#include "platform/core/Component.h"
#include "platform/core/ObjectHandle.h"

namespace platform {
class Transform;
}

namespace game {

class CanvasController;
class ChestOpening;
class Item;

class NewWeaponBadge final : public platform::Component {
public:
    platform::Transform* badge = nullptr; ///< the badge; scale 0 while hidden
    ChestOpening* opening = nullptr;      ///< whose unlocks raise the badge
    CanvasController* canvas = nullptr;   ///< whose Inventory screen, once shown, takes it down

    bool IsShown() const { return _shown; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void WeaponUnlocked(const Item& item);
    void InventoryShowing();
    void SetShown(bool shown);

    bool _shown = false;
    bool _subscribed = false;
    platform::ObjectHandle _openingHandle;
    platform::ObjectHandle _canvasHandle;
};

} // namespace game
