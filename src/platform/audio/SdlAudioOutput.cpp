// The SDL2_mixer output: every clip of the bank rendered once to stereo chunks; two reserved channels
// alternate for the music so that playlists cross-fade. The mixer sums in floating point, which has no
// ceiling, and the limiter on the finished mix keeps every sample under full scale; SDL converts to what
// the device takes. Where the mixer cannot run in floating point, 16-bit chunks play as they sum.
// Natively the mixer library is opened when a device is first asked for, not linked, as SDL itself is
// (platform/sdl): they and their codecs' libraries are most of what a start would map and relocate, and
// headless runs never play a sound.

#include "platform/audio/AudioManager.h"
#include "platform/audio/Limiter.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlCalls.h"

#include <SDL_mixer.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

/// [Units: full scale] the level of a clip's loudest sample as rendered, a little under full scale
constexpr float kClipLevel = 32000.0f / 32768.0f;

// The mixer calls this output makes, each written once.
#define FP_MIXER_CALLS(X)                                                                                    \
    X(Mix_SetPostMix)                                                                                        \
    X(Mix_HaltChannel)                                                                                       \
    X(Mix_FreeChunk)                                                                                         \
    X(Mix_CloseAudio)                                                                                        \
    X(Mix_OpenAudioDevice)                                                                                   \
    X(Mix_QuerySpec)                                                                                         \
    X(Mix_AllocateChannels)                                                                                  \
    X(Mix_ReserveChannels)                                                                                   \
    X(Mix_QuickLoad_RAW)                                                                                     \
    X(Mix_PlayChannel)                                                                                       \
    X(Mix_Volume)                                                                                            \
    X(Mix_FadeOutChannel)                                                                                    \
    X(Mix_FadeInChannel)

/// The mixer's entry points, bound once per process; a member is named as the call it stands for.
struct MixerCalls {
#define FP_MIXER_MEMBER(name) decltype(&::name) name = nullptr;
    FP_MIXER_CALLS(FP_MIXER_MEMBER)
#undef FP_MIXER_MEMBER
};

/// The mixer, bound at the first call; null when the library or one of its calls is missing. The
/// library stays loaded for the rest of the process: the audio thread may still be inside it at exit.
const MixerCalls* Mixer()
{
    static const MixerCalls* const bound = []() -> const MixerCalls* {
        std::string noSdl;
        if (!LoadSdl(&noSdl)) {
            Log::Warning("audio: {}; playing silently", noSdl);
            return nullptr;
        }
        static MixerCalls calls;
#ifdef __EMSCRIPTEN__
#define FP_MIXER_BIND(name) calls.name = &::name;
        FP_MIXER_CALLS(FP_MIXER_BIND)
#undef FP_MIXER_BIND
#else
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            Log::Warning("audio: no mixer library ({}); playing silently", dlerror());
            return nullptr;
        }
#define FP_MIXER_BIND(name)                                                                                  \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                                     \
    if (!calls.name) {                                                                                       \
        Log::Warning("audio: the mixer library lacks {}; playing silently", #name);                          \
        return nullptr;                                                                                      \
    }
        FP_MIXER_CALLS(FP_MIXER_BIND)
#undef FP_MIXER_BIND
#endif
        return &calls;
    }();
    return bound;
}

class SdlAudioOutput final : public AudioOutput {
public:
    explicit SdlAudioOutput(const MixerCalls& mix) : _mix(mix) {}

