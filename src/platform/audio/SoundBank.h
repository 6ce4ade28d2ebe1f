#pragma once
// The game's sounds and music, synthesised in code: each clip is a named group with an optional
// variation, rendered on demand to 16-bit PCM. No sound file is read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SoundBank {
public:
    static constexpr int kSampleRate = 44100;

    struct Clip {
        std::string group;
        std::string variation; ///< empty: the group's default
        bool music = false;    ///< loops as a playlist
        float seconds = 0.0f;
        void (*synth)(std::vector<float>& out, float seconds) = nullptr;
    };

    /// The built-in bank: every name the game plays.
    SoundBank();

    /// The clip for a group and variation: the exact variation, else (empty variation) the group's first
    /// clip; -1 when there is none.
    int Find(std::string_view group, std::string_view variation) const;
    /// The looping clip of a playlist, or -1.
    int FindPlaylist(std::string_view name) const;
    const std::vector<Clip>& Clips() const { return _clips; }
    /// Renders clip `index` to mono float samples in -1..1 at kSampleRate.
    void Render(int index, std::vector<float>& out) const;

private:
    std::vector<Clip> _clips;
};

} // namespace platform
