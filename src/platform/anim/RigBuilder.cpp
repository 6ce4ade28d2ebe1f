/*
 * Runs the rig's weighted constraints, undoing its own last result first. The component registers
 * itself with the animation system, the one other class given access to its private solve. A solve
 * refreshes the list of driven transforms, restores or re-reads their base poses, runs the
 * constraints, then records what they left for comparison at the next solve.
 */
#include "platform/anim/RigBuilder.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"

#include <algorithm>

namespace platform {

void RigBuilder::Awake()
{
    AnimationSystem::Get().Add(this);
    _registered = true;
    _collect.reserve(16);
}

void RigBuilder::OnDestroy()
{
    // The service is looked up and tested here, so removal is skipped if it no longer exists.
    if (_registered)
        if (auto* system = Engine::Current()->GetService<AnimationSystem>())
            system->Remove(this);
    _registered = false;
}

RigLayer* RigBuilder::AddLayer(RigLayer* layer)
{
    _layers.emplace_back(layer);
    return layer;
}

void RigBuilder::RefreshDriven()
{
    _collect.clear();
    // Inactive and zero-weight layers are collected too, so a transform still returns to its base
    // pose after its layer is faded out.
    for (const Ref<RigLayer>& l : _layers) {
        RigLayer* layer = l.Get();
        if (!layer)
            continue;
        for (int i = 0; i < layer->ConstraintCount(); ++i)
            if (RigConstraint* c = layer->GetConstraint(i))
                c->CollectDriven(_collect);
    }
    // Keep each transform once, in first-seen order.
    size_t unique = 0;
    // Compacts in place; `unique` never passes `i`, so no unread entry is overwritten. A, B, A, C
    // becomes A, B, C.
    for (size_t i = 0; i < _collect.size(); ++i) {
        Transform* t = _collect[i];
        if (t && std::find(_collect.begin(), _collect.begin() + static_cast<long>(unique), t) ==
                     _collect.begin() + static_cast<long>(unique))
            _collect[unique++] = t;
    }
    _collect.resize(unique);

    bool same = _collect.size() == _driven.size();
    for (size_t i = 0; same && i < _collect.size(); ++i)
        same = _driven[i].transform == _collect[i];
    if (same)
        return;
    // The set changed (set-up, or a constraint was pointed elsewhere): keep what is known of the
    // transforms that stay.
    std::vector<Driven> next;
    next.reserve(_collect.size());
    for (Transform* t : _collect) {
        auto it =
            std::find_if(_driven.begin(), _driven.end(), [t](const Driven& d) { return d.transform == t; });
        if (it != _driven.end()) {
            next.push_back(*it);
        } else {
            Driven d;
            d.transform = t;
            d.ref = t;
            next.push_back(d);
        }
    }
    _driven = std::move(next);
}

void RigBuilder::Solve()
{
    RefreshDriven();
    for (Driven& d : _driven) {
        Transform* t = d.ref.Get();
        if (!t)
            continue;
        const Vector3 p = t->localPosition();
        const Quaternion q = t->localRotation();
        // An exact match means the pose still stands as the last solve left it. With base x at 0
        // and 0.5 written, a pose still at 0.5 goes back to 0.
        if (d.hasWritten && p == d.written.position && q == d.written.rotation) {
            t->SetLocalPosition(d.base.position);
            t->SetLocalRotation(d.base.rotation);
        } else {
            d.base.position = p;
            d.base.rotation = q;
        }
    }
    for (const Ref<RigLayer>& l : _layers) {
        RigLayer* layer = l.Get();
        if (!layer || !layer->isActiveAndEnabled())
            continue;
        const float lw = Clamp01(layer->weight);
        if (lw <= 0.0f)
            continue;
        for (int i = 0; i < layer->ConstraintCount(); ++i) {
            RigConstraint* c = layer->GetConstraint(i);
            if (!c || !c->isActiveAndEnabled())
                continue;
            const float w = Clamp01(c->weight) * lw;
            if (w > 0.0f)
                c->Solve(w);
        }
    }
    // Recorded only after the layers have run, since several constraints may move the same
    // transform and the next solve compares against the final pose.
    for (Driven& d : _driven) {
        Transform* t = d.ref.Get();
        if (!t)
            continue;
        d.written.position = t->localPosition();
        d.written.rotation = t->localRotation();
        d.hasWritten = true;
    }
}

} // namespace platform
