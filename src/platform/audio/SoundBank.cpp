/*
 * Builds sound effects and music loops as mono float samples from two ingredients, pitched tones
 * and filtered noise, which are added into one buffer. A table pairs a name with a synth function
 * and a length; a lookup turns a name into a table index, and Render runs that entry's function on
 * a cleared buffer. The synth functions lay down their layers first and call Normalise last,
 * because it rescales whatever the buffer holds by then. Nothing is kept between renders, and
 * noise seeds are fixed, so rendering a clip again gives the same samples.
 */
#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = static_cast<float>(SoundBank::kSampleRate);

// A tiny deterministic noise source, so every launch synthesises the same bank.
struct Noise {
    // Must not be zero: shifts and xors of zero give zero, and Next would return -1 for ever.
    uint32_t s = 0x12345678u;
    float Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the 32-bit state to -1..1: a state of 2^31 gives 0.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

// Rises in a straight line to 1 at `attack`, then falls by a factor of e every `decay` seconds.
// With attack 0.001 and decay 0.03 the level at t = 0.031 is about 0.37.
float Env(float t, float attack, float decay)
{
    // With a zero attack this branch is never taken for t >= 0, so nothing divides by zero.
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Rounds down. The time must not be negative, as converting a negative float to size_t is
// undefined; callers that pass `s - offset` rely on the table's length being larger than the
// offset.
size_t Frames(float seconds)
{
    return static_cast<size_t>(seconds * kRate);
}

// A pitched tone with an exponential sweep from f0 to f1 and a percussive envelope.
void Tone(std::vector<float>& out, float start, float seconds, float f0, float f1, float attack, float decay,
          float gain, float square = 0.0f)
{
    size_t begin = Frames(start);
    size_t n = Frames(seconds);
    // Only ever grows the buffer, so a short layer leaves the tail of a longer one alone. New
    // samples start at zero because the loop below adds to them.
    if (out.size() < begin + n)
        out.resize(begin + n, 0.0f);
    // The phase is accumulated step by step rather than computed from t, so the wave stays
    // continuous while the frequency moves.
    float phase = 0.0f;
    // The sweep is exponential: one constant ratio per sample.
    const float ratio = n > 0 ? std::pow(f1 / f0, 1.0f / static_cast<float>(n)) : 1.0f;
    float f = f0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // Applied before use, n times in all, so the last sample lands on f1. A sweep from 900 to
        // 180 Hz passes about 402 Hz halfway, not 540. Both frequencies must be above zero.
        f *= ratio;
        phase += kTau * f / kRate;
        // One subtraction is enough while f stays below the sample rate; keeping the phase small
        // preserves float precision in long notes.
        if (phase > kTau)
            phase -= kTau;
        float s = std::sin(phase);
        // Blends the sine with a square wave of height 0.6 and the same sign. At square = 0.3 the
        // crest is 0.7 + 0.18 = 0.88, and the jump at each zero crossing adds overtones.
        if (square > 0.0f)
            s = (1.0f - square) * s + square * (s >= 0.0f ? 0.6f : -0.6f);
        out[begin + i] += s * Env(t, attack, decay) * gain;
    }
}

// Filtered noise: `cutoff` 0..1 (one-pole low-pass coefficient), with a percussive envelope.
void Hiss(std::vector<float>& out, float start, float seconds, float cutoff0, float cutoff1, float attack,
          float decay, float gain, uint32_t seed)
{
    // A fresh generator per call, so a layer's noise depends on its seed alone and not on what was
    // rendered before.
    Noise noise{seed};
    size_t begin = Frames(start);
    size_t n = Frames(seconds);
    if (out.size() < begin + n)
        out.resize(begin + n, 0.0f);
    float y = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // The coefficient glides linearly over the layer; both ends must lie in 0..1 for the
        // filter to stay stable.
        float c = cutoff0 + (cutoff1 - cutoff0) * (t / seconds);
        // Moves y a fraction c of the way to the new noise value: c = 1 passes the noise
        // unchanged, a small c leaves a quiet, low rumble.
        y += c * (noise.Next() - y);
        out[begin + i] += y * Env(t, attack, decay) * gain;
    }
}

