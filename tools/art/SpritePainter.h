#pragma once
// The painter of the UI's built-in sprites (the names listed in platform/ui/Sprite.h), kept with the art
// tool so that a sprite can be repainted from its shapes.

namespace platform {
class SpriteAtlas;
} // namespace platform

namespace platform {
/// Paints every built-in sprite into `atlas`, replacing its texture.
void PaintDefaultSprites(SpriteAtlas& atlas);
} // namespace platform
