/*
 * Turns sound and playlist names into clip numbers through the sound bank and hands them to an
 * output, which is silent until OpenDevice swaps in the SDL one. There is an output from
 * construction on, so calls need no check for one, and a playlist chosen early is remembered and
 * started when the device opens. Sounds with a delay wait in a list that Tick, hooked into the
 * engine's Tweens phase by Install, empties as they fall due.
 */
#include "platform/audio/AudioManager.h"

#include "platform/audio/SoundBank.h"

#include <algorithm>

namespace platform {

std::unique_ptr<AudioOutput> CreateSdlAudioOutput(const SoundBank& bank); // SdlAudioOutput.cpp

namespace {
// Headless and the fallback when no device opens: plays nothing; the manager records the requests.
class NullAudioOutput final : public AudioOutput {
public:
    void PlayClip(int, float) override {}
    void PlayMusic(int, float, float) override {}
    void SetMusicVolume(float) override {}
    bool IsReal() const override { return false; }
};
constexpr float kCrossFadeSeconds = 0.8f;
} // namespace

AudioManager::AudioManager()
    : _bank(std::make_unique<SoundBank>()), _output(std::make_unique<NullAudioOutput>())
{
    _requests.reserve(kMaxRecorded);
    // A starting size, not a limit: more than 64 waiting sounds make the list grow.
    _delayed.reserve(64);
}

AudioManager::~AudioManager() = default;

AudioManager* AudioManager::Current()
{
    return CurrentService<AudioManager>();
}

AudioManager& AudioManager::Get()
{
    return RequireService<AudioManager>("audio is used before AudioManager::Install on this engine");
}

AudioManager& AudioManager::Install(Engine& engine)
{
    AudioManager& audio = engine.AddService(std::make_unique<AudioManager>());
    engine.AddHook(
        Phase::Tweens, [&audio] { audio.Tick(); }, 100);
    return audio;
}

bool AudioManager::OpenDevice()
{
    if (_deviceOpen)
        return true;
    std::unique_ptr<AudioOutput> out = CreateSdlAudioOutput(*_bank);
    if (!out)
        return false;
    // The silent output is replaced only after a device has opened, so a failed call changes
    // nothing and can be repeated.
    _output = std::move(out);
    _output->SetMusicVolume(EffectiveMusicVolume());
    _deviceOpen = true;
    _record = false;
    if (!_playlist.empty()) {
        int clip = _bank->FindPlaylist(_playlist);
        // The playlist chosen while silent starts now, with a fade of zero, since nothing was
        // audible before it.
        _output->PlayMusic(clip, EffectiveMusicVolume(), 0.0f);
    }
    return true;
}

bool AudioManager::HasRealOutput() const
{
    return _output->IsReal();
}

void AudioManager::WarnOnce(std::string_view what)
{
    if (_warned.insert(std::string(what)).second)
        Log::Warning("audio: {}", what);
}

void AudioManager::PlayPlaylist(std::string_view name)
{
    if (_record)
        Record(AudioRequest::Kind::Playlist, name, {}, 1.0f, 0.0f);
    // Asking again for the current playlist must not restart it.
    if (name == _playlist)
        return;
    int clip = _bank->FindPlaylist(name);
    if (clip < 0) {
        WarnOnce(fmt::format("no playlist named '{}'", name));
        return;
    }
    _playlist = name;
    _output->PlayMusic(clip, EffectiveMusicVolume(), kCrossFadeSeconds);
}

void AudioManager::StopPlaylist()
{
    // Forgetting the name lets the same playlist be started again later.
    _playlist.clear();
    _output->PlayMusic(-1, 0.0f, kCrossFadeSeconds);
}

bool AudioManager::HasSound(std::string_view group, std::string_view variation) const
{
    // Exact match: false for a missing variation that PlaySound would still replace by the group's
    // default.
    return _bank->Find(group, variation) >= 0;
}

void AudioManager::PlaySound(std::string_view group, std::string_view variation, float volume, float delay)
{
    if (_record)
        Record(AudioRequest::Kind::Sound, group, variation, volume, delay);
    int clip = _bank->Find(group, variation);
    if (clip < 0 && !variation.empty()) {
        clip = _bank->Find(group, {});
        if (clip >= 0)
            WarnOnce(
                fmt::format("sound group '{}' has no variation '{}': playing its default", group, variation));
    }
    if (clip < 0) {
        WarnOnce(fmt::format("no sound group named '{}'", group));
        return;
    }
    // Fixed when the sound is asked for: a volume of 1.5 is cut to 1 and, with a sound setting of
    // 0.5, gives 0.5. A delayed sound keeps this value whatever the settings become.
    float v = _soundOn ? std::clamp(volume, 0.0f, 1.0f) * _soundVolume : 0.0f;
    if (delay > 0.0f) {
        Engine* e = Engine::Current();
        _delayed.push_back({clip, v, (e ? e->time.time : 0.0) + delay});
        return;
    }
    if (v > 0.0f)
        _output->PlayClip(clip, v);
}

void AudioManager::Record(AudioRequest::Kind kind, std::string_view name, std::string_view variation,
                          float volume, float delay)
{
    // Halving exactly at the limit keeps the list within the space the constructor reserved.
    if (_requests.size() == kMaxRecorded) {
        // Keep the newer half; the records are plain data, so this moves bytes and allocates nothing.
        std::copy(_requests.begin() + kMaxRecorded / 2, _requests.end(), _requests.begin());
        _requests.resize(kMaxRecorded / 2);
    }
    AudioRequest& r = _requests.emplace_back();
    r.kind = kind;
    r.name.Assign(name);
    r.variation.Assign(variation);
    r.volume = volume;
    r.delay = delay;
}

void AudioManager::Tick()
{
    if (_delayed.empty())
        return;
    double now = Engine::Current()->time.time;
    for (size_t i = 0; i < _delayed.size();) {
        if (_delayed[i].at <= now) {
            if (_delayed[i].volume > 0.0f)
                _output->PlayClip(_delayed[i].clip, _delayed[i].volume);
            // The last entry fills the gap, so order is not kept, and i stays put because the
            // moved entry has not been looked at yet.
            _delayed[i] = _delayed.back();
            _delayed.pop_back();
        } else {
            ++i;
        }
    }
}

void AudioManager::SetMusicVolume(float volume)
{
    _musicVolume = std::clamp(volume, 0.0f, 1.0f);
    _output->SetMusicVolume(EffectiveMusicVolume());
}

void AudioManager::SetSoundVolume(float volume)
{
    _soundVolume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioManager::SetMusicOn(bool on)
{
    // _musicVolume is untouched, so the chosen volume survives switching music off and on.
    _musicOn = on;
    _output->SetMusicVolume(EffectiveMusicVolume());
}

void AudioManager::SetSoundOn(bool on)
{
    _soundOn = on;
}

} // namespace platform
