#pragma once
// UI shell: the canvas controller switches screens (layouts of fading panels) with the game state and is
// the one place the game asks for transient UI: messages, damage numbers, enemy health bars, the lose panel.

#include "economy/CurrencyType.h"
#include "flow/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "ui/DamageNumberStack.h"
#include "ui/LayoutAnimation.h"
#include "ui/LayoutType.h"

#include <cstdint>
#include <memory>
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

class CanvasMessage;
class CurrencyManager;
class DamageText;
class HpBar;
class ITargetable;
class LevelCompletePanel;
class PausePanel;
class PlayerManager;
struct Layout;
struct LevelSummary;
enum class DamageTextType : int32_t;

/// One panel of a screen and its two animations. The assets are shared; the part plays its own copies.
struct LayoutPart {
    platform::CanvasGroup* canvasGroup = nullptr;         ///< the panel the animations act on
    std::shared_ptr<const LayoutAnimation> showAnimation; ///< template of the show (never played itself)
    std::shared_ptr<const LayoutAnimation> hideAnimation; ///< template of the hide

    /// A panel that fades in over `showSeconds` and out over `hideSeconds`; with `inputWhileShowing` it
    /// takes the pointer from the first frame of the fade-in.
    static LayoutPart Fading(platform::CanvasGroup* group, float showSeconds, float hideSeconds,
                             bool inputWhileShowing = false);

    /// Copies both templates for this part, binds them to the panel and counts their ends on `layout`.
    void InitializeAnimations(Layout& layout);
    void Show(); ///< plays the show copy
    void Hide(); ///< plays the hide copy
    void Stop(); ///< stops both copies
    /// Alpha 0 and no pointer at once, without animation; the active flag is left alone.
    void ForceHide();

    LayoutAnimation* ShowCopy() const { return _initializedShowAnimation.get(); }
    LayoutAnimation* HideCopy() const { return _initializedHideAnimation.get(); }

private:
    std::unique_ptr<LayoutAnimation> _initializedShowAnimation;
    std::unique_ptr<LayoutAnimation> _initializedHideAnimation;
    Layout* _layout = nullptr; ///< the owning layout (not owned)
};

/// One screen: its panels, animated in array order, and whether an animation is still running. The parts'
/// copies point back at the layout: add no layout to the controller's list after Initialize.
struct Layout {
    std::string layoutName;                   ///< editing aid only (kept equal to the type's name)
    LayoutType layoutType = LayoutType::None; ///< which screen this is
    std::vector<LayoutPart> layoutParts;      ///< the panels
    platform::Event<> OnStartShowing;         ///< raised when showing starts
    platform::Event<> OnStartHiding;          ///< raised when hiding starts (also a forced hide)

    /// Prepares every part's animation copies.
    void Initialize();
    /// Stops the parts if still animating, then plays every part's show and raises OnStartShowing.
    void Show();
    /// As Show, with the hides and OnStartHiding.
    void Hide();
    /// Every part hidden at once, then OnStartHiding; IsAnimating is left as it is.
    void ForceHide();
    /// Counts one finished part; the last one ends the animation.
    void GetPartComplete();
    /// From a Show or Hide until every part has finished (a layout without parts stays animating).
    bool IsAnimating() const { return _isAnimating; }

private:
    void Play(bool show);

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
    /// Over the menu after a won level, taking every tap until one closes it (may be null: none)
    LevelCompletePanel* levelCompletePanel = nullptr;
    PausePanel* pausePanel = nullptr; ///< the pause button, back key and panel (may be null)

    /// Prepares the layouts, shows the default one, subscribes to the game state, the level's end and the
    /// economy's messages (a balance too short, a chest with nothing left to deal), hides the lose panel and
    /// prepares the pause panel.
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
    /// As above, for a hit on `owner`: a hit on the same target within DamageNumberStack::kMergeWindow of
    /// its number's last growth adds to that number; any new number rises clear of the live ones.
    void ShowDamageDeal(DamageTextType type, platform::Vector3 worldPos, float value, const void* owner);
    /// The damage numbers on screen now (screenshots aim at a moment with several).
    int LiveDamageNumbers() const;
    /// Fades the defeat panel in over 0.3 s and hides what it covers: the indicators (enemy bars, damage
    /// numbers, edge arrows), the target mark and the joystick.
    void ShowLose();
    /// The defeat panel is up (from ShowLose until the scene reloads).
    bool IsLoseShown() const { return _loseShown; }
    /// The restart button: click sound, then GameController::OnRestart 0.3 s of real time later (also
    /// while the time scale is 0). Taps after the first do nothing.
    void OnRestart();

    /// The first layout of `type`, or null.
    Layout* FindLayout(LayoutType type);

protected:
    void OnDestroy() override;

private:
    void ChangeLayout(LayoutType layout);
    void GameStateChanged(GameState state);
    void LevelCompleted(const LevelSummary& summary);
    void NotEnoughCurrency(CurrencyType type);
    void NothingDealt();

    LayoutType _currLayout = LayoutType::None;
    LayoutType _previousLayout = LayoutType::None;
    bool _subscribed = false;
    CurrencyManager* _wallet = nullptr; ///< whose shortfalls this canvas reports
    PlayerManager* _progress = nullptr; ///< whose empty openings this canvas reports
    bool _prewarmed = false;
    bool _restartPending = false;
    bool _loseShown = false;
    /// The numbers shown through ShowDamageDeal that may still be live, oldest first.
    std::vector<DamageText*> _liveNumbers;
    std::vector<LiveDamageNumber> _numberBoxes; ///< scratch for the stacking, kept to reuse its storage
};

} // namespace game
