/*
 * Shows one of two images for a state, skipping an image that is null.
 */
#include "ui/ButtonIconSwitch.h"

#include "platform/core/GameObject.h"

namespace game {

void ButtonIconSwitch::SetActive(bool value)
{
    if (activeImage)
        activeImage->SetActive(value);
    if (nonActiveImage)
        nonActiveImage->SetActive(!value);
}

} // namespace game