    ~SdlAudioOutput() override
    {
        _mix.Mix_SetPostMix(nullptr, nullptr);
        _mix.Mix_HaltChannel(-1);
        for (Mix_Chunk* c : _chunks)
            if (c)
                _mix.Mix_FreeChunk(c);
        _mix.Mix_CloseAudio();
        _sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const SoundBank& bank)
    {
        if (_sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("audio: no audio subsystem ({}); playing silently", _sdl.SDL_GetError());
            return false;
        }
        // No format change allowed: the mixer gets floating point and SDL converts for the device.
        if (_mix.Mix_OpenAudioDevice(SoundBank::kSampleRate, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
            Log::Warning("audio: no audio device ({}); playing silently", _sdl.SDL_GetError());
            _sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int rate = 0, channels = 0;
        Uint16 format = 0;
        _mix.Mix_QuerySpec(&rate, &format, &channels);
        _float = format == AUDIO_F32SYS && channels == 2;
        if (!_float)
            Log::Warning("audio: the mixer runs in format {:#x}, not floating point: no limiter on the mix",
                         format);
        _mix.Mix_AllocateChannels(24);
        _mix.Mix_ReserveChannels(2); // 0 and 1: the music
        std::vector<float> mono;
        _pcm.resize(bank.Clips().size());
        _chunks.resize(bank.Clips().size(), nullptr);
        for (size_t i = 0; i < bank.Clips().size(); ++i) {
            bank.Render(static_cast<int>(i), mono);
            std::vector<uint8_t>& pcm = _pcm[i];
            if (_float) {
                pcm.resize(mono.size() * 2 * sizeof(float));
                auto* out = reinterpret_cast<float*>(pcm.data());
                for (size_t k = 0; k < mono.size(); ++k)
                    out[2 * k] = out[2 * k + 1] = std::clamp(mono[k], -1.0f, 1.0f) * kClipLevel;
            } else {
                pcm.resize(mono.size() * 2 * sizeof(int16_t));
                auto* out = reinterpret_cast<int16_t*>(pcm.data());
                for (size_t k = 0; k < mono.size(); ++k)
                    out[2 * k] = out[2 * k + 1] =
                        static_cast<int16_t>(std::clamp(mono[k], -1.0f, 1.0f) * kClipLevel * 32768.0f);
            }
            _chunks[i] = _mix.Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
        }
        if (_float) {
            Limiter::Def def;
            def.sampleRate = rate;
            _limiter = Limiter(def);
            _mix.Mix_SetPostMix(&SdlAudioOutput::LimitMix, this);
        }
        return true;
    }

    void PlayClip(int clip, float volume) override
    {
        if (clip < 0 || static_cast<size_t>(clip) >= _chunks.size() || !_chunks[clip])
            return;
        int ch = _mix.Mix_PlayChannel(-1, _chunks[clip], 0);
        if (ch >= 0)
            _mix.Mix_Volume(ch, static_cast<int>(volume * MIX_MAX_VOLUME));
    }

    void PlayMusic(int clip, float volume, float fadeSeconds) override
    {
        int fadeMs = static_cast<int>(fadeSeconds * 1000.0f);
        if (_musicChannel >= 0) {
            if (fadeMs > 0)
                _mix.Mix_FadeOutChannel(_musicChannel, fadeMs);
            else
                _mix.Mix_HaltChannel(_musicChannel);
        }
        if (clip < 0 || static_cast<size_t>(clip) >= _chunks.size() || !_chunks[clip]) {
            _musicChannel = -1;
            return;
        }
        _musicChannel = _musicChannel == 0 ? 1 : 0;
        _mix.Mix_HaltChannel(_musicChannel);
        _mix.Mix_Volume(_musicChannel, static_cast<int>(volume * MIX_MAX_VOLUME));
        if (fadeMs > 0)
            _mix.Mix_FadeInChannel(_musicChannel, _chunks[clip], -1, fadeMs);
        else
            _mix.Mix_PlayChannel(_musicChannel, _chunks[clip], -1);
    }

    void SetMusicVolume(float volume) override
    {
        if (_musicChannel >= 0)
            _mix.Mix_Volume(_musicChannel, static_cast<int>(volume * MIX_MAX_VOLUME));
    }

    bool IsReal() const override { return true; }

private:
    /// The mixer's last step, on the audio thread: the finished stereo float mix through the limiter.
    static void LimitMix(void* self, Uint8* stream, int bytes)
    {
        auto* out = static_cast<SdlAudioOutput*>(self);
        out->_limiter.Process(reinterpret_cast<float*>(stream),
                              static_cast<size_t>(bytes) / (2 * sizeof(float)));
    }

    const MixerCalls& _mix;
    const SdlCalls& _sdl = Sdl();
    Limiter _limiter;
    bool _float = false;
    std::vector<std::vector<uint8_t>> _pcm;
    std::vector<Mix_Chunk*> _chunks;
    int _musicChannel = -1;
};

} // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput(const SoundBank& bank)
{
    const MixerCalls* mix = Mixer();
    if (!mix)
        return nullptr;
    auto out = std::make_unique<SdlAudioOutput>(*mix);
    if (!out->Open(bank))
        return nullptr;
    return out;
}

} // namespace platform
