#include <benchmark/benchmark.h>

#include <string>

#include "Controller/SensitiveWordCtrl.h"

namespace {

void LoadList(int words) {
    std::string list;
    for (int i = 0; i < words; ++i) list += (i ? "|'w" : "'w") + std::to_string(i) + "x'";
    SensitiveWordCtrl::SetWordList(list);
}

// A chat line against a list of a few thousand words, none of them in the line.
void BM_FilterCleanChatLine(benchmark::State& state) {
    LoadList(static_cast<int>(state.range(0)));
    const std::string line = "hello neighbour, would you like to trade some wheat for eggs today?";
    for (auto _ : state) benchmark::DoNotOptimize(SensitiveWordCtrl::IsStFilter(line));
}
BENCHMARK(BM_FilterCleanChatLine)->Arg(1000)->Arg(10000);

// A long text in which many different words of the list occur.
void BM_FilterLongTextManyHits(benchmark::State& state) {
    LoadList(3000);
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += "some text w" + std::to_string(text.size() % 4000) + "x ";
    for (auto _ : state) benchmark::DoNotOptimize(SensitiveWordCtrl::IsStFilter(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FilterLongTextManyHits)->Arg(4096)->Arg(1 << 20);

}  // namespace
