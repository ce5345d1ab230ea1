// Host runtime costs: an event broadcast, and a loop pass under a busy screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/CoroutineRunner.h"
#include "platform/EventHub.h"
#include "platform/HostLoop.h"
#include "platform/TweenService.h"

namespace {

void BM_BroadcastTo100Listeners(benchmark::State& state) {
    // Listeners left from earlier would also hear the broadcast and distort the count of 100.
    EventHub::Clear();
    long long heard = 0;
    // Declared after heard, so the subscriptions are destroyed before the counter their callbacks
    // refer to.
    std::vector<EventHub::Subscription> subs;
    for (int i = 0; i < 100; ++i)
        subs.emplace_back("RefreshCoin", [&heard](const EventArgs& args) { heard += EventHub::Arg<int>(args, 0); });
    // Each listener adds this 1, so one broadcast raises heard by 100.
    const EventArgs args{1};
    for (auto _ : state) EventHub::Broadcast("RefreshCoin", args);
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BroadcastTo100Listeners);

// One pass with 1,000 live coroutines and 1,000 running tweens. Argument 0: every coroutine
// resumes each pass (the worst case); 1: they wait seconds and are only checked.
void BM_LoopPass1000Coroutines1000Tweens(benchmark::State& state) {
    HostLoop::Reset();
    CoroutineRunner::Reset();
    TweenService::Reset();
    const bool everyFrame = state.range(0) == 0;
    long long steps = 0;
    for (int i = 0; i < 1000; ++i) {
        CoroutineRunner::Start(&steps, [&steps, everyFrame]() -> Coroutine {
            // The coroutine has no end of its own; the Reset after the loop removes it.
            for (;;) {
                if (everyFrame) co_await WaitFrame();
                else co_await WaitSeconds(3600);
                ++steps;
            }
        });
    }
    // Two floats per tween: tween 3 drives values[6] and values[7]. The vector is sized up front
    // because growing it would move the floats the tweens point to.
    std::vector<float> values(1000 * 2, 0.0f);
    TweenService::TweenOptions loop;
    loop.ease = TweenService::Ease::InOutBack;
    loop.yoyo = true;
    // Durations run from 0.5 s to 1.499 s, so the tweens do not all turn round in the same pass.
    for (int i = 0; i < 1000; ++i)
        TweenService::To(TweenService::FloatsAt(&values[i * 2], 2, TweenService::Property::AnchoredPosition),
                         {100, 50}, 0.5 + i * 0.001, loop);
    for (auto _ : state) HostLoop::RunFrame(HostLoop::FrameInterval());
    benchmark::DoNotOptimize(steps);
    benchmark::DoNotOptimize(values.data());
    state.counters["coroutines"] = static_cast<double>(CoroutineRunner::Count());
    state.counters["tweens"] = static_cast<double>(TweenService::Count());
    // The coroutines and tweens refer to steps and values, so they must go before these locals do;
    // the counters above are read first.
    CoroutineRunner::Reset();
    TweenService::Reset();
    HostLoop::Reset();
}
BENCHMARK(BM_LoopPass1000Coroutines1000Tweens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
