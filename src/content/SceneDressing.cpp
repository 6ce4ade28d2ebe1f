#include "content/SceneDressing.h"

#include "content/EffectModels.h"
#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "scene/SceneUtilities.h"

#include <memory>

namespace game {

using namespace platform;
namespace pal = palette;

const Template& CardboardBurstTemplate()
{
    static const Template t{"CardboardBurst", [](GameObject& r) { BuildCardboardBurst(r); }};
    return t;
}

void BuildBackgroundMovers()
{
    static const std::shared_ptr<Mesh> cloud =
        kit::Combine({kit::Place(MeshBuilder::Sphere(1.0f, 10, 8), pal::Hex(0xFFFFFF, 0.92f), {0, 0, 0}, {},
                                 {3.2f, 1.3f, 2.0f}),
                      kit::Place(MeshBuilder::Sphere(1.0f, 10, 8), pal::Hex(0xF4F8FF, 0.92f),
                                 {2.2f, -0.3f, 0.3f}, {}, {2.2f, 1.0f, 1.6f}),
                      kit::Place(MeshBuilder::Sphere(1.0f, 10, 8), pal::Hex(0xF4F8FF, 0.92f),
                                 {-2.4f, -0.4f, -0.2f}, {}, {2.0f, 0.9f, 1.5f})});
    static const std::shared_ptr<Mesh> blimp = kit::Combine(
        {kit::Place(MeshBuilder::Sphere(1.0f, 14, 10), pal::Hex(0xF2B544), {0, 0, 0}, {}, {1.6f, 1.6f, 4.5f}),
         kit::Place(MeshBuilder::Box({0.8f, 0.5f, 1.4f}), pal::Hex(0x3D8BFF), {0, -1.75f, 0.3f}),
         kit::Place(MeshBuilder::Box({0.12f, 1.6f, 1.2f}), pal::Hex(0x3D8BFF), {0, 0.9f, -3.9f}),
         kit::Place(MeshBuilder::Box({2.6f, 0.12f, 1.2f}), pal::Hex(0x3D8BFF), {0, 0, -3.9f})});
    struct Drift {
        Vector3 at;
        Vector3 velocity; ///< [Units: m/s]
        bool isBlimp;
    };
    // Behind the start of the track, where the menu camera looks over the character's shoulder into the
    // sky; slow enough that they drift across the view over minutes, not seconds.
    const Drift drifts[] = {
        {{17.0f, 10.0f, -62.0f}, {0.25f, 0, 0}, false},
        {{36.0f, 14.0f, -78.0f}, {-0.2f, 0, 0}, false},
        {{9.0f, 6.5f, -55.0f}, {0.15f, 0, 0}, false},
        {{42.0f, 12.0f, -72.0f}, {-0.35f, 0, 0}, true},
    };
    GameObject* sky = GameObject::Create("SkyMovers");
    for (const Drift& d : drifts) {
        GameObject* go =
            kit::VisualNode(sky->transform(), d.isBlimp ? "Blimp" : "Cloud", d.isBlimp ? blimp : cloud, d.at);
        go->AddComponent<Movement>()->movementVector = d.velocity;
    }
}

void AddCameraUtilities(GameObject& camera)
{
    auto* culling = camera.AddComponent<CameraDistanceCulling>();
    const int building = layers::Get(layers::kBuilding);
    if (building > 0)
        culling->layerProperties.push_back({1u << building, kBuildingCullDistance});
    // Awake ran as the component was added: give the camera the entries now that they are filled.
    culling->Apply();
    camera.AddComponent<CameraScreenMatch>()->horizontalFoV = kCameraHorizontalFoV;
}

} // namespace game
