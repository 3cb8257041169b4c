// Speed and quality of the DXT1 compression of `patcher` on a 1024x512 kit, against libsquish's
// iterative cluster fit on one thread. Run by hand: build/bin/patcher_bench. Argument 0 is a drawn
// kit (large flat areas), 1 the same kit with fabric-like noise, which leaves every block a choice.
#include "dxt1.h"
#include "kitart.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

namespace {

kittools::RgbaImage makekit(bool noisy)
{
    kittools::RgbaImage image = kittools::torgba(kittools::drawkittexture(kittools::demoteams()[8], 0, 1024, 512));
    std::uint32_t state = 12345;
    for (std::size_t i = 0; noisy && i < image.pixels.size(); ++i) {
        if (i % 4 == 3)
            continue;
        state = state * 1664525 + 1013904223;
        image.pixels[i] = std::uint8_t(std::clamp(int(image.pixels[i]) + int(state >> 27) - 16, 0, 255));
    }
    return image;
}

const kittools::RgbaImage& kit(std::int64_t noisy)
{
    static const kittools::RgbaImage images[2] = {makekit(false), makekit(true)};
    return images[noisy ? 1 : 0];
}

void compress(benchmark::State& state, unsigned threads, bool iterative)
{
    const kittools::RgbaImage& picture = kit(state.range(0));
    kittools::Bytes blocks;
    for (auto _ : state) {
        blocks = kittools::compressdxt1(picture, threads, iterative);
        benchmark::DoNotOptimize(blocks.data());
    }
    const auto back = kittools::decodedxt1(blocks.data(), blocks.size(), picture.width, picture.height);
    state.counters["psnr_db"] = kittools::psnr(picture, back);
    state.counters["threads"] = threads ? threads : std::thread::hardware_concurrency();
}

void BM_PatcherTopLevelAllCores(benchmark::State& state) { compress(state, 0, true); }
void BM_SquishIterativeClusterFitOneThread(benchmark::State& state) { compress(state, 1, true); }
void BM_SquishClusterFitOneThread(benchmark::State& state) { compress(state, 1, false); }

void BM_PatcherWholeChain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kittools::compressdxt1chain(kit(state.range(0))).data());
}

BENCHMARK(BM_PatcherTopLevelAllCores)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquishIterativeClusterFitOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquishClusterFitOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatcherWholeChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
