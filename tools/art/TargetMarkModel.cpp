#include "ModelBuilders.h"

#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/render/MeshBuilder.h"

namespace art {

using namespace platform;

GameObject* BuildTargetMarkModel()
{
    GameObject* mark = GameObject::Create("TargetMark");
    // The enemies' health bar red: lit, it reads red on the pale road.
    static const std::shared_ptr<Mesh> ringMesh = game::kit::Combine({game::kit::Place(
        MeshBuilder::Torus(0.8f, 0.07f, 28, 4), game::palette::Hex(0xFF4D4D), {0.0f, 0.06f, 0.0f})});
    game::kit::VisualNode(mark->transform(), "Ring", ringMesh);
    game::kit::Node(mark->transform(), "Fade");
    return mark;
}

} // namespace art
