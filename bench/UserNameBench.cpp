// Fitting a farm name from the server to a row of the friend strip: a name of 60 KB (about
// 1.5 % of one frame) and one of 1 MB, shortened with "..." to a 200-unit label. The time
// should grow with the name's length, not with its square.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "User/UserInfo.h"
#include "platform/SceneGraph.h"

namespace {

// Wide and narrow characters mixed, as a name of Chinese and Latin letters is.
std::string LongName(std::size_t bytes) {
    std::string name;
    while (name.size() < bytes) name += "阳光农场 Sunny Acres, ";
    name.resize(bytes);  // may end in a cut character, as a name from the server may
    return name;
}

void BM_ShortenLongName(benchmark::State& state) {
    const std::string name = LongName(static_cast<std::size_t>(state.range(0)));
    Text widget;
    widget.fontSize = 24;
    for (auto _ : state) {
        UserInfo::GetUserName(&widget, name, 200);
        benchmark::DoNotOptimize(widget.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ShortenLongName)->Arg(60 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
