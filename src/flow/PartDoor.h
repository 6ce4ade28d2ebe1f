#pragma once
// The two-winged door at the far end of a level part and the collider that locks it while shut.

#include "platform/core/Component.h"

namespace platform {
class GameObject;
class Transform;
} // namespace platform

namespace game {

/// Swings both wings open (±120° about y over 0.2 s) or shut; the lock follows the right wing's swing.
class PartDoor final : public platform::Component {
public:
    platform::Transform* leftDoor = nullptr;      ///< opens to local Euler (0, 120, 0)
    platform::Transform* rightDoor = nullptr;     ///< opens to local Euler (0, -120, 0)
    platform::GameObject* lockCollider = nullptr; ///< blocking object, active while the door is shut

    static constexpr float kSwingSeconds = 0.2f; ///< [Units: s] duration of one swing
    static constexpr float kOpenAngle = 120.0f;  ///< [Units: degrees] the left wing's open yaw

    /// Swings open; the lock is switched off when the right wing's swing completes.
    void Open();
    /// Swings shut; the lock is switched on when the right wing's swing completes.
    void Close();
};

} // namespace game
