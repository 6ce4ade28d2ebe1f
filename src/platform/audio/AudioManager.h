#pragma once
// The audio manager: named playlists (looping music, one at a time, cross-faded) and named sound groups
// with an optional variation, a volume and a delay. Every sound is synthesised at start-up into the sound
// bank; an output plays them (SDL2_mixer in a window, a null output headless that records each request).
//
//   AudioManager::Get().PlayPlaylist("Game");
//   AudioManager::Get().PlaySound("Death", "Enemy", 1.0f, 0.0f);

#include "platform/core/Engine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform {

class SoundBank;

/// A sound or playlist name kept in place, so that logging a request never touches the heap. Longer names
/// are cut at 39 characters.
struct SoundName {
    SoundName() = default;
    SoundName(std::string_view s) { Assign(s); }
    void Assign(std::string_view s)
    {
        size = static_cast<uint8_t>(std::min<size_t>(s.size(), sizeof(text) - 1));
        if (size > 0) // an empty view may carry a null pointer, which memcpy must never see
            std::memcpy(text, s.data(), size);
        text[size] = '\0';
    }
    std::string_view view() const { return {text, size}; }
    operator std::string_view() const { return view(); }
    friend bool operator==(const SoundName& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& os, const SoundName& n) { return os << n.view(); }

    char text[40] = {};
    uint8_t size = 0;
};

/// One request as the game made it; the audio manager keeps the latest ones for tests and the inspector.
struct AudioRequest {
    enum class Kind { Sound, Playlist } kind = Kind::Sound;
    SoundName name;
    SoundName variation;
    float volume = 1.0f;
    float delay = 0.0f; ///< [Units: s] of game time
};

/// Plays the bank's clips; one implementation per backend.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Plays clip `clipIndex` of the bank once at `volume` (0..1, already multiplied by the sound volume).
    virtual void PlayClip(int clipIndex, float volume) = 0;
    /// Cross-fades to looping clip `clipIndex` (-1: silence) over `fadeSeconds`.
    virtual void PlayMusic(int clipIndex, float volume, float fadeSeconds) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual bool IsReal() const = 0; ///< false for the null output
};

class AudioManager final : public EngineService {
public:
    /// Creates the manager with the null output (headless, tests).
    AudioManager();
    ~AudioManager() override;

    /// The running engine's audio manager, or null.
    static AudioManager* Current();
    /// The running engine's audio manager; asserts that it is installed.
    static AudioManager& Get();
    /// Adds an AudioManager to `engine` with the null output and registers its frame hook.
    static AudioManager& Install(Engine& engine);

    /// Opens SDL2_mixer and renders the bank; false (and a warning) when no device can be opened, in which
    /// case the null output stays in place and the game plays on silently.
    bool OpenDevice();

    /// Starts the named playlist (looping), cross-fading from the current one; the same one again does
    /// nothing. An unknown name logs a warning once and plays nothing.
    void PlayPlaylist(std::string_view name);
    void StopPlaylist();
    const std::string& CurrentPlaylist() const { return _playlist; }
    /// Plays a sound group (with a variation, empty for the group's default) at `volume` (0..1) after
    /// `delay` seconds of game time. An unknown name logs a warning once and plays nothing.
    void PlaySound(std::string_view group, std::string_view variation = {}, float volume = 1.0f,
                   float delay = 0.0f);
    /// True when the bank has the group (and the variation, when given).
    bool HasSound(std::string_view group, std::string_view variation = {}) const;

    void SetMusicVolume(float volume); ///< 0..1; 0 silences the music
    void SetSoundVolume(float volume); ///< 0..1; 0 silences the effects
    float MusicVolume() const { return _musicVolume; }
    float SoundVolume() const { return _soundVolume; }
    /// The player's switches: off silences the music (it keeps its place) or the effects requested from
    /// now on, keeping the volumes for when they come back on. Requests are still recorded. Default on.
    void SetMusicOn(bool on);
    void SetSoundOn(bool on);
    bool IsMusicOn() const { return _musicOn; }
    bool IsSoundOn() const { return _soundOn; }

    /// The requests made so far, oldest first (kept while recording is on: by default with the null output).
    /// At most kMaxRecorded are kept; when full, the older half is dropped, without allocating.
    const std::vector<AudioRequest>& Requests() const { return _requests; }
    void ClearRequests() { _requests.clear(); }
    bool HasRealOutput() const;
    const SoundBank& Bank() const { return *_bank; }

private:
    static constexpr size_t kMaxRecorded = 2048;
    void Record(AudioRequest::Kind kind, std::string_view name, std::string_view variation, float volume,
                float delay);
    struct Delayed {
        int clip;
        float volume;
        double at;
    };
    void Tick();
    void WarnOnce(std::string_view what);
    float EffectiveMusicVolume() const { return _musicOn ? _musicVolume : 0.0f; }

    std::unique_ptr<SoundBank> _bank;
    std::unique_ptr<AudioOutput> _output;
    std::vector<AudioRequest> _requests;
    std::vector<Delayed> _delayed;
    std::unordered_set<std::string> _warned;
    std::string _playlist;
    float _musicVolume = 0.6f;
    float _soundVolume = 1.0f;
    bool _musicOn = true;
    bool _soundOn = true;
    bool _record = true;
    bool _deviceOpen = false;
};

} // namespace platform
