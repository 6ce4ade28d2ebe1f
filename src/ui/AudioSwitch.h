#pragma once
// The menu's music and sound buttons: each switches its channel on or off, shows it on its icon and keeps
// the choice in the stored settings ("MusicOn", "SoundOn": 1 on, 0 off; absent = on).

#include "platform/core/Component.h"

#include <string_view>

namespace platform {
class Button;
}

namespace game {

class ButtonIconSwitch;

enum class AudioChannel { Music, Sound };

/// One on/off button of an audio channel. At start it applies the stored choice to the audio manager.
class AudioSwitch final : public platform::Component {
public:
    static constexpr std::string_view KEY_MUSIC_ON = "MusicOn";
    static constexpr std::string_view KEY_SOUND_ON = "SoundOn";

    AudioChannel channel = AudioChannel::Sound;
    platform::Button* button = nullptr; ///< clicks toggle (may be null: Toggle from code)
    ButtonIconSwitch* icon = nullptr;   ///< shows the state (may be null)

    /// The stored choice for `c` (on when never chosen).
    static bool IsOn(AudioChannel c);
    /// Applies both stored choices to the running audio manager (start-up).
    static void ApplyStored();

    /// Flips the channel, stores the choice at once and shows it.
    void Toggle();
    bool On() const { return IsOn(channel); }

protected:
    void Start() override;
    /// Shows a choice made on another switch of the same channel (the menu's and the pause panel's).
    void Update() override;
    void OnDestroy() override;

private:
    void Show();
    bool _subscribed = false;
    unsigned _shownChoice = 0;    ///< the choices counter when this switch last showed its state
    static unsigned _choiceCount; ///< counts every Toggle of any switch in this process
};

} // namespace game
