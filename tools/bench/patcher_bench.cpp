// Speed and quality of the DXT1 compression of `patcher` on a 1024x512 kit, against libsquish's
// iterative cluster fit on one thread. Run by hand: build/bin/patcher_bench.
#include "dxt1.h"
#include "kitart.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

const kittools::RgbaImage& kit()
{
    static const kittools::RgbaImage image =
        kittools::torgba(kittools::drawkittexture(kittools::demoteams()[8], 0, 1024, 512));
    return image;
}

void compress(benchmark::State& state, unsigned threads, bool iterative)
{
    kittools::Bytes blocks;
    for (auto _ : state) {
        blocks = kittools::compressdxt1(kit(), threads, iterative);
        benchmark::DoNotOptimize(blocks.data());
    }
    const auto back = kittools::decodedxt1(blocks.data(), blocks.size(), kit().width, kit().height);
    state.counters["psnr_db"] = kittools::psnr(kit(), back);
    state.counters["threads"] = threads ? threads : std::thread::hardware_concurrency();
}

void BM_PatcherTopLevelAllCores(benchmark::State& state) { compress(state, 0, true); }
void BM_SquishIterativeClusterFitOneThread(benchmark::State& state) { compress(state, 1, true); }
void BM_SquishClusterFitOneThread(benchmark::State& state) { compress(state, 1, false); }

void BM_PatcherWholeChain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kittools::compressdxt1chain(kit()).data());
}

BENCHMARK(BM_PatcherTopLevelAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquishIterativeClusterFitOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquishClusterFitOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatcherWholeChain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
