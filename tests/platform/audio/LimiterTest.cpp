#include "platform/audio/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using platform::Limiter;

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265f;

/// Interleaved stereo: `voices` decaying tones started at random moments, each up to `loudness` on its
/// own, summed without a ceiling, as a busy fight stacks shots, hits and deaths on the music.
std::vector<float> LoudMix(int voices, float loudness, float seconds, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto unit = [&rng] { return static_cast<float>(rng() >> 8) / static_cast<float>(1u << 24); };
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> mix(frames * 2, 0.0f);
    for (int v = 0; v < voices; ++v) {
        const size_t start = static_cast<size_t>(unit() * 0.5f * static_cast<float>(frames));
        const float freq = 80.0f + 900.0f * unit();
        const float amp = loudness * (0.5f + 0.5f * unit());
        for (size_t f = start; f < frames; ++f) {
            const float t = static_cast<float>(f - start) / kRate;
            const float s = amp * std::exp(-3.0f * t) * std::sin(2.0f * kPi * freq * t);
            mix[2 * f] += s;
            mix[2 * f + 1] += s * (0.6f + 0.4f * static_cast<float>(v % 2));
        }
    }
    return mix;
}

float Peak(const std::vector<float>& s)
{
    float p = 0.0f;
    for (float x : s)
        p = std::max(p, std::fabs(x));
    return p;
}

} // namespace

TEST(Limiter, NoSampleOfALoudMixReachesFullScale)
{
    struct Case {
        const char* name;
        int voices;
        float loudness;
        size_t block; ///< frames per call, as the device asks for them
    };
    const Case cases[] = {
        {"a busy fight", 24, 0.9f, 1024},
        {"everything at once, far over full scale", 64, 1.0f, 1024},
        {"odd blocks", 24, 0.9f, 37},
        {"one frame at a time", 24, 0.9f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> mix = LoudMix(c.voices, c.loudness, 2.0f, 7);
        ASSERT_GT(Peak(mix), 2.0f); // the raw sum clips badly
        Limiter limiter;
        const size_t frames = mix.size() / 2;
        for (size_t f = 0; f < frames; f += c.block)
            limiter.Process(mix.data() + 2 * f, std::min(c.block, frames - f));
        EXPECT_LE(Peak(mix), limiter.Ceiling());
        EXPECT_LT(Peak(mix), 1.0f);
        // Still loud: pulled down to the ceiling, not squashed far below it.
        EXPECT_GT(Peak(mix), 0.9f * limiter.Ceiling());
    }
}

TEST(Limiter, AQuietMixComesOutUntouchedOnlyLater)
{
    std::vector<float> in = LoudMix(4, 0.2f, 0.5f, 3);
    ASSERT_LT(Peak(in), 0.95f);
    std::vector<float> out = in;
    Limiter limiter;
    limiter.Process(out.data(), out.size() / 2);
    const size_t lag = static_cast<size_t>(limiter.Latency());
    ASSERT_GT(lag, 0u);
    for (size_t i = 0; i < 2 * lag; ++i)
        ASSERT_EQ(out[i], 0.0f) << "frame " << i / 2; // silence while the look-ahead fills
    for (size_t i = 2 * lag; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], in[i - 2 * lag]) << "frame " << i / 2;
    EXPECT_EQ(limiter.Gain(), 1.0f);
}

TEST(Limiter, TheGainFallsBeforeAPeakAndComesBackAfterIt)
{
    // A steady quiet tone with one loud click in the middle.
    const size_t frames = kRate;
    const size_t click = frames / 4;
    std::vector<float> in(frames * 2);
    for (size_t f = 0; f < frames; ++f)
        in[2 * f] = in[2 * f + 1] = 0.3f * std::sin(2.0f * kPi * 220.0f * static_cast<float>(f) / kRate);
    in[2 * click] = in[2 * click + 1] = 3.0f;
    std::vector<float> out = in;
    Limiter limiter;
    const size_t lag = static_cast<size_t>(limiter.Latency());
    std::vector<float> gains(frames);
    for (size_t f = 0; f < frames; ++f) {
        limiter.Process(out.data() + 2 * f, 1);
        gains[f] = limiter.Gain();
    }
    // The click goes out `lag` frames after it came in, at the ceiling, not above.
    EXPECT_NEAR(out[2 * (click + lag)], limiter.Ceiling(), 1e-4f);
    // The gain starts down as the click enters the window, before it goes out.
    EXPECT_EQ(gains[click - 1], 1.0f);
    EXPECT_LT(gains[click], 1.0f);
    EXPECT_GT(gains[click], gains[click + lag]);
    // And is nearly back half a second later.
    EXPECT_GT(gains[click + kRate / 2], 0.99f);
}
