/*
 * Keeps music and sound switches in step with the stored settings, which hold the only copy of the
 * on/off state. A toggle writes the setting first, then updates the audio manager and the icon
 * from it. A counter shared by all switches tells the others to redraw on their next Update.
 */
#include "ui/AudioSwitch.h"

#include "platform/audio/AudioManager.h"
#include "platform/save/Settings.h"
#include "platform/ui/Button.h"
#include "ui/ButtonIconSwitch.h"

namespace game {

namespace {

std::string_view KeyOf(AudioChannel c)
{
    return c == AudioChannel::Music ? AudioSwitch::KEY_MUSIC_ON : AudioSwitch::KEY_SOUND_ON;
}

void Apply(AudioChannel c, bool on)
{
    platform::AudioManager* audio = platform::AudioManager::Current();
    // Without a running manager the choice is still stored, and takes effect when Start or
    // ApplyStored next runs with one.
    if (!audio)
        return;
    if (c == AudioChannel::Music)
        audio->SetMusicOn(on);
    else
        audio->SetSoundOn(on);
}

} // namespace

bool AudioSwitch::IsOn(AudioChannel c)
{
    return platform::StoredSettings::GetInt(KeyOf(c), 1) != 0;
}

void AudioSwitch::ApplyStored()
{
    for (AudioChannel c : {AudioChannel::Music, AudioChannel::Sound})
        Apply(c, IsOn(c));
}

unsigned AudioSwitch::_choiceCount = 0;

void AudioSwitch::Update()
{
    if (_shownChoice != _choiceCount)
        Show();
}

void AudioSwitch::Start()
{
    Apply(channel, IsOn(channel));
    Show();
    if (button && !_subscribed) {
        button->onClick.Add(this, &AudioSwitch::Toggle);
        _subscribed = true;
    }
}

void AudioSwitch::OnDestroy()
{
    if (button && _subscribed)
        button->onClick.Remove(this, &AudioSwitch::Toggle);
    _subscribed = false;
}

void AudioSwitch::Toggle()
{
    const bool on = !IsOn(channel);
    platform::StoredSettings::SetInt(KeyOf(channel), on ? 1 : 0);
    // Counted before Show, which records the new count, so this switch does not redraw again in
    // Update.
    ++_choiceCount;
    Apply(channel, on);
    Show();
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("ClickButton"); // silent when the effects were just switched off
}

void AudioSwitch::Show()
{
    _shownChoice = _choiceCount;
    if (icon)
        icon->SetActive(IsOn(channel));
}

} // namespace game
