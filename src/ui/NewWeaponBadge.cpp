/*
 * Raises a badge when the chest opening unlocks a weapon and takes it down when the Inventory
 * screen starts showing. Start hides the badge and subscribes to both events; both handlers go
 * through SetShown, which alone changes `_shown` and the badge's scale.
 */
#include "ui/NewWeaponBadge.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "ui/CanvasController.h"
#include "ui/ChestOpening.h"

namespace game {

using platform::Tweens;

void NewWeaponBadge::Start()
{
    FP_ASSERT(opening && canvas, "the NEW badge needs the chest opening and the canvas controller wired");
    SetShown(false);
    Layout* inventory = canvas->FindLayout(LayoutType::Inventory);
    FP_ASSERT(inventory, "the NEW badge needs an Inventory screen to clear it");
    opening->OnWeaponUnlockedEvent.Add(this, &NewWeaponBadge::WeaponUnlocked);
    inventory->OnStartShowing.Add(this, &NewWeaponBadge::InventoryShowing);
    // Kept beside the raw pointers so OnDestroy can tell whether each object still lives before it
    // unsubscribes.
    _openingHandle = opening->handle();
    _canvasHandle = canvas->handle();
    _subscribed = true;
}

void NewWeaponBadge::OnDestroy()
{
    if (!_subscribed)
        return;
    _subscribed = false;
    if (platform::IsAlive(_openingHandle))
        opening->OnWeaponUnlockedEvent.Remove(this, &NewWeaponBadge::WeaponUnlocked);
    if (platform::IsAlive(_canvasHandle))
        if (Layout* inventory = canvas->FindLayout(LayoutType::Inventory))
            inventory->OnStartShowing.Remove(this, &NewWeaponBadge::InventoryShowing);
}

void NewWeaponBadge::WeaponUnlocked(const Item&)
{
    SetShown(true);
}

void NewWeaponBadge::InventoryShowing()
{
    SetShown(false);
}

void NewWeaponBadge::SetShown(bool shown)
{
    // Only a change from hidden to shown pops from 0 to 1; a second unlock while shown ends any
    // running pop and sets full size at once.
    const bool popping = shown && !_shown;
    _shown = shown;
    if (!badge)
        return;
    Tweens::KillTweensOf(badge);
    badge->SetLocalScale(platform::Vector3(popping ? 0.0f : (shown ? 1.0f : 0.0f)));
    if (popping)
        Tweens::Scale(*badge, 1.0f, 0.35f).SetEase(platform::Ease::OutBack);
}

} // namespace game
