/*
 * Makes a shared material from colour, lighting and blend; the other fields keep their defaults.
 */
#include "platform/render/Material.h"

namespace platform {

std::shared_ptr<Material> Material::Create(const Vector4& color, bool lit, BlendMode blend)
{
    auto m = std::make_shared<Material>();
    m->color = color;
    m->lit = lit;
    m->blend = blend;
    return m;
}

} // namespace platform
