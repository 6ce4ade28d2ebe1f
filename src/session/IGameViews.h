#pragma once
// The screens as the flow and the character see them: set up once, the lose panel, the joystick's
// showing. The canvas controller (ui/) implements it and installs itself while it exists.

namespace game {

/// What the game's flow and the character ask of the screens.
class IGameViews {
public:
    /// The views of the running scene, or null when none is installed (a test without a canvas).
    static IGameViews* Current() { return _current; }
    /// Makes `views` the current ones (null uninstalls); the canvas controller calls it at creation.
    static void Install(IGameViews* views) { _current = views; }

    /// Sets the screens up; the game controller calls it once, in its start-up queue.
    virtual void Initialize() = 0;
    /// Shows the lose panel (once per death).
    virtual void ShowLose() = 0;
    /// Shows (true) or hides the movement joystick.
    virtual void JoystickSetActive(bool value) = 0;

protected:
    ~IGameViews() = default;

private:
    static inline IGameViews* _current = nullptr;
};

} // namespace game
