#pragma once
// Solves a character's rig after its animation: the layers in order, each layer's constraints in order,
// weighted by constraint weight x layer weight. Turning the component off stops every constraint (the pose
// it last produced stays until something else writes it), e.g. so a ragdoll can take over.
//
// Between frames the rig puts each transform it drives back to the pose it had before the rig touched it,
// unless something else (an animator, game code) has written that transform since; so constraints never
// pile up on their own output, and a layer at weight 0 leaves exactly the animated (or rest) pose.

#include "platform/anim/AnimationClip.h"
#include "platform/anim/RigLayer.h"
#include "platform/anim/TransformRef.h"

#include <vector>

namespace platform {

class AnimationSystem;

class RigBuilder final : public Component {
public:
    /// Appends a layer (layers solve in the order added); returns it.
    RigLayer* AddLayer(RigLayer* layer);
    int LayerCount() const { return static_cast<int>(_layers.size()); }
    /// The layer at `index` in [0, LayerCount()), or null once destroyed.
    RigLayer* GetLayer(int index) const { return _layers.at(static_cast<size_t>(index)).Get(); }

private:
    friend class AnimationSystem;
    struct Driven {
        Transform* transform = nullptr;
        TransformRef ref;
        BonePose base;    ///< the pose before the rig's last solve
        BonePose written; ///< what the rig left
        bool hasWritten = false;
    };

    void Awake() override;
    void OnDestroy() override;
    /// Restores the driven transforms, solves every layer, records what it wrote.
    void Solve();
    void RefreshDriven();

    std::vector<Ref<RigLayer>> _layers;
    std::vector<Driven> _driven;
    std::vector<Transform*> _collect; ///< scratch, reused every frame
    bool _registered = false;
};

} // namespace platform
