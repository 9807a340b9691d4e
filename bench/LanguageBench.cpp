// Start-up reads the language before anything is shown; keep it cheap.
#include "text/TextTable.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

std::filesystem::path FindDataDir() {
    // The build tree's own shipped files, the same bytes a fresh installation starts with.
    if (const char* dir = std::getenv("ZELKOR9_BENCH_APP_DIR")) {
        return dir;
    }
    return ZELKOR9_BENCH_APP_DIR;
}

void BM_LoadLanguage(benchmark::State& state) {
    const auto dir = FindDataDir();
    for (auto _ : state) {
        zelkor9::TextTable texts;
        zelkor9::ControlFont font;
        auto load = zelkor9::LoadLanguage(dir, 1.0, texts, font);
        benchmark::DoNotOptimize(load);
        if (!load.loaded) {
            state.SkipWithError("language file missing; build the config target first");
            break;
        }
    }
}
BENCHMARK(BM_LoadLanguage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
