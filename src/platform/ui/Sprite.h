#pragma once
// Sprites: named rectangles of a CPU texture, with the border that sliced drawing keeps unscaled. The UI's
// built-in sprites (rounded panels, circles, rings, icons) come from one atlas in the assets: a PNG image
// (assets/ui/sprites.png) and its JSON index of rectangles (assets/ui/sprites.json). The index is read when
// the UI starts; the image only when the UI is first drawn, so a headless run never decodes it.
//
//   Built-in names: white, panel, bar, circle, soft_circle, ring, coin, gem, chest, chest_ad (the
//   advertisement chest), chest_open and chest_ad_open (the two burst open), burst (rays), pistol,
//   machine_gun, rifle, smg, minigun, sniper, revolver, shotgun, cannon, heart, sword, coin_stack, scrap,
//   lock, sound_on, sound_off, music_on, music_off, hand, star.

#include "platform/math/Math.h"
#include "platform/render/DrawList2D.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Sprite {
    std::string name;
    const CpuTexture* texture = nullptr;
    int x = 0, y = 0;           ///< [Units: texture px] upper-left corner, rows from the top
    int width = 0, height = 0;  ///< [Units: texture px]
    Vector4 border{0.0f};       ///< [Units: texture px] left, bottom, right, top kept unscaled when sliced
    float pixelsPerUnit = 1.0f; ///< texture pixels per canvas unit (sliced borders, native size)

    float u0() const { return static_cast<float>(x) / static_cast<float>(texture->width); }
    float v0() const { return static_cast<float>(y) / static_cast<float>(texture->height); }
    float u1() const { return static_cast<float>(x + width) / static_cast<float>(texture->width); }
    float v1() const { return static_cast<float>(y + height) / static_cast<float>(texture->height); }
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    /// [Units: canvas units] the size the sprite has at its own pixels per unit.
    Vector2 nativeSize() const { return Vector2(width, height) / pixelsPerUnit; }
};

/// A texture and the sprites cut from it; sprite addresses stay valid for the atlas's life.
class SpriteAtlas {
public:
    CpuTexture texture;

    /// Adds a sprite over the texture's pixels (x, y) .. (x + w, y + h), rows from the top.
    Sprite& Add(std::string name, int x, int y, int w, int h);
    /// The sprite of that name, or null.
    const Sprite* Find(std::string_view name) const;
    int Count() const { return static_cast<int>(_sprites.size()); }
    /// Points every sprite at `texture`, which must hold this atlas's pixels at the same places (the UI
    /// font's atlas keeps them in its top rows).
    void Retarget(const CpuTexture* texture);
    const Sprite& At(int i) const { return *_sprites.at(static_cast<size_t>(i)); }
    /// Takes the rectangles of `other`'s sprites by name, keeping every sprite's address (images hold
    /// them); names new in `other` are added.
    void UpdateFrom(const SpriteAtlas& other);

private:
    std::vector<std::unique_ptr<Sprite>> _sprites;
};

/// Reads an atlas index (JSON: "image", "width", "height", "sprites" with name, x, y, width, height and the
/// optional "border" [l, b, r, t] and "pixelsPerUnit") into `atlas`, sizing its texture without pixels.
/// False with `error` naming the file and the field when the index is unreadable or a rectangle leaves
/// the image. `imagePath` receives the image's path beside the index.
[[nodiscard]] bool LoadSpriteIndex(const std::string& indexPath, SpriteAtlas& atlas, std::string& imagePath,
                                   std::string& error);
/// Decodes the PNG at `imagePath` into `texture`, which must already have the image's size. False with
/// `error` when it cannot be read or its size differs.
[[nodiscard]] bool LoadSpritePixels(const std::string& imagePath, CpuTexture& texture, std::string& error);

/// The built-in sprites (the names above) from the assets' ui/sprites.json into `atlas`, with their pixels
/// when `withPixels` (else the texture is sized but empty: see LoadDefaultSpritePixels). Read once per
/// process and copied (every engine, and so every test, gets its own atlas). False with `error` set
/// when the files are missing or bad.
[[nodiscard]] bool LoadDefaultSprites(SpriteAtlas& atlas, bool withPixels, std::string& error);
/// Fills `texture` (sized by LoadDefaultSprites) with the built-in sprites' pixels.
[[nodiscard]] bool LoadDefaultSpritePixels(CpuTexture& texture, std::string& error);
/// Reads the built-in sprites' files again into the process' copy. False with `error` when they fail to
/// load: the copy read before stays.
[[nodiscard]] bool ReloadDefaultSprites(std::string& error);

} // namespace platform
