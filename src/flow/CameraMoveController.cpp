#include "flow/CameraMoveController.h"

#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace game {

void CameraMoveController::Start()
{
    _lastPosition = transform().position();
    if (GameController::instance) {
        GameController::instance->OnChangedGameState.Add(this, &CameraMoveController::GameStateChanged);
        _subscribed = true;
    }
}

void CameraMoveController::OnDestroy()
{
    if (_subscribed && GameController::instance)
        GameController::instance->OnChangedGameState.Remove(this, &CameraMoveController::GameStateChanged);
    _subscribed = false;
}

void CameraMoveController::GameStateChanged(GameState state)
{
    if (menuSubject) {
        // Play swings round to the play pose; a won level's menu swings back round to the character.
        if (state == GameState::Game || state == GameState::Menu)
            SwingMenuAmount(state == GameState::Menu ? 1.0f : 0.0f);
        return;
    }
    // Only the entry into play swings the camera; the menu leaves it in the play pose after the first level.
    if (state != GameState::Game || transform().childCount() == 0)
        return;
    platform::Transform& camera = *transform().GetChild(0);
    // Every later level starts with the camera where the last one left it: a swing from the play pose
    // would start by looking at the focus and lurch the view up and back.
    if (IsInPlayPose(camera))
        return;
    if (swingFocus) {
        // Round the character rather than straight through it: a plain move and turn from a pose in front of
        // the character to one behind it looks sideways into the buildings halfway.
        _swingFrom = camera.localPosition();
        _swingFocus = *swingFocus; // the swing under way keeps its focus, whatever the field does meanwhile
        _swingProgress = 0.0f;
        platform::Tweens::To(
            platform::TweenTarget(camera), [this] { return _swingProgress; },
            [this](float p) { ApplySwing(p); }, 1.0f, kSwingSeconds);
        return;
    }
    platform::Tweens::CreateSequence()
        .Append(platform::Tweens::LocalMove(camera, PlayPosition(), kSwingSeconds))
        .Join(platform::Tweens::LocalRotate(camera, PlayEuler(), kSwingSeconds))
        .SetTarget(platform::TweenTarget(camera));
}

void CameraMoveController::SwingMenuAmount(float to)
{
    _menuSwing.Kill();
    const float way = std::abs(to - _menuAmount);
    if (way <= 0.0f)
        return;
    // A swing turned back half way (a tap on PLAY while the camera comes round) takes its share of the time.
    // Into play it leaves the menu briskly and settles on the play pose; back to the menu it also starts
    // gently, as the rig is still sliding on to the next part then.
    const platform::Ease ease = to > _menuAmount ? platform::Ease::InOutQuad : platform::Ease::OutQuad;
    _menuSwing = platform::Tweens::To(
                     platform::TweenTarget(*this), [this] { return _menuAmount; },
                     [this](float a) { _menuAmount = a; }, to, kSwingSeconds * way)
                     .SetEase(ease);
}

MenuShot CameraMoveController::MenuPose() const
{
    const float width = static_cast<float>(std::max(platform::Camera::ScreenWidth(), 1));
    const float height = static_cast<float>(std::max(platform::Camera::ScreenHeight(), 1));
    platform::Vector2 canvasMin(0.0f), canvasMax(width, height);
    float scale = 1.0f;
    if (menuCanvas)
        if (platform::RectTransform* root = menuCanvas->GetComponent<platform::RectTransform>()) {
            const platform::Rect r = root->ScreenRect();
            canvasMin = r.min();
            canvasMax = r.max();
            scale = menuCanvas->scaleFactor();
        }
    platform::Vector2 centre(0.0f);
    float ndcHeight = 1.0f;
    MenuFraming::Target(menuStage, {width, height}, canvasMin, canvasMax, scale, centre, ndcHeight);
    // Only where the subject stands: its turning (it aims at enemies in play) must not shake the menu.
    platform::Bounds box = menuSubjectBox;
    box.center += menuSubject ? menuSubject->position() : platform::Vector3(0.0f);
    return MenuFraming::FrameBox(box, glm::normalize(menuView), menuDistance, width / height, centre,
                                 ndcHeight);
}

void CameraMoveController::ApplyMenuAmount()
{
    if (transform().childCount() == 0)
        return;
    platform::Transform& camera = *transform().GetChild(0);
    auto* lens = camera.gameObject().GetComponent<platform::Camera>();
    // The field of view the camera has in play is whatever its own components give it each frame.
    if (lens && lens->fieldOfView != _appliedFov)
        _playFov = lens->fieldOfView;
    if (_menuAmount <= 0.0f) {
        camera.SetLocalPosition(PlayPosition());
        camera.SetLocalRotation(platform::Euler(PlayEuler()));
        if (lens)
            lens->fieldOfView = _appliedFov = _playFov;
        return;
    }
    const MenuShot shot = MenuPose();
    if (lens)
        lens->fieldOfView = _appliedFov = platform::Lerp(_playFov, shot.verticalFov, _menuAmount);
    const platform::Quaternion toRig = glm::conjugate(transform().rotation());
    const platform::Vector3 from = transform().InverseTransformPoint(shot.position);
    if (_menuAmount >= 1.0f) {
        camera.SetLocalPosition(from);
        camera.SetLocalRotation(toRig * shot.rotation);
        return;
    }
    // The menu pose's camera looks at `look`: circling it, the swing starts (and a won level's swing
    // ends) on exactly the menu's view.
    platform::Vector3 position;
    platform::Quaternion rotation;
    SwingPose(from, transform().InverseTransformPoint(shot.look), swingMaxSide, 1.0f - _menuAmount, position,
              rotation);
    camera.SetLocalPosition(position);
    camera.SetLocalRotation(rotation);
}

