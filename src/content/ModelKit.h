#pragma once
// Small helpers shared by the game's rigging and the art tool's builders: named nodes and the few shared
// materials (shared by every instance, so renderers batch and instance, and never changed once built).
// The meshes come from the model files; the art tool's own kit (tools/art/ArtKit.h) builds them.

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"

#include <string_view>

namespace game::kit {

/// Opaque, lit, white: the colours come from the vertices.
platform::MaterialPtr LitMaterial();
/// Unlit, additive, fog-free: flashes, sparks, trails and glows.
platform::MaterialPtr AdditiveMaterial();
/// Unlit, alpha-blended, fog-free: puffs and splashes that fade.
platform::MaterialPtr FadeMaterial();

/// A child object `name` under `parent` at the local pose (Euler degrees).
platform::GameObject* Node(platform::Transform& parent, std::string_view name,
                           const platform::Vector3& localPosition = platform::Vector3(0.0f),
                           const platform::Vector3& localEuler = platform::Vector3(0.0f));
/// The first descendant of `root` (or root itself) named `name`, inactive ones included; null when none.
platform::Transform* FindDeep(platform::Transform& root, std::string_view name);

} // namespace game::kit
