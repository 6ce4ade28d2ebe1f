#pragma once
// Spider legs: each leg keeps its foot target planted in the world (where it stood at start-up, later where
// its last step put it); the body's controller runs a fixed-rate routine that steps feet left too far behind
// by the walking body, alternating two groups of legs. The rig's IK bends the legs to reach the targets; the
// walk cycle of the body is the legs' animator ("Move").

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsTypes.h"

#include <vector>

namespace platform {
class Transform;
}

namespace game {

/// One leg: pins its foot target where it is planted, and carries it along an arc when told to step.
class SpiderLeg final : public platform::Component {
public:
    platform::Transform* target = nullptr; ///< the foot target the leg's IK reaches for (required)

    /// Lifts the foot and puts it down at `position` [Units: m] over `duration` seconds, `height` m up at
    /// mid-step. A step under way is replaced (it starts from where the foot is).
    void StepTo(const platform::Vector3& position, float duration, float height);
    bool IsStepping() const { return _stepping; }
    /// Where the foot is planted (or is being put down).
    platform::Vector3 PlantedPosition() const { return _startTargetPosition; }
    /// [Units: m] target position - leg position at start-up.
    platform::Vector3 StartOffset() const { return _startOffset; }
    bool HasStarted() const { return _started; }
    /// The foot's start-up place in the space of the body (the controller above the leg, else the leg).
    platform::Vector3 RestLocal() const { return _restLocal; }

protected:
    void Start() override;
    void Update() override;

private:
    platform::Vector3 _startOffset{0.0f}; ///< target position - leg position at start-up
    platform::Vector3 _startTargetPosition{
        0.0f}; ///< where the foot is pinned (start-up, then each step's end)
    platform::Vector3 _restLocal{0.0f};
    platform::Vector3 _stepFrom{0.0f};
    float _stepTime = 0.0f;     ///< [Units: s] into the step
    float _stepDuration = 0.0f; ///< [Units: s]
    float _stepHeight = 0.0f;   ///< [Units: m]
    bool _stepping = false;
    bool _started = false;
};

/// The legs of one body and their control routine.
class SpiderLegsController final : public platform::Component {
public:
    bool debugDraw = false;             ///< draw foot targets in tools; unused in play
    platform::LayerMask groundMask = 0; ///< layers a stepping foot is put down on (0: keeps its start height)
    std::vector<SpiderLeg*> legs;       ///< the legs; even and odd indices step in turn
    float targetHeigh = 0.3f;           ///< [Units: m] [Limit: >= 0] lift of a foot at mid-step
    float targetLow = 0.0f;             ///< [Units: m] height of a put-down foot above the ground hit
    float targetAmplitude = 0.0f; ///< [Limit: >= 0] a step overshoots its rest point by this × its length
    float stepLength = 0.8f;      ///< [Units: m] [Limit: > 0] a foot this far from its rest point steps
    float controlRate = 0.1f;     ///< [Units: s] [Limit: > 0] period of the routine; one step lasts it

    /// Starts the control routine unless it runs (called once at start-up).
    void Activate();
    /// Stops the control routine; the feet stay where they are planted.
    void Deactivate();
    bool IsActive() const { return static_cast<bool>(_legsControlRoutine); }
    /// Periods the control routine has completed (diagnostics).
    int Ticks() const { return _ticks; }

protected:
    void Start() override;

private:
    platform::Routine LegsControl();
    void ControlStep();

    platform::RoutineHandle _legsControlRoutine;
    int _ticks = 0;
};

} // namespace game