bool CameraMoveController::IsInPlayPose(const platform::Transform& camera)
{
    constexpr float kPositionTolerance = 1e-3f; // [Units: m]
    constexpr float kAngleTolerance = 0.1f;     // [Units: degrees]
    return platform::Distance(camera.localPosition(), PlayPosition()) <= kPositionTolerance &&
           platform::Angle(camera.localRotation(), platform::Euler(PlayEuler())) <= kAngleTolerance;
}

void CameraMoveController::ApplySwing(float progress)
{
    _swingProgress = progress;
    if (transform().childCount() == 0)
        return;
    platform::Transform& camera = *transform().GetChild(0);
    platform::Vector3 position;
    platform::Quaternion rotation;
    SwingPose(_swingFrom, _swingFocus, swingMaxSide, progress, position, rotation);
    camera.SetLocalPosition(position);
    camera.SetLocalRotation(rotation);
}

void CameraMoveController::SwingPose(platform::Vector3 from, platform::Vector3 focus, float maxSide,
                                     float progress, platform::Vector3& position,
                                     platform::Quaternion& rotation)
{
    const platform::Vector3 to = PlayPosition();
    const platform::Quaternion toRotation = platform::Euler(PlayEuler());
    if (progress >= 1.0f) {
        position = to;
        rotation = toRotation;
        return;
    }
    const float e = progress;
    const platform::Vector3 a = from - focus;
    const platform::Vector3 b = to - focus;
    // Angles about the focus, seen from above (0 along +z); the way round passes the side the camera
    // starts on.
    const float a0 = std::atan2(a.x, a.z) * platform::Rad2Deg;
    const float a1 = std::atan2(b.x, b.z) * platform::Rad2Deg;
    float turn = std::fmod(a1 - a0, 360.0f);
    if (a.x < 0.0f && turn > 0.0f)
        turn -= 360.0f;
    else if (a.x >= 0.0f && turn < 0.0f)
        turn += 360.0f;
    const float angle = (a0 + turn * e) * platform::Deg2Rad;
    const float radius = platform::Lerp(std::hypot(a.x, a.z), std::hypot(b.x, b.z), e);
    // Halfway round, the circle would reach into the buildings beside the road: keep to the road (both ends
    // lie inside the limit, so the path stays continuous).
    const float limit = std::max(maxSide, std::abs(from.x));
    const float side = std::clamp(focus.x + radius * std::sin(angle), -limit, limit);
    position = platform::Vector3(side, platform::Lerp(from.y, to.y, e), focus.z + radius * std::cos(angle));
    // The eye stays on the focus for the first part of the way, then moves over to where the play pose
    // looks (its view's meeting with the ground).
    const platform::Vector3 forward = toRotation * platform::Vector3(0.0f, 0.0f, 1.0f);
    const platform::Vector3 playLook =
        forward.y < -1e-3f ? to + forward * (to.y / -forward.y) : to + forward * 10.0f;
    const platform::Vector3 look = platform::Lerp(focus, playLook, e * e);
    rotation = platform::LookRotation(look - position, platform::Vector3(0.0f, 1.0f, 0.0f));
}

void CameraMoveController::LateUpdate()
{
    Follow();
    if (menuSubject)
        ApplyMenuAmount();
}

void CameraMoveController::Follow()
{
    if (!target)
        return;
    _targetPosition = platform::Vector3(0.0f, 0.0f, target->position().z);
    if (LevelGenerator::instance) {
        // The clamp is relative to the generator; the track runs along world z from the generator's origin.
        const platform::Vector2 clamp = LevelGenerator::instance->CameraClamp();
        const float baseZ = LevelGenerator::instance->transform().position().z;
        const float lo = baseZ + clamp.x + clampOffset.x;
        const float hi = baseZ + clamp.y + clampOffset.y;
        _targetPosition.z = std::clamp(_targetPosition.z, std::min(lo, hi), std::max(lo, hi));
    }
    const float k = std::clamp(platform::Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
    transform().SetPosition(platform::Lerp(transform().position(), _targetPosition, k));
    _lastPosition = transform().position();
}

void CameraLookAhead::Update()
{
    LateUpdate();
}

void CameraLookAhead::LateUpdate()
{
    // Updated in both phases so the rig reads this frame's point whichever of the two runs first.
    if (target)
        transform().SetPosition(target->position() + platform::Vector3(0.0f, 0.0f, ahead));
}

} // namespace game
