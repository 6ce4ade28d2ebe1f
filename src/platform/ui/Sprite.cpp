/*
 * Registers sprites on an atlas's own texture, finds them by linear search and can switch them all
 * to another texture.
 */
#include "platform/ui/Sprite.h"

namespace platform {

Sprite& SpriteAtlas::Add(std::string name, int x, int y, int w, int h)
{
    // A separate allocation per sprite keeps returned references valid when the vector grows.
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

void SpriteAtlas::Retarget(const CpuTexture* target)
{
    for (auto& s : _sprites)
        s->texture = target;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const
{
    for (const auto& s : _sprites)
        if (s->name == name)
            return s.get();
    return nullptr;
}

} // namespace platform
