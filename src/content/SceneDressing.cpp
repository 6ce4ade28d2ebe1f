#include "content/SceneDressing.h"

#include "content/EffectRig.h"
#include "content/GameLayers.h"
#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "scene/SceneUtilities.h"

#include <memory>

namespace game {

using namespace platform;

const Template& CardboardBurstTemplate()
{
    static const Template t{"CardboardBurst", [](GameObject& r) { RigEffect(r, "CardboardBurst"); }};
    return t;
}

// The clouds and the blimp are their files' art on nodes that drift; a run that draws nothing keeps the
// drifting nodes only.
void BuildBackgroundMovers()
{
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
        const char* model = d.isBlimp ? "Blimp" : "Cloud";
        GameObject* go = kit::Node(sky->transform(), model, d.at);
        InstantiateModelFile(*go, model);
        go->AddComponent<Movement>()->movementVector = d.velocity;
    }
}

void AddCameraUtilities(GameObject& camera)
{
    auto* culling = camera.AddComponent<CameraDistanceCulling>();
    const int building = layers::Get(layers::kBuilding);
    // Zero and negative results are skipped: a shift by a negative count is undefined, and 1u << 0
    // would put the building distance on layer 0.
    if (building > 0)
        culling->layerProperties.push_back({1u << building, kBuildingCullDistance});
    // Awake ran as the component was added: give the camera the entries now that they are filled.
    culling->Apply();
    // The constant follows from 2 * atan(tan(55 / 2) * 540 / 960), about 32.6 degrees; work it out
    // again if the reference view or window shape changes.
    camera.AddComponent<CameraScreenMatch>()->horizontalFoV = kCameraHorizontalFoV;
}

} // namespace game
