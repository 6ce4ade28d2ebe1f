#pragma once
// The physics layers the content places objects on, by name (assets/data/physics.json names them).

#include "platform/core/Layers.h"

#include <string_view>

namespace game::layers {

inline constexpr std::string_view kRoad = "Road";
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kBullet = "Bullet";
inline constexpr std::string_view kObstacle = "Obstacle";
inline constexpr std::string_view kPickup = "Pickup";
inline constexpr std::string_view kRagdoll = "Ragdoll";
inline constexpr std::string_view kEffect = "Effect";
inline constexpr std::string_view kBuilding = "Building";

/// The layer of that name, or 0 ("Default") while the layers are not named yet (tests without data).
inline int Get(std::string_view name)
{
    int layer = platform::Layers::NameToLayer(name);
    return layer < 0 ? 0 : layer;
}

} // namespace game::layers
