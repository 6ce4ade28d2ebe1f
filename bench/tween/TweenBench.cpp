// The cost of the tween update with many tweens running, and proof that starting tweens and sequences
// after warm-up allocates nothing.

#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

constexpr float kDt = 1.0f / 60.0f;

EngineConfig QuietConfig()
{
    EngineConfig c;
    c.logToStderr = false;
    return c;
}

// 10,000 tweens that never end (yoyo forever), half floats, half vectors; one update is one frame.
void BM_UpdateTenThousandTweens(benchmark::State& state)
{
    Engine engine(QuietConfig());
    Tweens& tweens = Tweens::Install(engine);
    constexpr int kCount = 10000;
    std::vector<float> floats(kCount / 2, 0.0f);
    std::vector<Vector3> vectors(kCount / 2, Vector3(0.0f));
    for (int i = 0; i < kCount / 2; ++i) {
        float* f = &floats[static_cast<size_t>(i)];
        Vector3* v = &vectors[static_cast<size_t>(i)];
        Tweens::To(
            {}, [f] { return *f; }, [f](float x) { *f = x; }, 1.0f, 1.0f + 0.001f * static_cast<float>(i))
            .SetLoops(-1, LoopType::Yoyo);
        Tweens::To(
            {}, [v] { return *v; }, [v](const Vector3& x) { *v = x; }, Vector3(1.0f, 2.0f, 3.0f), 0.5f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::OutBack);
    }
    tweens.Update(kDt, kDt);
    benchsupport::AllocScope allocs;
    for (auto _ : state) {
        tweens.Update(kDt, kDt);
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(vectors.data());
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    state.counters["tweens"] = tweens.ActiveCount();
}
BENCHMARK(BM_UpdateTenThousandTweens)->Unit(benchmark::kMicrosecond);

// Creates a tween on a transform, starts it (its first update captures its start), kills it.
void StartTween(Tweens& tweens, Transform& t)
{
    Tween tw = Tweens::Move(t, Vector3(1.0f, 2.0f, 3.0f), 0.5f).SetEase(Ease::OutBounce).OnComplete([&t] {
        t.SetLocalScale(Vector3(1.0f));
    });
    tweens.Update(kDt, kDt);
    tw.Kill();
}

void BM_StartTween(benchmark::State& state)
{
    Engine engine(QuietConfig());
    Tweens& tweens = Tweens::Install(engine);
    Transform& t = GameObject::Create("Mover")->transform();
    for (int i = 0; i < 16; ++i)
        StartTween(tweens, t);
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        StartTween(tweens, t);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
}
BENCHMARK(BM_StartTween);

// A three-item sequence (a move, a joined punch, a callback), started and run to its end.
void StartSequence(Tweens& tweens, Transform& t, int& calls)
{
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::LocalMoveY(t, 0.4f, 0.2f).SetRelative())
        .Join(Tweens::PunchScale(t, Vector3(0.5f), 0.25f, 2, 1.0f))
        .AppendCallback([&calls] { ++calls; });
    tweens.Update(kDt, kDt);
    s.Kill(true);
}

void BM_StartSequence(benchmark::State& state)
{
    Engine engine(QuietConfig());
    Tweens& tweens = Tweens::Install(engine);
    Transform& t = GameObject::Create("Pickup")->transform();
    int calls = 0;
    for (int i = 0; i < 16; ++i)
        StartSequence(tweens, t, calls);
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        StartSequence(tweens, t, calls);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_StartSequence);

} // namespace

BENCHMARK_MAIN();