// Scales the loudest sample to `peak`, up or down, so the gains given to the layers set only their
// balance and `peak` sets the clip's level.
void Normalise(std::vector<float>& out, float peak)
{
    float m = 0.0f;
    for (float v : out)
        m = std::max(m, std::fabs(v));
    // An empty or silent buffer has no peak to divide by and is left as it is.
    if (m > 0.0f)
        for (float& v : out)
            v *= peak / m;
    // Short fade-out so no clip ends in a click.
    size_t fade = std::min<size_t>(out.size(), 256);
    // Counts back from the end: the last sample becomes 0 and the factor climbs to 1 going
    // backwards. Clips shorter than 256 samples fade over their whole length.
    for (size_t i = 0; i < fade; ++i)
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

// Equal temperament, twelve steps to the octave: 0 is 440 Hz, 12 is 880 Hz, -12 is 220 Hz and 3 is
// about 523 Hz.
float Note(int semitonesFromA4)
{
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// ---- effects -------------------------------------------------------------------------------------

void ShotRifle(std::vector<float>& o, float s)
{
    // The pattern of the shots: a noise burst whose cutoff falls, so it dulls as it fades, over a
    // tone that drops in pitch. `s` is the length from the clip table.
    Hiss(o, 0, s, 0.9f, 0.2f, 0.001f, 0.03f, 1.0f, 11);
    Tone(o, 0, s, 900, 180, 0.001f, 0.03f, 0.5f, 0.3f);
    Normalise(o, 0.7f);
}
void ShotPistol(std::vector<float>& o, float s)
{
    Hiss(o, 0, s, 0.8f, 0.3f, 0.001f, 0.025f, 1.0f, 12);
    Tone(o, 0, s, 1200, 300, 0.001f, 0.025f, 0.5f, 0.2f);
    Normalise(o, 0.65f);
}
void ShotMachine(std::vector<float>& o, float s)
{
    Hiss(o, 0, s, 0.7f, 0.15f, 0.001f, 0.022f, 1.0f, 13);
    Tone(o, 0, s, 700, 160, 0.001f, 0.022f, 0.6f, 0.4f);
    Normalise(o, 0.6f);
}
void ShotSniper(std::vector<float>& o, float s)
{
    Hiss(o, 0, s, 0.6f, 0.05f, 0.001f, 0.09f, 1.0f, 14);
    Tone(o, 0, s, 420, 60, 0.001f, 0.12f, 0.8f, 0.3f);
    Normalise(o, 0.8f);
}
void ShotRevolver(std::vector<float>& o, float s) // a heavy crack
{
    Hiss(o, 0, s, 0.7f, 0.2f, 0.001f, 0.05f, 1.0f, 15);
    Tone(o, 0, s, 650, 120, 0.001f, 0.06f, 0.7f, 0.3f);
    Normalise(o, 0.75f);
}
void ShotShotgun(std::vector<float>& o, float s) // a wide boom
{
    // At the table's 0.3 s the noise envelope is still near 0.08 when the layer stops, and the
    // fade in Normalise takes it down to zero.
    Hiss(o, 0, s, 0.5f, 0.1f, 0.001f, 0.12f, 1.0f, 16);
    Tone(o, 0, s, 260, 50, 0.001f, 0.1f, 0.9f, 0.4f);
    Normalise(o, 0.85f);
}
void ShotSmg(std::vector<float>& o, float s) // a light tick
{
    Hiss(o, 0, s, 0.9f, 0.35f, 0.001f, 0.016f, 1.0f, 17);
    Tone(o, 0, s, 1500, 500, 0.001f, 0.015f, 0.4f, 0.2f);
    Normalise(o, 0.55f);
}
void ShotBlaster(std::vector<float>& o, float s) // a falling zap
{
    Tone(o, 0, s, 1800, 200, 0.001f, 0.08f, 1.0f, 0.1f);
    Hiss(o, 0, s * 0.5f, 0.4f, 0.1f, 0.001f, 0.03f, 0.4f, 18);
    Normalise(o, 0.7f);
}
void HitEnemy(std::vector<float>& o, float s) // a wet plop
{
    Tone(o, 0, s, 520, 140, 0.002f, 0.05f, 1.0f);
    Hiss(o, 0, s * 0.5f, 0.3f, 0.05f, 0.001f, 0.02f, 0.3f, 21);
    Normalise(o, 0.6f);
}
void HitPlayer(std::vector<float>& o, float s) // a dull thud
{
    Tone(o, 0, s, 160, 55, 0.002f, 0.08f, 1.0f);
    Hiss(o, 0, s, 0.2f, 0.02f, 0.001f, 0.05f, 0.5f, 22);
    Normalise(o, 0.75f);
}
void DeathEnemy(std::vector<float>& o, float s) // flush-like whoosh, then a splash
{
    // With s = 0.7 the whoosh swells for 0.15 s and runs to 0.49 s, while the splash starts at
    // 0.385 s, so the two overlap by about 0.1 s.
    Hiss(o, 0, s * 0.7f, 0.02f, 0.4f, 0.15f, 0.25f, 1.0f, 31);
    Tone(o, 0, s * 0.7f, 300, 90, 0.1f, 0.3f, 0.3f);
    Hiss(o, s * 0.55f, s * 0.45f, 0.6f, 0.1f, 0.002f, 0.08f, 0.8f, 32);
    Normalise(o, 0.7f);
}
void DeathPlayer(std::vector<float>& o, float s)
{
    Tone(o, 0, s, 392, 98, 0.01f, 0.4f, 1.0f, 0.5f);
    // The second voice enters 0.15 s late, a fourth lower, and is shortened by the same amount so
    // that both end together. This needs s above 0.15.
    Tone(o, 0.15f, s - 0.15f, 294, 73, 0.01f, 0.4f, 0.6f, 0.5f);
    Normalise(o, 0.7f);
}
void Explosion(std::vector<float>& o, float s) // a deep boom
{
    Hiss(o, 0, s, 0.35f, 0.01f, 0.003f, 0.35f, 1.0f, 41);
    Tone(o, 0, s, 90, 30, 0.003f, 0.4f, 0.9f);
    Normalise(o, 0.9f);
}
// Two clicks 0.09 s apart, each a noise tick with a short tone. `pitch` scales the tones only; the
// noise is the same for every caller. `s` must exceed 0.09.
void Equip(std::vector<float>& o, float s, float pitch)
{
    Hiss(o, 0, 0.03f, 0.9f, 0.5f, 0.001f, 0.01f, 0.7f, 51);
    Tone(o, 0, 0.05f, 1800 * pitch, 1500 * pitch, 0.001f, 0.015f, 0.5f, 0.6f);
    Hiss(o, 0.09f, 0.04f, 0.9f, 0.5f, 0.001f, 0.012f, 0.8f, 52);
    Tone(o, 0.09f, s - 0.09f, 1200 * pitch, 900 * pitch, 0.001f, 0.02f, 0.6f, 0.6f);
    Normalise(o, 0.6f);
}
void EquipDefault(std::vector<float>& o, float s)
{
    Equip(o, s, 1.0f);
}
void EquipPistol(std::vector<float>& o, float s)
{
    Equip(o, s, 1.2f);
}
void EquipMachine(std::vector<float>& o, float s)
{
    Equip(o, s, 0.9f);
}
void EquipSniper(std::vector<float>& o, float s)
{
    Equip(o, s, 0.75f);
}
// The unnamed length is ignored: the last note's start plus 0.35 s decides it. Four notes at a
// step of 0.06 give 0.18 + 0.35 = 0.53 s.
void Chime(std::vector<float>& o, float, std::initializer_list<int> notes, float step, float gain)
{
    float t = 0.0f;
    for (int n : notes) {
        Tone(o, t, 0.35f, Note(n), Note(n), 0.003f, 0.12f, gain);
        // A quieter octave above that dies away sooner, so each note starts bright and mellows.
        Tone(o, t, 0.35f, Note(n + 12), Note(n + 12), 0.003f, 0.08f, gain * 0.3f);
        t += step;
    }
    Normalise(o, 0.6f);
}
void Coin(std::vector<float>& o, float s)
{
    Chime(o, s, {15, 22}, 0.06f, 1.0f);
}
void ExperienceBlip(std::vector<float>& o, float s)
{
    Tone(o, 0, s, 600, 1400, 0.003f, 0.06f, 1.0f, 0.2f);
    Normalise(o, 0.5f);
}
void GettingChest(std::vector<float>& o, float s)
{
    Chime(o, s, {3, 7, 10, 15}, 0.07f, 1.0f);
    // Chime has already normalised its notes to 0.6, so this gain of 0.08 is measured against that
    // level; the second Normalise then covers the sum.
    Hiss(o, 0, s, 0.9f, 0.9f, 0.05f, 0.2f, 0.08f, 61);
    Normalise(o, 0.6f);
}
void ClickButton(std::vector<float>& o, float s)
{
    Tone(o, 0, s, 1400, 900, 0.001f, 0.012f, 1.0f);
    Normalise(o, 0.45f);
}
void Upgrade(std::vector<float>& o, float s)
{
    Chime(o, s, {0, 4, 7, 12}, 0.06f, 1.0f);
}
void UiOpening(std::vector<float>& o, float s) // a shimmer
{
    // Each note starts 0.04 s later and glides up two semitones, to where the next one begins. All
    // end together at s, which must exceed the last start, 0.28 s.
    for (int i = 0; i < 8; ++i)
        Tone(o, 0.04f * static_cast<float>(i), s - 0.04f * static_cast<float>(i), Note(12 + i * 2),
             Note(14 + i * 2), 0.01f, 0.15f, 0.4f);
    Normalise(o, 0.5f);
}
void UiCardDeparture(std::vector<float>& o, float s) // a swish
{
    Hiss(o, 0, s, 0.05f, 0.8f, 0.05f, 0.08f, 1.0f, 71);
    Normalise(o, 0.45f);
}
void UiChestShake(std::vector<float>& o, float s) // the chest rattling on the floor: wooden knocks
{
    // Five knocks 0.075 s apart, the last at 0.3 s, so s must be longer than that. The start pitch
    // alternates between 210 and 235 Hz, and each knock has its own seed, so no two sound
    // identical.
    for (int i = 0; i < 5; ++i) {
        const float t = 0.075f * static_cast<float>(i);
        Tone(o, t, s - t, 210.0f + 25.0f * static_cast<float>(i % 2), 150.0f, 0.001f, 0.025f, 0.8f, 0.3f);
        Hiss(o, t, 0.05f, 0.5f, 0.2f, 0.001f, 0.012f, 0.5f, 81 + static_cast<uint32_t>(i));
    }
    Normalise(o, 0.5f);
}
void UiChestBurst(std::vector<float>& o, float s) // a pop, a puff and a rising sparkle
{
    Tone(o, 0, 0.12f, 260, 90, 0.001f, 0.05f, 1.0f, 0.4f);
    Hiss(o, 0, s, 0.8f, 0.1f, 0.002f, 0.09f, 0.7f, 91);
    for (int i = 0; i < 5; ++i)
        Tone(o, 0.05f + 0.05f * static_cast<float>(i), 0.3f, Note(15 + i * 3), Note(15 + i * 3), 0.003f, 0.1f,
             0.35f);
    Normalise(o, 0.6f);
}
void UiUnlocked(std::vector<float>& o, float s) // a bright fanfare of three rising chords
{
    const int roots[] = {3, 8, 15};
    for (int i = 0; i < 3; ++i) {
        const float t = 0.11f * static_cast<float>(i);
        // Root, major third and fifth. The last chord decays three times as slowly, so it rings
        // out.
        for (int third : {0, 4, 7})
            Tone(o, t, s - t, Note(roots[i] + third), Note(roots[i] + third), 0.004f, i == 2 ? 0.3f : 0.1f,
                 0.4f, 0.25f);
    }
    Normalise(o, 0.6f);
}
void Victory(std::vector<float>& o, float) // a short fanfare
{
    // Pitches and slot lengths run in parallel, and the loop count must match both. Each note
    // sounds 0.3 s beyond its slot, over the start of the next, so the clip lasts 1.38 + 0.3 =
    // 1.68 s.
    const int notes[] = {3, 7, 10, 15, 10, 15};
    const float lens[] = {0.12f, 0.12f, 0.12f, 0.3f, 0.12f, 0.6f};
    float t = 0.0f;
    for (int i = 0; i < 6; ++i) {
        Tone(o, t, lens[i] + 0.3f, Note(notes[i]), Note(notes[i]), 0.005f, 0.25f, 1.0f, 0.35f);
        Tone(o, t, lens[i] + 0.3f, Note(notes[i] - 12), Note(notes[i] - 12), 0.005f, 0.25f, 0.4f, 0.35f);
        t += lens[i];
    }
    Normalise(o, 0.65f);
}

// ---- music ---------------------------------------------------------------------------------------

// A loop of `bars` 4/4 bars: a bass on the beat, chords on the off-beats and a melody line. The loop's
// length is exact so that it repeats without a seam.
void MusicLoop(std::vector<float>& o, float bpm, const int* melody, int melodyLen, const int* roots, int bars,
               float swing, uint32_t seed)
{
    float beat = 60.0f / bpm;
    float total = beat * 4.0f * static_cast<float>(bars);
    // Fixes the length up front: 8 bars at 144 bpm are 32 beats of about 0.417 s, or 13.33 s.
    o.assign(Frames(total), 0.0f);
    for (int bar = 0; bar < bars; ++bar) {
        int root = roots[bar];
        for (int b = 0; b < 4; ++b) {
            float t = (static_cast<float>(bar * 4 + b)) * beat;
            Tone(o, t, beat * 0.9f, Note(root - 24), Note(root - 24), 0.005f, beat * 0.5f, 0.5f, 0.3f);
            // `swing` delays the chord by a fraction of a beat. At 0.08 it starts at 0.58 and ends
            // at 0.98 of the beat; above 0.1 it would run into the next one.
            float off = t + beat * (0.5f + swing);
            for (int k : {0, 4, 7})
                Tone(o, off, beat * 0.4f, Note(root + k), Note(root + k), 0.004f, beat * 0.15f, 0.12f);
            Hiss(o, t, 0.05f, 0.9f, 0.9f, 0.001f, 0.01f, 0.08f, seed + static_cast<uint32_t>(bar * 4 + b));
        }
    }
    // Melody entries are eighth notes, eight to a bar, so 64 of them fill 8 bars.
    for (int i = 0; i < melodyLen; ++i) {
        if (melody[i] < -40)
            continue; // a rest
        float t = static_cast<float>(i) * beat * 0.5f;
        Tone(o, t, beat * 0.5f, Note(melody[i]), Note(melody[i]), 0.006f, beat * 0.3f, 0.28f, 0.15f);
    }
    // Tone and Hiss grow the buffer when a layer runs past the end, which rounding or a longer
    // melody can cause; cutting it back keeps the loop on the beat.
    o.resize(Frames(total));
    Normalise(o, 0.5f);
}
void MusicMenu(std::vector<float>& o, float)
{
    // One root per bar, so the array needs at least as many entries as the `bars` passed below.
    // The length parameter is unused, since tempo and bars decide it.
    const int roots[] = {3, -2, 0, -4, 3, -2, -4, -2}; // C G A F, a bouncy round
    const int melody[] = {15, -99, 19, 22, 19, -99, 15, 17, 14, -99, 17, 19, 17, -99, 14, 10,
                          15, -99, 19, 22, 24, 22,  19, 17, 12, -99, 15, 17, 14, 12,  10, -99,
                          15, -99, 19, 22, 19, -99, 15, 17, 14, -99, 17, 19, 17, -99, 14, 10,
                          12, 15,  19, 15, 17, 14,  10, 14, 14, -99, 10, 12, 14, 17,  15, -99};
    MusicLoop(o, 112.0f, melody, 64, roots, 8, 0.08f, 100);
}
void MusicGame(std::vector<float>& o, float)
{
    const int roots[] = {0, 0, -4, -2, 0, 0, -4, -5};
    const int melody[] = {12, 12, 15, 12, 17, 15, 12, 10, 12, 12,  15, 12, 19, 17,  15, 12,
                          8,  8,  12, 8,  15, 12, 10, 8,  10, 10,  14, 10, 17, 14,  12, 10,
                          12, 12, 15, 12, 17, 15, 12, 10, 12, 12,  15, 12, 19, 17,  15, 12,
                          8,  8,  12, 8,  15, 12, 10, 8,  7,  -99, 7,  10, 12, -99, 12, -99};
    MusicLoop(o, 144.0f, melody, 64, roots, 8, 0.0f, 200);
}

} // namespace

SoundBank::SoundBank()
{
    // An entry's position is its clip index. Order also matters within a group: the first entry is
    // the default when no entry has an empty variation. The loops carry length 0 because their
    // functions ignore it.
    _clips = {
        {"Game", "", true, 0.0f, &MusicGame},
        {"Menu", "", true, 0.0f, &MusicMenu},
        {"Victory", "", false, 1.6f, &Victory},
        {"TakeDamage", "Enemy", false, 0.14f, &HitEnemy},
        {"TakeDamage", "Player", false, 0.2f, &HitPlayer},
        {"Death", "Enemy", false, 0.7f, &DeathEnemy},
        {"Death", "Player", false, 0.9f, &DeathPlayer},
        {"Explosion", "", false, 1.2f, &Explosion},
        {"WeaponEquip", "None", false, 0.16f, &EquipDefault},
        {"WeaponEquip", "Pistol", false, 0.16f, &EquipPistol},
        {"WeaponEquip", "Machine", false, 0.16f, &EquipMachine},
        {"WeaponEquip", "Sniper", false, 0.16f, &EquipSniper},
        {"GettingChest", "", false, 0.8f, &GettingChest},
        {"ClickButton", "", false, 0.05f, &ClickButton},
        {"Upgrade", "", false, 0.55f, &Upgrade},
        {"UI", "Opening", false, 0.7f, &UiOpening},
        {"UI", "CardDeparture", false, 0.25f, &UiCardDeparture},
        {"UI", "ChestShake", false, 0.45f, &UiChestShake},
        {"UI", "ChestBurst", false, 0.5f, &UiChestBurst},
        {"UI", "Unlocked", false, 0.8f, &UiUnlocked},
        // Shots (the weapon items name these) and pickups.
        {"ShotRifle", "", false, 0.12f, &ShotRifle},
        {"ShotPistol", "", false, 0.1f, &ShotPistol},
        {"ShotMachine", "", false, 0.09f, &ShotMachine},
        {"ShotSniper", "", false, 0.35f, &ShotSniper},
        {"ShotRevolver", "", false, 0.16f, &ShotRevolver},
        {"ShotShotgun", "", false, 0.3f, &ShotShotgun},
        {"ShotSmg", "", false, 0.07f, &ShotSmg},
        {"ShotBlaster", "", false, 0.2f, &ShotBlaster},
        {"PickupCoin", "", false, 0.3f, &Coin},
        {"PickupExperience", "", false, 0.12f, &ExperienceBlip},
    };
}

// An exact variation match wins; otherwise an empty variation falls back to the group's first
// entry. "TakeDamage" alone gives 3 (Enemy), with "Player" 4, and with an unlisted variation -1.
// Playlists are skipped, so "Game" gives -1 here.
int SoundBank::Find(std::string_view group, std::string_view variation) const
{
    int first = -1;
    for (size_t i = 0; i < _clips.size(); ++i) {
        const Clip& c = _clips[i];
        if (c.music || c.group != group)
            continue;
        if (c.variation == variation)
            return static_cast<int>(i);
        if (first < 0)
            first = static_cast<int>(i);
    }
    return variation.empty() ? first : -1;
}

// Looks at looping entries only, so "Victory", which is a one-shot clip, gives -1.
int SoundBank::FindPlaylist(std::string_view name) const
{
    for (size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i].music && _clips[i].group == name)
            return static_cast<int>(i);
    return -1;
}

void SoundBank::Render(int index, std::vector<float>& out) const
{
    // The layers add to what is there, so leftovers from an earlier clip would be mixed in.
    // Clearing keeps the capacity for callers that reuse one buffer.
    out.clear();
    // A -1 from a failed lookup turns into a huge index here, and at() throws std::out_of_range,
    // so callers must check the index first.
    const Clip& c = _clips.at(static_cast<size_t>(index));
    c.synth(out, c.seconds);
}

} // namespace platform
