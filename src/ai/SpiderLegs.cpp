/*
 * Makes feet stay put while a body walks and step when they fall behind. SpiderLeg::Start records
 * each foot's place relative to the body; the controller's routine then compares that place with
 * the planted point every controlRate seconds and calls StepTo on feet that lag. The leg's own
 * Update carries out the step frame by frame. Legs that have not started are passed over, since
 * their rest place is not yet known.
 */
#include "ai/SpiderLegs.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/PortableMath.h"
#include "platform/physics/Physics.h"

#include <cmath>

namespace game {

void SpiderLeg::Start()
{
    FP_ASSERT(target != nullptr, "a spider leg needs its foot target");
    _startTargetPosition = target->position();
    _startOffset = _startTargetPosition - transform().position();
    const SpiderLegsController* body = GetComponentInParent<SpiderLegsController>();
    // Kept in the body's space so that the rest place moves and turns with the body.
    _restLocal = (body ? body->transform() : transform()).InverseTransformPoint(_startTargetPosition);
    _started = true;
}

void SpiderLeg::StepTo(const platform::Vector3& position, float duration, float height)
{
    // Starting from the foot's present place, not the old planted point, avoids a jump when a step
    // is replaced halfway.
    _stepFrom = target ? target->position() : _startTargetPosition;
    _startTargetPosition = position;
    _stepTime = 0.0f;
    _stepDuration = duration;
    _stepHeight = height;
    // A duration of 0 or less skips the arc: the next Update puts the foot straight at its new
    // place, and the division by _stepDuration is never reached.
    _stepping = duration > 0.0f;
}

void SpiderLeg::Update()
{
    if (!target)
        return;
    if (!_stepping) {
        // The foot stays planted while the body walks on; the IK bends the leg to reach it.
        target->SetPosition(_startTargetPosition);
        return;
    }
    _stepTime += platform::Time::deltaTime();
    const float t = platform::Clamp01(_stepTime / _stepDuration);
    // Half a sine wave: no lift at t = 0 and t = 1, the full height at t = 0.5.
    const float lift = _stepHeight * platform::pmath::Sin(t * 3.14159265f);
    target->SetPosition(platform::Lerp(_stepFrom, _startTargetPosition, t) + platform::Vec3Up() * lift);
    if (t >= 1.0f)
        _stepping = false;
}

void SpiderLegsController::Start()
{
    Activate();
}

void SpiderLegsController::Activate()
{
    if (_legsControlRoutine)
        return;
    _legsControlRoutine = StartCoroutine(LegsControl());
}

void SpiderLegsController::Deactivate()
{
    StopCoroutine(_legsControlRoutine);
    _legsControlRoutine = {};
}

void SpiderLegsController::ControlStep()
{
    const platform::Transform& body = transform();
    // With four legs, tick 0 considers legs 0 and 2, tick 1 legs 1 and 3.
    for (size_t i = 0; i < legs.size(); ++i) {
        // Two groups in turn: half the feet stay on the ground at every moment.
        if ((static_cast<int>(i) + _ticks) % 2 != 0 || !legs[i]->HasStarted() || legs[i]->IsStepping())
            continue;
        // The feet's authored places around the body are the stance it returns to.
        platform::Vector3 rest = body.TransformPoint(legs[i]->RestLocal());
        const platform::Vector3 planted = legs[i]->PlantedPosition();
        const platform::Vector3 lag = rest - planted;
        // Height is left out, so a slope or a raised foot does not trigger a step by itself.
        if (platform::Magnitude(platform::Vector3(lag.x, 0.0f, lag.z)) <= stepLength)
            continue;
        // With a lag of 1 m and an amplitude of 0.5, the foot lands 0.5 m past its rest point in
        // the direction it was lagging.
        rest += platform::Vector3(lag.x, 0.0f, lag.z) * targetAmplitude;
        if (groundMask != 0) {
            platform::RaycastHit hit;
            const platform::Vector3 from = rest + platform::Vec3Up() * 2.0f;
            // The ray starts 2 m above the rest point and reaches 2 m below it; on a miss the rest
            // height stands.
            if (platform::Physics::Raycast(from, -platform::Vec3Up(), hit, 4.0f, groundMask,
                                           platform::QueryTriggerInteraction::Ignore))
                rest.y = hit.point.y + targetLow;
        }
        legs[i]->StepTo(rest, controlRate, targetHeigh);
    }
}

platform::Routine SpiderLegsController::LegsControl()
{
    while (true) {
        co_await platform::WaitForSeconds(controlRate);
        ControlStep();
        ++_ticks;
    }
}

} // namespace game
