#pragma once
// The camera rig: slides along z after its target, clamped to the current part; its first child (the
// camera) swings from the menu pose to the play pose when play starts with the camera away from it. Given a
// menu subject (the character), the menu frames it in the screen's free part on every screen shape, and a
// won level swings the camera back round to the menu pose.

#include "session/GameState.h"

#include "flow/MenuFraming.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

#include <optional>

namespace platform {
class Canvas;
class Transform;
} // namespace platform

namespace game {

/// Follows the player along the track within the current part's z range.
class CameraMoveController final : public platform::Component {
public:
    platform::Transform* target = nullptr; ///< what to follow (the player)
    float lerpSpeed = 4.0f;                ///< [Units: 1/s] interpolation factor per second
    platform::Vector2 clampOffset{0.0f};   ///< [Units: m] added to the part's start (x) and end (y) z
    /// [Units: m] A point in the rig's space that the camera keeps in view while it swings (the character's
    /// chest on its start point; the menu pose should look at it). Set, the camera circles it on its way
    /// to the play pose, never farther out to the side than `swingMaxSide`; unset, the swing is a straight
    /// move and a plain turn.
    std::optional<platform::Vector3> swingFocus;
    float swingMaxSide = 3.2f; ///< [Units: m] how far from the road's middle the circling camera may go

    /// What the menu shows; null: the menu leaves the camera where it stands (the play pose after a level).
    platform::Transform* menuSubject = nullptr;
    /// [Units: m] the subject's box in its own space (feet at y = 0), gun and arms included.
    platform::Bounds menuSubjectBox{{0.0f, 0.92f, 0.1f}, {0.45f, 0.95f, 0.4f}};
    /// The direction the menu camera looks in (world space, need not be unit): in front of the character
    /// and to its left, looking back at it and a little down.
    platform::Vector3 menuView{2.05f, -0.58f, -5.0f};
    float menuDistance = 5.4f; ///< [Units: m] from the middle of the subject's box; the view's width follows
    MenuStage menuStage;       ///< the part of the canvas the menu leaves free
    const platform::Canvas* menuCanvas = nullptr; ///< the canvas the stage is measured on; null: the screen

    /// [Limit: 0..1] 1 in the menu pose, 0 in the play pose, between while the camera swings (the menu's
    /// light follows it).
    float MenuAmount() const { return _menuAmount; }
    /// The menu pose now in world space (the subject, the screen and the canvas as they are).
    MenuShot MenuPose() const;

    static constexpr float kSwingSeconds = 1.5f; ///< [Units: s] menu pose to play pose
    /// The camera child's play pose: local position and Euler angles [degrees].
    static platform::Vector3 PlayPosition() { return {0.0f, 13.0f, -11.0f}; }
    static platform::Vector3 PlayEuler() { return {45.0f, 0.0f, 0.0f}; }

    platform::Vector3 TargetPosition() const { return _targetPosition; }

    /// The camera child's pose `progress` (0..1, eased) of the way from `from` round `focus` to the play
    /// pose: on a circle about the focus whose radius and height blend from the start's to the play pose's,
    /// kept within `maxSide` of the road's middle, looking from the focus over to the play pose's view.
    static void SwingPose(platform::Vector3 from, platform::Vector3 focus, float maxSide, float progress,
                          platform::Vector3& position, platform::Quaternion& rotation);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void GameStateChanged(GameState state);
    void ApplySwing(float progress);
    /// With a menu subject: the camera child's pose `_menuAmount` of the way from play to the menu pose.
    void ApplyMenuAmount();
    void Follow(); ///< slides the rig after its target
    /// Swings toward the menu pose (1) or the play pose (0) from wherever the camera is now.
    void SwingMenuAmount(float to);
    /// True when the camera child stands in the play pose (within a millimetre and a tenth of a degree).
    static bool IsInPlayPose(const platform::Transform& camera);

    platform::Vector3 _targetPosition{0.0f};
    platform::Vector3 _lastPosition{0.0f};
    platform::Vector3 _swingFrom{0.0f};
    platform::Vector3 _swingFocus{0.0f};
    float _swingProgress = 0.0f;
    float _menuAmount = 1.0f;
    platform::Tween _menuSwing;
    float _playFov = -1.0f; ///< [Units: degrees] the camera's own field of view (set by others); -1: unread
    float _appliedFov = -1.0f; ///< [Units: degrees] the one this rig gave it last
    bool _subscribed = false;
};

/// A point on the track a fixed distance ahead of its target, turning with nothing: the rig follows it so
/// the character sits in the lower third of the portrait view with the track and the door ahead of it.
class CameraLookAhead final : public platform::Component {
public:
    platform::Transform* target = nullptr; ///< what to lead (the player)
    float ahead = 3.5f;                    ///< [Units: m] along +z ahead of the target

protected:
    void Update() override;
    void LateUpdate() override;
};

} // namespace game
