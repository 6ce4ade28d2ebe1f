/*
 * Places the hand targets on the weapon and plays recoil by tweening a rig layer's weight and the
 * weapon constraint's offset. Start records the offset at rest, which a kick is computed from and
 * returns to, so it has to run before the first Recoil. One recoil sequence is built, kept and
 * restarted for later shots until SetWeapon drops it.
 */
#include "player/PlayerRigBuilder.h"

#include "session/IGameSession.h"

#include "combat/Weapon.h"
#include "platform/anim/MultiPositionConstraint.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigLayer.h"
#include "platform/core/GameObject.h"

namespace game {

namespace {
constexpr float kLayerFadeSeconds = 0.3f;
constexpr float kKickSeconds = 0.04f;
constexpr float kRecoilFadeSeconds = 0.35f;
constexpr float kKickUp = 0.02f;   ///< [Units: m per unit of force]
constexpr float kKickBack = 0.09f; ///< [Units: m per unit of force]
} // namespace

void PlayerRigBuilder::Start()
{
    _rigBuilder = GetComponent<platform::RigBuilder>();
    if (weaponConstraint)
        _weaponConstraintStartOffset = weaponConstraint->offset;
    if (IGameSession* session = IGameSession::Current()) {
        session->OnChangedGameState.Add(this, &PlayerRigBuilder::GameStateChanged);
        _subscribed = true;
    }
}

void PlayerRigBuilder::OnDestroy()
{
    if (IGameSession* session = IGameSession::Current(); _subscribed && session)
        session->OnChangedGameState.Remove(this, &PlayerRigBuilder::GameStateChanged);
    _subscribed = false;
    // The sequence is built not to remove itself when finished, so it has to be killed here.
    if (_hasRecoilSequence)
        _recoilSequence.Kill(false);
}

void PlayerRigBuilder::GameStateChanged(GameState state)
{
    // The numeric value of the state serves as the layer index, so renumbering the enum would
    // select another layer.
    if (state == GameState::Game)
        ShowLayer(static_cast<int>(GameState::Game));
}

void PlayerRigBuilder::ShowLayer(int layerIndex)
{
    if (!_rigBuilder || layerIndex < 0 || layerIndex >= _rigBuilder->LayerCount())
        return;
    platform::RigLayer* layer = _rigBuilder->GetLayer(layerIndex);
    // A layer that already has weight is left alone, so entering Game again does not start a
    // second fade.
    if (!layer || layer->weight > 0.0f)
        return;
    platform::Tweens::To(
        platform::TweenTarget(&layer->weight, layer->gameObject().handle()),
        [layer] { return layer->weight; }, [layer](float w) { layer->weight = w; }, 1.0f, kLayerFadeSeconds);
}

void PlayerRigBuilder::SetWeapon(Weapon* weapon)
{
    // The stored kick was computed from the previous weapon's force; dropping it makes the next
    // Recoil build one for the new weapon.
    if (_hasRecoilSequence) {
        _recoilSequence.Kill(true);
        _hasRecoilSequence = false;
    }
    if (!weapon)
        return;
    if (leftIk && weapon->LeftHandIK)
        leftIk->SetPositionAndRotation(weapon->LeftHandIK->position(), weapon->LeftHandIK->rotation());
    if (rightIk && weapon->RightHandIK)
        rightIk->SetPositionAndRotation(weapon->RightHandIK->position(), weapon->RightHandIK->rotation());
}

void PlayerRigBuilder::Recoil(float recoilForce)
{
    _recoilForce = recoilForce;
    // Restart replays the values fixed at build time, so a different recoilForce has no effect
    // while this sequence is active.
    if (_hasRecoilSequence && _recoilSequence.IsActive()) {
        _recoilSequence.Restart();
        return;
    }
    platform::RigLayer* layer =
        _rigBuilder && _rigBuilder->LayerCount() > 0 ? _rigBuilder->GetLayer(0) : nullptr;
    platform::MultiPositionConstraint* constraint = weaponConstraint;
    if (!layer || !constraint)
        return;
    const platform::Vector3 rest = _weaponConstraintStartOffset;
    // A force of 0.5 raises the offset by 0.01 and pulls it back by 0.045.
    const platform::Vector3 kicked(rest.x, rest.y + _recoilForce * kKickUp,
                                   rest.z - _recoilForce * kKickBack);
    const platform::ObjectHandle layerOwner = layer->gameObject().handle();
    const platform::ObjectHandle constraintOwner = constraint->gameObject().handle();
    auto weightGet = [layer] { return layer->weight; };
    auto weightSet = [layer](float w) { layer->weight = w; };
    auto offsetGet = [constraint] { return constraint->offset; };
    auto offsetSet = [constraint](platform::Vector3 o) { constraint->offset = o; };
    const platform::TweenTarget weightTarget(&layer->weight, layerOwner);
    const platform::TweenTarget offsetTarget(&constraint->offset, constraintOwner);
    // The force is also the peak layer weight. Weight and offset move together for 0.04 s; then
    // the offset returns in 0.04 s while the weight fades over 0.35 s, 0.39 s in all. Auto-kill is
    // off so that the finished sequence can be restarted by the next shot.
    _recoilSequence =
        platform::Tweens::CreateSequence()
            .Append(platform::Tweens::To(weightTarget, weightGet, weightSet, _recoilForce, kKickSeconds))
            .Join(platform::Tweens::To(offsetTarget, offsetGet, offsetSet, kicked, kKickSeconds))
            .Append(platform::Tweens::To(weightTarget, weightGet, weightSet, 0.0f, kRecoilFadeSeconds))
            .Join(platform::Tweens::To(offsetTarget, offsetGet, offsetSet, rest, kKickSeconds))
            .SetAutoKill(false)
            .SetTarget(platform::TweenTarget(this, gameObject().handle()));
    _hasRecoilSequence = true;
}

void PlayerRigBuilder::DisableRigBuilder()
{
    if (_rigBuilder)
        _rigBuilder->SetEnabled(false);
}

} // namespace game
