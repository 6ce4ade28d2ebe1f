/*
 * Fills the current scene with a fixed set of objects: a camera, a light, three meshes and a
 * canvas with one panel. The file-local helpers each create one object, attach and set up its
 * component and return it, so BuildTestScene can add more to the result, such as the box's turning
 * and shadow. After the build only Turntable carries behaviour of its own here, turning its object
 * each time Update is called.
 */
#include "platform/app/TestScene.h"

#include "platform/core/Engine.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <memory>

namespace platform {

namespace {

class Turntable final : public Component {
public:
    float degreesPerSecond = 30.0f;

private:
    void Update() override
    {
        // Scaling by the frame time keeps the speed independent of the frame rate: at 30 degrees
        // per second a frame of 1/60 s turns the box by 0.5 degrees.
        transform().Rotate({0.0f, degreesPerSecond * Time::deltaTime(), 0.0f}, Space::World);
    }
};

GameObject* AddMesh(std::string_view name, Mesh mesh, const Vector4& color, const Vector3& position)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>(std::move(mesh));
    r->material = Material::Create(color);
    return go;
}

Vector4 Hex(unsigned rgb, float alpha = 1.0f)
{
    // Takes red from the top byte, green from the middle and blue from the lowest: 0x2E6BE6 gives
    // 46, 107 and 230, or about 0.18, 0.42 and 0.90.
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

RectTransform* AddText(RectTransform* parent, std::string_view text, int size, Vector2 pos, Vector2 sizeDelta)
{
    RectTransform* rt = CreateUiObject("Text", parent);
    rt->SetSizeDelta(sizeDelta);
    rt->SetAnchoredPosition(pos);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->fontSize = size;
    t->SetText(text);
    return rt;
}

} // namespace

void BuildTestScene()
{
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0.0f, 6.5f, -7.5f});
    cam->transform().SetEulerAngles({36.0f, 0.0f, 0.0f});
    Camera* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 55.0f;
    camera->backgroundColor = Hex(0xBFE3FF);

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50.0f, -35.0f, 0.0f}); // from the upper right front
    sun->AddComponent<Light>();

    AddMesh("Ground", MeshBuilder::Plane({80.0f, 80.0f}, 20), Hex(0xD9D2C5), {0.0f, 0.0f, 0.0f})
        ->GetComponent<MeshRenderer>()
        ->isStatic = true;
    // The box is 2 high and placed at y = 1, and the ball has radius 0.7 and is placed at y = 0.7,
    // so both rest on the ground at y = 0. Change size and height together.
    GameObject* box =
        AddMesh("Box", MeshBuilder::Box({2.0f, 2.0f, 2.0f}), Hex(0x2E6BE6), {-0.8f, 1.0f, 1.0f});
    box->transform().SetEulerAngles({0.0f, 30.0f, 0.0f});
    box->AddComponent<Turntable>();
    box->AddComponent<BlobShadow>()->radius = 1.6f;
    GameObject* ball = AddMesh("Ball", MeshBuilder::Sphere(0.7f, 16, 10), Hex(0xFFC83D), {1.9f, 0.7f, -0.6f});
    ball->AddComponent<BlobShadow>()->radius = 0.8f;

    Canvas* canvas = CreateCanvas("Canvas");
    RectTransform* root = canvas->GetComponent<RectTransform>();
    RectTransform* panel = CreateUiObject("Panel", root);
    // The anchors span the parent's width along its bottom edge, so the width of -96 below is
    // relative: the panel is 96 units narrower than its parent, 48 on each side.
    panel->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    panel->SetPivot({0.5f, 0.0f});
    panel->SetSizeDelta({-96.0f, 420.0f});
    panel->SetAnchoredPosition({0.0f, 72.0f});
    auto* bg = panel->gameObject().AddComponent<Image>();
    bg->sprite = UiSystem::Get().GetSprite("panel");
    bg->type = ImageType::Sliced;
    bg->color = Hex(0x1E2A3A, 0.85f);

    AddText(panel, "Flushpoint", 88, {60.0f, 110.0f}, {700.0f, 120.0f});
    AddText(panel, "Engine test scene: light, UI, text", 38, {60.0f, -40.0f}, {760.0f, 80.0f});
    RectTransform* icon = CreateUiObject("Icon", panel);
    icon->SetSizeDelta({180.0f, 180.0f});
    icon->SetAnchoredPosition({-330.0f, 20.0f});
    auto* coin = icon->gameObject().AddComponent<Image>();
    coin->sprite = UiSystem::Get().GetSprite("coin");
    coin->preserveAspect = true;
}

} // namespace platform
