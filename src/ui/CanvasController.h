#pragma once
// UI shell: the canvas controller switches screens (layouts of fading panels) with the game state and is
// the one place the game asks for transient UI: messages, damage numbers, enemy health bars, the lose panel.

#include "flow/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "ui/LayoutType.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Button;
class Canvas;
class CanvasGroup;
class Joystick;
class Transform;
struct Template;
} // namespace platform

namespace game {

class HpBar;
class ITargetable;
enum class DamageTextType : int32_t;

/// One panel of a screen: faded in over `showDuration` and out over `hideDuration`.
struct LayoutPart {
    platform::CanvasGroup* canvasGroup = nullptr; ///< the panel (required)
    float showDuration = 0.3f;                    ///< [Units: s] fade-in
    float hideDuration = 0.3f;                    ///< [Units: s] fade-out
    /// False: the panel ignores the pointer until its fade-in ends (no double taps on a screen's buttons).
    /// True: it takes the pointer from the first frame of the fade-in, for hold widgets such as the
    /// joystick, where a thumb that lands during the fade would otherwise stay dead until lifted.
    bool inputWhileShowing = false;
};

/// One screen: its panels, animated in order, and whether an animation is still running.
struct Layout {
    std::string layoutName;                   ///< editing aid only (kept equal to the type's name)
    LayoutType layoutType = LayoutType::None; ///< which screen this is
    std::vector<LayoutPart> layoutParts;      ///< the panels
    platform::Event<> OnStartShowing;         ///< raised when showing starts
    platform::Event<> OnStartHiding;          ///< raised when hiding starts (also a forced hide)

    bool IsAnimating() const { return _isAnimating; }

private:
    friend class CanvasController;
    bool _isAnimating = false;
    int _currPartAnimated = 0;
};

/// The UI root: screens follow the game state; transient UI comes from pools by template.
class CanvasController final : public platform::Component {
public:
    std::vector<Layout> layouts;                                 ///< every screen, found by the first match
    LayoutType defaultLayout = LayoutType::Menu;                 ///< shown at Initialize
    platform::Joystick* joystick = nullptr;                      ///< the steering widget (may be null)
    const platform::Template* canvasMessageTemplate = nullptr;   ///< pooled floating message (may be null)
    platform::Transform* messageCanvas = nullptr;                ///< parent of messages
    platform::CanvasGroup* losePanel = nullptr;                  ///< the defeat panel (may be null)
    platform::Button* restartButton = nullptr;                   ///< on the defeat panel; calls OnRestart
    const platform::Template* worldSpaceHpBarTemplate = nullptr; ///< pooled enemy health bar (may be null)
    platform::Transform* indicatorCanvas = nullptr;              ///< parent of health bars and damage numbers
    const platform::Template* damageTextTemplate = nullptr;      ///< pooled damage number (may be null)

    /// Prepares the layouts, shows the default one, subscribes to the game state, hides the lose panel.
    void Initialize();
    LayoutType CurrentLayout() const { return _currLayout; }
    LayoutType PreviousLayout() const { return _previousLayout; }
    void ShowLayout(LayoutType layoutType); ///< switches screens (nothing when already current)
    void ShowLayout(int layoutId);          ///< the same, by the screen's number
    void ShowPreviousLayout();              ///< switches back to the screen shown before the last switch
    /// Shows or hides the joystick and releases it, so no steering input remains.
    void JoystickSetActive(bool value);
    /// A floating message; `eventKey` names a game event that hides it early ("" for none).
    void ShowMessage(std::string_view message, std::string_view eventKey);
    /// An enemy health bar from the pool, hidden and without a target until its owner gives it one; null
    /// without a template.
    HpBar* InitializeWorldHpBar(ITargetable* owner);
    /// A damage number at `worldPos` showing `value` rounded half to even.
    void ShowDamageDeal(DamageTextType type, platform::Vector3 worldPos, float value);
    /// Fades the defeat panel in over 0.3 s.
    void ShowLose();
    /// The restart button: click sound, then GameController::OnRestart 0.3 s of real time later.
    void OnRestart();

    /// The first layout of `type`, or null.
    Layout* FindLayout(LayoutType type);

protected:
    void OnDestroy() override;

private:
    void ChangeLayout(LayoutType layout);
    void GameStateChanged(GameState state);
    void ShowLayoutParts(Layout& layout, bool show);
    void ForceHide(Layout& layout);

    LayoutType _currLayout = LayoutType::None;
    LayoutType _previousLayout = LayoutType::None;
    bool _subscribed = false;
    bool _damageTextsPrewarmed = false;
};

} // namespace game
