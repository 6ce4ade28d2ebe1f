#pragma once
// Layout animations: how one panel of a screen comes in and goes out. The assets are shared templates;
// every panel plays its own copy (Clone + Initialize), so one panel's group and completion event never
// reach another.

#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

#include <memory>

namespace platform {
class CanvasGroup;
}

namespace game {

/// A panel animation asset. Play starts it on the panel given to Initialize; Stop ends it early.
class LayoutAnimation {
public:
    virtual ~LayoutAnimation() = default;

    /// Stopping first runs the tweens to their end (end steps included, so OnCompleteEvent is raised);
    /// false leaves them where they stand.
    bool endThanKill = false;
    /// Raised when the animation has finished (or was stopped with endThanKill). Replaced by Initialize.
    platform::Event<> OnCompleteEvent;
    /// The panel, given by Initialize (not owned).
    platform::CanvasGroup* canvasGroup = nullptr;

    /// Starts the animation on `canvasGroup`; a panel without a group does nothing.
    virtual void Play() = 0;
    /// Kills the animation's running tweens, completing them first with endThanKill.
    virtual void Stop() = 0;
    /// A new instance of the same class with the same field values (no group, no listeners).
    virtual std::unique_ptr<LayoutAnimation> Clone() const = 0;
    /// Binds the copy to its panel and gives it a new, empty completion event.
    void Initialize(platform::CanvasGroup* partCanvasGroup);

protected:
    LayoutAnimation() = default;
    LayoutAnimation(const LayoutAnimation& other) : endThanKill(other.endThanKill) {}
    LayoutAnimation& operator=(const LayoutAnimation&) = delete;
    /// Kills every tween on `key`, completing them with endThanKill.
    void StopTweensOf(const void* key) const;
};

/// Fades the panel in from its present alpha to 1, then lets it take the pointer.
class LayoutAnimationDefaultShow final : public LayoutAnimation {
public:
    float duration = 0.3f; ///< [Units: s] [Limit: >= 0]
    /// The panel takes the pointer from the first frame of the fade-in instead of at its end: for panels
    /// with a hold widget (the joystick), where a thumb landing during the fade must steer at once.
    bool inputWhileShowing = false;

    void Play() override;
    void Stop() override;
    std::unique_ptr<LayoutAnimation> Clone() const override;
};

/// Fades the panel out to alpha 0; it lets go of the pointer at once and stays active.
class LayoutAnimationDefaultHide final : public LayoutAnimation {
public:
    float duration = 0.3f; ///< [Units: s] [Limit: >= 0] every asset sets its own

    void Play() override;
    void Stop() override;
    std::unique_ptr<LayoutAnimation> Clone() const override;
};

/// Shows the panel at once and slides it in: it jumps by `offset` and moves back to where it stood.
class LayoutAnimationMoveShow final : public LayoutAnimation {
public:
    float duration = 0.3f; ///< [Units: s] [Limit: >= 0]
    /// [Units: canvas units of the 1080 x 1920 reference, in the panel's parent space] where the slide
    /// starts, relative to the resting place; the same distance on every window size.
    platform::Vector3 offset{0.0f};

    void Play() override;
    void Stop() override;
    std::unique_ptr<LayoutAnimation> Clone() const override;
};

} // namespace game
