/*
 * Holds sprite atlases and fills them from a JSON index and its image. Loading comes in two steps:
 * the index gives the texture size and the rectangles, and the pixels follow later and must match
 * that size. The built-in atlas is cached for the process in Defaults(), and each caller gets its
 * own copy of the sprites and pixels. The cached index must have been loaded, by
 * LoadDefaultSprites or ReloadDefaultSprites, before LoadDefaultSpritePixels can succeed. Code
 * here that replaces a texture's pixels also increases its version.
 */
#include "platform/ui/Sprite.h"

#include "platform/data/DataReader.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <filesystem>
#include <optional>

namespace platform {

// Each sprite has its own heap allocation, so growing the vector moves pointers and leaves the
// sprites where they are. Names are not checked for duplicates here; LoadSpriteIndex does that for
// files.
Sprite& SpriteAtlas::Add(std::string name, int x, int y, int w, int h)
{
    auto s = std::make_unique<Sprite>();
    s->name = std::move(name);
    s->texture = &texture;
    s->x = x;
    s->y = y;
    s->width = w;
    s->height = h;
    _sprites.push_back(std::move(s));
    return *_sprites.back();
}

// Affects only the sprites present now; one added later points at the atlas's own texture again.
void SpriteAtlas::Retarget(const CpuTexture* target)
{
    for (auto& s : _sprites)
        s->texture = target;
}

// Sprites that `other` lacks are left as they were, so an address handed out earlier is not
// invalidated by an update.
void SpriteAtlas::UpdateFrom(const SpriteAtlas& other)
{
    for (int i = 0; i < other.Count(); ++i) {
        const Sprite& src = other.At(i);
        Sprite* dst = nullptr;
        for (auto& s : _sprites)
            if (s->name == src.name)
                dst = s.get();
        if (!dst)
            dst = &Add(src.name, src.x, src.y, src.width, src.height);
        // The assignment copies every field, including the pointer to the other atlas's texture.
        // Saving and restoring ours keeps the sprite on the texture it was drawn from, including
        // one set by Retarget.
        const CpuTexture* tex = dst->texture;
        *dst = src;
        dst->texture = tex;
    }
}

const Sprite* SpriteAtlas::Find(std::string_view name) const
{
    for (const auto& s : _sprites)
        if (s->name == name)
            return s.get();
    return nullptr;
}

namespace {

/// Gives `atlas` the size, filtering and sprites of `index` (added to those it has), its pixels emptied
/// for the image to fill.
void CopyIndex(const SpriteAtlas& index, SpriteAtlas& atlas)
{
    atlas.texture.width = index.texture.width;
    atlas.texture.height = index.texture.height;
    atlas.texture.linearFilter = index.texture.linearFilter;
    atlas.texture.rgba.clear();
    ++atlas.texture.version;
    for (int i = 0; i < index.Count(); ++i) {
        const Sprite& s = index.At(i);
        // Going through Add instead of copying the Sprite makes the new one point at the
        // destination's texture, not at the source's.
        Sprite& copy = atlas.Add(s.name, s.x, s.y, s.width, s.height);
        copy.border = s.border;
        copy.pixelsPerUnit = s.pixelsPerUnit;
    }
}

} // namespace

// Everything is read into a local atlas and copied out only when the whole index is good, so a
// failure leaves `atlas` and `imagePath` untouched.
bool LoadSpriteIndex(const std::string& indexPath, SpriteAtlas& atlas, std::string& imagePath,
                     std::string& error)
{
    DataReader reader = DataReader::FromFile(indexPath, indexPath);
    DataNode root = reader.Root();
    SpriteAtlas loaded;
    const std::string image = root.String("image", false);
    loaded.texture.width = root.Int("width", 1, 8192);
    loaded.texture.height = root.Int("height", 1, 8192);
    loaded.texture.linearFilter = root.BoolOr("linearFilter", true);
    DataNode sprites = root.Array("sprites");
    for (size_t i = 0; reader.Ok() && i < sprites.Size(); ++i) {
        DataNode e = sprites.At(i);
        const std::string name = e.String("name", false);
        const int x = e.Int("x", 0, loaded.texture.width - 1), y = e.Int("y", 0, loaded.texture.height - 1);
        // The limits shrink by the corner's position so the rectangle stays inside the image: at x
        // = 200 in a texture 256 wide, the width may be at most 56.
        const int w = e.Int("width", 1, loaded.texture.width - x),
                  h = e.Int("height", 1, loaded.texture.height - y);
        Vector4 border(0.0f);
        if (e.Has("border")) {
            DataNode b = e.Array("border", 4);
            for (size_t k = 0; k < 4 && k < b.Size(); ++k)
                border[static_cast<int>(k)] = b.At(k).AsFloat(0.0f);
        }
        const float ppu = e.FloatOr("pixelsPerUnit", 1.0f, 0.01f);
        // Checked before the sprite is added, so values from a failed read never enter the atlas.
        if (!reader.Ok())
            break;
        // Find and UpdateFrom identify sprites by name alone, so a repeated name would be
        // ambiguous.
        if (loaded.Find(name)) {
            e.Fail("name", fmt::format("expected a name not used before, got \"{}\"", name));
            break;
        }
        Sprite& s = loaded.Add(name, x, y, w, h);
        s.border = border;
        s.pixelsPerUnit = ppu;
    }
    if (!reader.Ok()) {
        error = reader.Error();
        return false;
    }
    CopyIndex(loaded, atlas);
    // The image name is resolved against the index's folder: "ui/sprites.json" naming "a.png"
    // gives "ui/a.png".
    imagePath = (std::filesystem::path(indexPath).parent_path() / image).string();
    return true;
}

bool LoadSpritePixels(const std::string& imagePath, CpuTexture& texture, std::string& error)
{
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb_image deliver four channels whatever the file stores, which the
    // size computed for the copy below relies on.
    stbi_uc* pixels = stbi_load(imagePath.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        error =
            fmt::format("{}: {}", imagePath, stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        return false;
    }
    // Rectangles and texture coordinates were worked out for the index's size, so an image of
    // another size would show the wrong parts.
    if (w != texture.width || h != texture.height) {
        error = fmt::format("{}: expected an image of {} x {} as its index says, got {} x {}", imagePath,
                            texture.width, texture.height, w, h);
        stbi_image_free(pixels);
        return false;
    }
    texture.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    ++texture.version;
    stbi_image_free(pixels);
    return true;
}

namespace {

// The built-in atlas as read from the assets, once per process.
struct DefaultSprites {
    // Empty until an index has loaded successfully.
    std::optional<SpriteAtlas> index;
    std::string imagePath;
    std::vector<uint8_t> rgba; ///< empty until first asked for
};

DefaultSprites& Defaults()
{
    static DefaultSprites d;
    return d;
}

} // namespace

bool LoadDefaultSprites(SpriteAtlas& atlas, bool withPixels, std::string& error)
{
    DefaultSprites& d = Defaults();
    // A failed load leaves the index empty, so the next call tries the files again.
    if (!d.index) {
        SpriteAtlas a;
        if (!LoadSpriteIndex(AssetPath("ui/sprites.json"), a, d.imagePath, error))
            return false;
        d.index.emplace(std::move(a));
    }
    const SpriteAtlas& src = *d.index;
    CopyIndex(src, atlas);
    // Without pixels the image is never opened; the caller can ask for them later through
    // LoadDefaultSpritePixels.
    return !withPixels || LoadDefaultSpritePixels(atlas.texture, error);
}

bool LoadDefaultSpritePixels(CpuTexture& texture, std::string& error)
{
    DefaultSprites& d = Defaults();
    if (!d.index) {
        error = "the built-in sprites' index is not loaded";
        return false;
    }
    // The first request decodes the image into a scratch texture sized by the index; later
    // requests copy the cached bytes. After a failure the cache stays empty and the next request
    // decodes again.
    if (d.rgba.empty()) {
        CpuTexture t;
        t.width = d.index->texture.width;
        t.height = d.index->texture.height;
        if (!LoadSpritePixels(d.imagePath, t, error))
            return false;
        d.rgba = std::move(t.rgba);
    }
    if (texture.width != d.index->texture.width || texture.height != d.index->texture.height) {
        error = "a texture not sized by the built-in sprites' index";
        return false;
    }
    texture.rgba = d.rgba;
    ++texture.version;
    return true;
}

// Both files are loaded into a fresh object that replaces the cache only when both succeed.
// Atlases filled earlier own their copies and do not change by this call.
bool ReloadDefaultSprites(std::string& error)
{
    DefaultSprites fresh;
    SpriteAtlas index;
    if (!LoadSpriteIndex(AssetPath("ui/sprites.json"), index, fresh.imagePath, error) ||
        !LoadSpritePixels(fresh.imagePath, index.texture, error))
        return false;
    // The pixels are moved out before the index is stored, so the cache holds them once, in
    // `rgba`.
    fresh.rgba = std::move(index.texture.rgba);
    fresh.index.emplace(std::move(index));
    Defaults() = std::move(fresh);
    return true;
}

} // namespace platform
