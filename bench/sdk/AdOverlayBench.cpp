// A frame with the local ad network's rewarded video on screen: the network's tick, the overlay's countdown
// and animation, and the UI's draw list for it. Steady state must not touch the heap.

#include "platform/core/Engine.h"
#include "platform/sdk/LocalAdSdk.h"
#include "platform/ui/UiSystem.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

void BM_RewardedOverlayFrame(benchmark::State& state)
{
    EngineConfig cfg;
    cfg.logToStderr = false;
    Engine engine(cfg);
    engine.input.screenWidth = 1080;
    engine.input.screenHeight = 1920;
    LocalAdNetworkDef def;
    def.loadLatency = 0.0f;
    def.fillRate = 1.0f;
    def.rewardedSeconds = 1.0e6f; // never runs out while measured
    LocalAdSdk& ads = InstallAdSdk(engine, def);
    const std::string unit = "0123456789abcdef";
    ads.SetSdkKey(std::string(86, 'k'));
    ads.Initialize();
    ads.LoadRewardedAd(unit);
    engine.Frame(1.0f / 60);
    ads.ShowRewardedAd(unit, "OpenBox");
    DrawList2D list;
    auto frame = [&] {
        engine.Frame(1.0f / 60);
        UiSystem::Get().BuildDrawList(list, 1080, 1920);
    };
    for (int i = 0; i < 600; ++i) // warm-up: glyphs rasterised, lists grown
        frame();
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        frame();
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["showing"] = ads.IsShowing() ? 1.0 : 0.0;
}
BENCHMARK(BM_RewardedOverlayFrame)->Unit(benchmark::kMicrosecond);

} // namespace
