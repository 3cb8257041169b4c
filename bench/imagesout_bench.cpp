// Speed of image extraction and quantization, run by hand: PNG extraction of a 64 MiB FSH of
// 256×256 32-bit records against zlib alone on the same pixel bytes, and dithered dl1quant of a
// 1024×1024 picture against ImageMagick's "-colors 255" on the same picture (when installed).
#include "commands/handlers.h"
#include "host/host.h"
#include "images/imagewriter.h"
#include "images/quantizer.h"
#include "shpi/shpifile.h"
#include "shpi/shpirecord.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace nardex;

namespace {

constexpr int side = 256;
constexpr int records = 256; // 256 × (256 KiB + 16) ≈ 64 MiB

// Picture-like pixels: smooth gradients with some noise, so compression does real work.
Buffer pixels32(int seed) {
    std::mt19937 random{std::uint32_t(seed)};
    Buffer px(std::size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * side + std::size_t(x)) * 4];
            p[0] = std::uint8_t(x + seed + (random() & 7));
            p[1] = std::uint8_t(y * 2 + (random() & 3));
            p[2] = std::uint8_t((x ^ y) + seed);
            p[3] = std::uint8_t(x < 8 ? 0 : 255);
        }
    return px;
}

struct Fsh {
    std::filesystem::path dir;
    std::string file;
    std::vector<Buffer> rgba; // the pixels as the PNG writer gets them (red, green, blue, alpha)
};

const Fsh& bigfsh() {
    static Fsh fsh = [] {
        Fsh f;
        f.dir = std::filesystem::temp_directory_path() / "imagesout-bench";
        std::filesystem::create_directories(f.dir);
        f.file = (f.dir / "big.fsh").string();
        const std::uint32_t dirsize = std::uint32_t(ShpiDirEntry::at(records));
        const std::uint32_t recordsize = std::uint32_t(shpirec::headersize) + side * side * 4;
        Buffer out;
        ByteWriter w(out);
        const std::uint32_t total = dirsize + recordsize * records;
        ShpiFileHeader{"SHPI", total, std::uint32_t(records), "GIMX"}.write(w);
        for (int r = 0; r < records; ++r) {
            char name[5];
            std::snprintf(name, sizeof name, "%04d", r);
            ShpiDirEntry{name, dirsize + recordsize * std::uint32_t(r)}.write(w);
        }
        for (int r = 0; r < records; ++r) {
            Buffer bgra = pixels32(r);
            shpiheader{shpitype::bgra32, 0, side, side}.write(w);
            w.zeros(shpirec::headersize - 8);
            w.bytes(bgra);
            for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
            f.rgba.push_back(std::move(bgra));
        }
        std::ofstream(f.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        return f;
    }();
    return fsh;
}

class QuietConsole : public Console {
public:
    void write(std::string_view) override {}
};

void BM_ExtractFshToPng(benchmark::State& state) {
    const Fsh& fsh = bigfsh();
    const auto out = fsh.dir / "png";
    std::filesystem::create_directories(out);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(out);
    QuietConsole console;
    ScopedHost host(nullptr, &console);
    for (auto _ : state) extractentries(fsh.file, {}, true, imageformat::png);
    std::filesystem::current_path(saved);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * records * side * side * 4);
}
BENCHMARK(BM_ExtractFshToPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG writer alone on the same pictures, without loading or file output.
void BM_EncodePngOnly(benchmark::State& state) {
    const Fsh& fsh = bigfsh();
    std::vector<imagebuf> images;
    for (const Buffer& px : fsh.rgba) {
        imagebuf image;
        image.width = image.height = side;
        for (std::size_t i = 0; i < px.size(); i += 4) {
            image.rgb.insert(image.rgb.end(), px.begin() + std::ptrdiff_t(i), px.begin() + std::ptrdiff_t(i + 3));
            image.alpha.push_back(px[i + 3]);
        }
        images.push_back(std::move(image));
    }
    for (auto _ : state)
        for (const imagebuf& image : images) benchmark::DoNotOptimize(encodepng(image));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * records * side * side * 4);
}
BENCHMARK(BM_EncodePngOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// zlib at libpng's default level on the same bytes, one stream per picture as the PNG writer makes.
void BM_ZlibSamePixels(benchmark::State& state) {
    const Fsh& fsh = bigfsh();
    Buffer packed(compressBound(side * side * 4 + side));
    for (auto _ : state)
        for (const Buffer& px : fsh.rgba) {
            Buffer rows;
            rows.reserve(px.size() + side);
            for (int y = 0; y < side; ++y) { // a filter byte per row, as PNG rows carry
                rows.push_back(0);
                rows.insert(rows.end(), px.begin() + y * side * 4, px.begin() + (y + 1) * side * 4);
            }
            uLongf size = uLongf(packed.size());
            compress2(packed.data(), &size, rows.data(), uLong(rows.size()), Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(size);
        }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * records * side * side * 4);
}
BENCHMARK(BM_ZlibSamePixels)->Unit(benchmark::kMillisecond)->UseRealTime();

const Buffer& truecolour1024() {
    static Buffer rgb = [] {
        Buffer px(1024 * 1024 * 3);
        std::mt19937 random(11);
        for (std::size_t y = 0; y < 1024; ++y)
            for (std::size_t x = 0; x < 1024; ++x) {
                std::uint8_t* p = &px[(y * 1024 + x) * 3];
                p[0] = std::uint8_t(x / 4 + (random() & 15));
                p[1] = std::uint8_t(y / 4 + (random() & 15));
                p[2] = std::uint8_t((x + y) / 8 + (random() & 31));
            }
        return px;
    }();
    return rgb;
}

void BM_Dl1quantDither1024(benchmark::State& state) {
    const Buffer& rgb = truecolour1024();
    Buffer index(1024 * 1024);
    std::uint8_t palette[768];
    for (auto _ : state) benchmark::DoNotOptimize(dl1quant(rgb.data(), index.data(), 1024, 1024, 255, true, palette));
}
BENCHMARK(BM_Dl1quantDither1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick on the same picture: the whole run with "-colors 255" less the run that only reads
// the picture, so the figure is the quantization pass alone.
double timedrun(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImageMagickColors255(benchmark::State& state) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const auto ppm = std::filesystem::temp_directory_path() / "imagesout-bench-1024.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n1024 1024\n255\n";
        out.write(reinterpret_cast<const char*>(truecolour1024().data()), 1024 * 1024 * 3);
    }
    for (auto _ : state) {
        const double full = timedrun("convert " + ppm.string() + " -colors 255 null:");
        const double read = timedrun("convert " + ppm.string() + " null:");
        state.SetIterationTime(full - read);
    }
}
BENCHMARK(BM_ImageMagickColors255)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
