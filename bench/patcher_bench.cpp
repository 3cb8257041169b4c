// Speed and quality of the DXT1 compression of `patcher` on a 1024x512 kit, against libsquish's
// iterative cluster fit on one thread. Run by hand: build/bin/patcher_bench. Argument 0 is a drawn
// kit (large flat areas), 1 the same kit with fabric-like noise, which leaves every block a choice.
// The whole `patcher` process runs beside nvcompress -bc1 (Debian's libnvtt-bin, when installed)
// on three kinds of kit: a 512x256 gradient with lettering, a 1024x512 blurred plasma and a
// 512x256 flat white, red and black one; "psnr_db" is the RGB PSNR of the top level.
#include "gameformats/dds.h"
#include "gameformats/dxt1.h"
#include "gameformats/tga.h"
#include "kitart/benchkits.h"
#include "kitart/kitart.h"
#include "offscreenmain.h"
#include "spawn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

kittools::RgbaImage makekit(bool noisy) {
    kittools::RgbaImage image = kittools::toRgba(kittools::drawKitTexture(kittools::demoTeams()[8], 0, 1024, 512));
    std::uint32_t state = 12345;
    for (std::size_t i = 0; noisy && i < image.pixels.size(); ++i) {
        if (i % 4 == 3) continue;
        state = state * 1664525 + 1013904223;
        image.pixels[i] = std::uint8_t(std::clamp(int(image.pixels[i]) + int(state >> 27) - 16, 0, 255));
    }
    return image;
}

const kittools::RgbaImage& kit(std::int64_t noisy) {
    static const kittools::RgbaImage images[2] = {makekit(false), makekit(true)};
    return images[noisy ? 1 : 0];
}

void compress(benchmark::State& state, unsigned threads, bool iterative) {
    const kittools::RgbaImage& picture = kit(state.range(0));
    kittools::Bytes blocks;
    for (auto _ : state) {
        blocks = kittools::compressDxt1(picture, threads, iterative);
        benchmark::DoNotOptimize(blocks.data());
    }
    const auto back = kittools::decodeDxt1(blocks.data(), blocks.size(), picture.width, picture.height);
    state.counters["psnr_db"] = kittools::psnr(picture, back);
    state.counters["threads"] = threads ? threads : std::thread::hardware_concurrency();
}

void BM_PatcherTopLevelAllCores(benchmark::State& state) {
    compress(state, 0, true);
}
void BM_SquishIterativeClusterFitOneThread(benchmark::State& state) {
    compress(state, 1, true);
}
void BM_SquishClusterFitOneThread(benchmark::State& state) {
    compress(state, 1, false);
}

void BM_PatcherWholeChain(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kittools::compressDxt1Chain(kit(state.range(0))).data());
}

namespace fs = std::filesystem;

struct WholeKit {
    kittools::BenchKit kind;
    int width, height;
};
const WholeKit wholekits[] = {{kittools::BenchKit::gradient, 512, 256},
                              {kittools::BenchKit::plasma, 1024, 512},
                              {kittools::BenchKit::flat, 512, 256}};

// A folder holding the kit of the benchmark's kind as kit.bmp and as kit.tga (nvcompress reads no
// BMP), removed at the end of the benchmark.
struct KitFolder {
    fs::path dir;
    kittools::RgbaImage picture;
    explicit KitFolder(const WholeKit& kit)
        : dir(fs::temp_directory_path() / ("patcher-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        const QImage image = kittools::drawBenchKit(kit.kind, kit.width, kit.height);
        image.save(QString::fromStdString((dir / "kit.bmp").string()), "BMP");
        picture = kittools::toRgba(image.convertToFormat(QImage::Format_RGB32));
        const kittools::Bytes tga = kittools::makeTga24(picture);
        std::ofstream(dir / "kit.tga", std::ios::binary)
            .write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
    }
    ~KitFolder() { fs::remove_all(dir); }

    double psnr(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        const kittools::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const lw::Result<kittools::Dxt1Info> info = kittools::readDxt1Header(file.data(), file.size());
        if (!info) return 0;
        const auto back = kittools::decodeDxt1(file.data() + kittools::dds::headersize,
                                               file.size() - kittools::dds::headersize, info->width, info->height);
        return kittools::psnr(picture, back);
    }
};

void wholeprocess(benchmark::State& state, const std::vector<std::string>& command, const char* output) {
    const WholeKit& kit = wholekits[state.range(0)];
    KitFolder folder(kit);
    if (!fs::exists(command[0])) {
        state.SkipWithError("not installed");
        return;
    }
    // Each run makes its file new, as MAKE A KIT removes camiseta.dds before it starts patcher
    // (a file that replaces another is flushed to disk first, which takes longer).
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(folder.dir / output);
        state.ResumeTiming();
        if (runquiet(command, folder.dir) < 0) state.SkipWithError("failed");
    }
    state.counters["psnr_db"] = folder.psnr(output);
    state.SetLabel(std::to_string(kit.width) + "x" + std::to_string(kit.height) +
                   (kit.kind == kittools::BenchKit::gradient ? " gradient"
                    : kit.kind == kittools::BenchKit::plasma ? " plasma"
                                                             : " flat"));
}

void BM_PatcherProcess(benchmark::State& state) {
    wholeprocess(state, {PATCHER_EXE, "-file", "kit.bmp", "-dxt1"}, "kit.dds");
}
void BM_NvcompressProcess(benchmark::State& state) {
    wholeprocess(state, {"/usr/bin/nvcompress", "-bc1", "kit.tga", "nv.dds"}, "nv.dds");
}

BENCHMARK(BM_PatcherProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NvcompressProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatcherTopLevelAllCores)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquishIterativeClusterFitOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SquishClusterFitOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatcherWholeChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
