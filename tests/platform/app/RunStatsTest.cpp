// The --stats figures: nearest-rank percentiles (the value a designer reads as "95 % of frames were at
// most this"), and a run of no frames still reports a whole block.

#include "platform/app/RunStats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RunStats, PercentilesAreNearestRank)
{
    std::vector<float> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(static_cast<float>(i)); // unsorted on purpose
    struct Case {
        const char* name;
        std::vector<float> values;
        double p;
        double expected;
    };
    const Case cases[] = {
        {"median of an odd count", {5, 1, 3}, 50, 3},
        {"median of an even count takes the lower middle", {4, 1, 3, 2}, 50, 2},
        {"p95 of 1..100", hundred, 95, 95},
        {"p99 of 1..100", hundred, 99, 99},
        {"a rank between two values takes the higher", hundred, 95.5, 96},
        {"max", hundred, 100, 100},
        {"one frame", {7}, 99, 7},
        {"no frames", {}, 50, 0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(platform::Percentile(c.values, c.p), c.expected);
    }
}

TEST(RunStats, ReportsEveryLineWithNoFramesAndAnUnknownMemory)
{
    platform::RunStats stats;
    EXPECT_EQ(stats.Report(-1), "stats: 0 frames\n"
                                "  frame time ms: p50 0.00  p95 0.00  p99 0.00  max 0.00\n"
                                "  draw calls per frame: median 0  max 0\n"
                                "  peak memory: unknown\n");
}

} // namespace
