#include "platform/math/PortableMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace platform;

int32_t Bits(float f)
{
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// Distance in units in the last place between two finite floats of the same sign.
int Ulps(float a, float b)
{
    return std::abs(Bits(a) - Bits(b));
}

// Every single-precision function against the platform's double-precision one rounded to float, over a
// sweep of its domain: a mis-built fp_libm (a prototype lost in the renaming, an FMA variant, the wrong
// kernel) is off by far more than musl's documented error of one unit in the last place.
TEST(PortableMath, SinglePrecisionFunctionsAreWithinOneUlpOfTheReference)
{
    struct Case {
        const char* name;
        float lo, hi;
        std::function<float(float)> ours;
        std::function<double(double)> reference;
    };
    const Case cases[] = {
        {"sin", -100.0f, 100.0f, [](float x) { return pmath::Sin(x); }, [](double x) { return std::sin(x); }},
        {"cos", -100.0f, 100.0f, [](float x) { return pmath::Cos(x); }, [](double x) { return std::cos(x); }},
        {"tan", -1.5f, 1.5f, [](float x) { return pmath::Tan(x); }, [](double x) { return std::tan(x); }},
        {"asin", -1.0f, 1.0f, [](float x) { return pmath::Asin(x); }, [](double x) { return std::asin(x); }},
        {"acos", -1.0f, 1.0f, [](float x) { return pmath::Acos(x); }, [](double x) { return std::acos(x); }},
        {"atan", -50.0f, 50.0f, [](float x) { return pmath::Atan(x); },
         [](double x) { return std::atan(x); }},
        {"atan2 (y, -0.7)", -5.0f, 5.0f, [](float y) { return pmath::Atan2(y, -0.7f); },
         [](double y) { return std::atan2(y, double(-0.7f)); }},
        {"atan2 (1.3, x)", -5.0f, 5.0f, [](float x) { return pmath::Atan2(1.3f, x); },
         [](double x) { return std::atan2(double(1.3f), x); }},
        {"hypot", -50.0f, 50.0f, [](float x) { return pmath::Hypot(x, 3.5f); },
         [](double x) { return std::hypot(x, 3.5); }},
        {"cbrt", -1000.0f, 1000.0f, [](float x) { return pmath::Cbrt(x); },
         [](double x) { return std::cbrt(x); }},
        {"pow (2.5, x)", -20.0f, 20.0f, [](float x) { return pmath::Pow(2.5f, x); },
         [](double x) { return std::pow(2.5, x); }},
        {"pow (x, 0.3)", 0.001f, 100.0f, [](float x) { return pmath::Pow(x, 0.3f); },
         [](double x) { return std::pow(x, double(0.3f)); }},
        {"exp", -80.0f, 80.0f, [](float x) { return pmath::Exp(x); }, [](double x) { return std::exp(x); }},
        {"exp2", -100.0f, 100.0f, [](float x) { return pmath::Exp2(x); },
         [](double x) { return std::exp2(x); }},
        {"log", 0.0001f, 1e6f, [](float x) { return pmath::Log(x); }, [](double x) { return std::log(x); }},
        {"log2", 0.0001f, 1e6f, [](float x) { return pmath::Log2(x); },
         [](double x) { return std::log2(x); }},
        {"log10", 0.0001f, 1e6f, [](float x) { return pmath::Log10(x); },
         [](double x) { return std::log10(x); }},
    };
    constexpr int kSteps = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int worst = 0;
        float worstAt = 0.0f;
        for (int i = 0; i <= kSteps; ++i) {
            const float x = c.lo + (c.hi - c.lo) * static_cast<float>(i) / kSteps;
            const float want = static_cast<float>(c.reference(x));
            const float got = c.ours(x);
            // Results near zero change sign within an ulp; compare those by absolute difference.
            const int d =
                std::fabs(want) < 1e-6f ? (std::fabs(got - want) < 1e-7f ? 0 : 99) : Ulps(got, want);
            if (d > worst) {
                worst = d;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 1) << "at x = " << worstAt;
    }
}

TEST(PortableMath, DoublePrecisionFunctionsAreWithinOneUlpOfTheReference)
{
    // The double forms serve the simulator's charts; their reference is the platform's own, which is
    // correctly rounded in almost every case, so a difference of more than one ulp is a fault here.
    for (double x = -30.0; x < 30.0; x += 0.01337) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(pmath::Sin(x), std::sin(x), 2e-16 * std::max(1.0, std::fabs(std::sin(x))));
        EXPECT_NEAR(pmath::Cos(x), std::cos(x), 2e-16 * std::max(1.0, std::fabs(std::cos(x))));
        EXPECT_NEAR(pmath::Atan2(x, 1.5), std::atan2(x, 1.5), 4.5e-16);
        EXPECT_NEAR(pmath::Hypot(x, 2.0), std::hypot(x, 2.0), 4.5e-16 * std::hypot(x, 2.0));
        EXPECT_NEAR(pmath::Pow(10.0, x / 3.0), std::pow(10.0, x / 3.0), 2.3e-16 * std::pow(10.0, x / 3.0));
    }
    EXPECT_EQ(pmath::Log10(1000.0), 3.0);
    EXPECT_EQ(pmath::Pow(10.0, 2.0), 100.0);
}

struct Item {
    int key;
    int order; // position in the input
};

int CompareKeys(const void* a, const void* b)
{
    const int ka = static_cast<const Item*>(a)->key, kb = static_cast<const Item*>(b)->key;
    return (ka > kb) - (ka < kb);
}

// Recast and Detour sort with qsort on keys that tie; the stable sort they get instead must keep equal keys
// in their input order at every size (the short runs sorted by insertion, the merges above them).
TEST(PortableMath, StableQsortKeepsTiesInInputOrder)
{
    for (size_t n : {0u, 1u, 2u, 7u, 8u, 9u, 17u, 64u, 100u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<Item> items;
        uint32_t seed = 12345;
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            items.push_back({static_cast<int>(seed >> 28), static_cast<int>(i)}); // 16 keys: many ties
        }
        std::vector<Item> want = items;
        std::stable_sort(want.begin(), want.end(),
                         [](const Item& a, const Item& b) { return a.key < b.key; });
        fp_stable_qsort(items.data(), items.size(), sizeof(Item), CompareKeys);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(items[i].key, want[i].key) << "at " << i;
            ASSERT_EQ(items[i].order, want[i].order) << "at " << i;
        }
    }
}

} // namespace
