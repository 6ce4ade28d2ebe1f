// The SDL2_mixer output: every clip of the bank rendered once to 16-bit stereo chunks; two reserved
// channels alternate for the music so that playlists cross-fade.

#include "platform/audio/AudioManager.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override
    {
        // Playback stops before the chunks are freed, since the mixer may still be reading them.
        // The sample buffers in _pcm go last, after this body.
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : _chunks)
            if (c)
                Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const SoundBank& bank)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("audio: no audio subsystem ({}); playing silently", SDL_GetError());
            return false;
        }
        if (Mix_OpenAudio(SoundBank::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
            Log::Warning("audio: no audio device ({}); playing silently", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // With two of the 24 channels reserved, 22 remain for effects, and an effect can't cut
        // into the music.
        Mix_AllocateChannels(24);
        Mix_ReserveChannels(2); // 0 and 1: the music
        std::vector<float> mono;
        _pcm.resize(bank.Clips().size());
        _chunks.resize(bank.Clips().size(), nullptr);
        for (size_t i = 0; i < bank.Clips().size(); ++i) {
            bank.Render(static_cast<int>(i), mono);
            std::vector<int16_t>& pcm = _pcm[i];
            pcm.resize(mono.size() * 2);
            for (size_t k = 0; k < mono.size(); ++k) {
                // Clamping first keeps the result within plus or minus 32000, which fits 16 bits.
                // A sample of 0.5 becomes 16000 and is written to both the left and right slots.
                auto s = static_cast<int16_t>(std::clamp(mono[k], -1.0f, 1.0f) * 32000.0f);
                pcm[2 * k] = s;
                pcm[2 * k + 1] = s;
            }
            // The mixer keeps this pointer instead of copying the samples, so the buffer must not
            // be resized or freed while the chunk exists.
            _chunks[i] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()),
                                           static_cast<Uint32>(pcm.size() * sizeof(int16_t)));
        }
        return true;
    }

    void PlayClip(int clip, float volume) override
    {
        if (clip < 0 || static_cast<size_t>(clip) >= _chunks.size() || !_chunks[clip])
            return;
        // Channel -1 asks for a free unreserved channel. When none is free the result is -1 and
        // the sound is dropped. The volume is set on each play because a channel keeps the one
        // from its previous sound.
        int ch = Mix_PlayChannel(-1, _chunks[clip], 0);
        if (ch >= 0)
            Mix_Volume(ch, static_cast<int>(volume * MIX_MAX_VOLUME));
    }

    void PlayMusic(int clip, float volume, float fadeSeconds) override
    {
        int fadeMs = static_cast<int>(fadeSeconds * 1000.0f);
        if (_musicChannel >= 0) {
            if (fadeMs > 0)
                Mix_FadeOutChannel(_musicChannel, fadeMs);
            else
                Mix_HaltChannel(_musicChannel);
        }
        if (clip < 0 || static_cast<size_t>(clip) >= _chunks.size() || !_chunks[clip]) {
            _musicChannel = -1;
            return;
        }
        // The channel goes from -1 to 0, then alternates between 1 and 0, so the old music can
        // fade out on one while the new fades in on the other.
        _musicChannel = _musicChannel == 0 ? 1 : 0;
        // A quick second change can find this channel still fading out an earlier playlist; that
        // tail is cut here. The volume is set before the start because the fade-in rises to the
        // channel's volume.
        Mix_HaltChannel(_musicChannel);
        Mix_Volume(_musicChannel, static_cast<int>(volume * MIX_MAX_VOLUME));
        if (fadeMs > 0)
            Mix_FadeInChannel(_musicChannel, _chunks[clip], -1, fadeMs);
        else
            Mix_PlayChannel(_musicChannel, _chunks[clip], -1);
    }

    void SetMusicVolume(float volume) override
    {
        // Only the current music channel is changed; one that is fading out keeps its own level.
        if (_musicChannel >= 0)
            Mix_Volume(_musicChannel, static_cast<int>(volume * MIX_MAX_VOLUME));
    }

    bool IsReal() const override { return true; }

private:
    std::vector<std::vector<int16_t>> _pcm;
    std::vector<Mix_Chunk*> _chunks;
    int _musicChannel = -1;
};

} // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput(const SoundBank& bank)
{
    auto out = std::make_unique<SdlAudioOutput>();
    if (!out->Open(bank))
        return nullptr;
    return out;
}

} // namespace platform
