// Speed of "-c" building an SHPI file from 100 truecolour 256 × 256 BMPs (each reduced to 255
// colours and mapped to the palette of the 8-bit record it replaces), against ImageMagick's
// `convert` reducing the same 100 pictures to 255 colours in one run. The pictures and the
// source SHPI file are generated at run time in a temporary folder and removed afterwards.
#include "spawn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int pictures = 100;
constexpr int side = 256;

std::string le(std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// A photograph-like picture: smooth colour fields with noise.
std::string bmp(int seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 12);
    const double a = seed * 0.37, b = seed * 0.11;
    std::string s = "BM" + le(54 + side * side * 3, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(side, 4) + le(side, 4) +
                    le(1, 2) + le(24, 2) + le(0, 4) + le(side * side * 3, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) +
                    le(0, 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c) {
                const double v =
                    128 + 100 * std::sin(x * 0.02 * (c + 1) + a) * std::cos(y * 0.015 * (3 - c) + b) + noise(random);
                s += static_cast<char>(std::clamp(static_cast<int>(v), 0, 255));
            }
    return s;
}

// The source: 100 8-bit records of 256 × 256, each with a 256-entry BGRA palette attached.
std::string sourceshpi() {
    std::string palette = "\x2A" + le(0, 3) + le(256, 2) + le(0, 2) + std::string(8, '\0');
    for (int i = 0; i < 256; ++i) {
        const int r = i % 6 * 51, g = i / 6 % 7 * 42, b = i / 42 % 6 * 51;
        palette += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(255)};
    }
    const std::string record = "\x7B" + le(16 + side * side, 3) + le(side, 2) + le(side, 2) + std::string(8, '\0') +
                               std::string(side * side, '\0') + palette;
    std::string dir, data;
    const std::uint32_t start = 16 + 8 * pictures;
    for (int i = 0; i < pictures; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%04d", i);
        dir += std::string(name, 4) + le(start + static_cast<std::uint32_t>(data.size()), 4);
        data += record;
    }
    return "SHPI" + le(start + static_cast<std::uint32_t>(data.size()), 4) + le(pictures, 4) + "GIMX" + dir + data;
}

struct Workspace {
    fs::path dir = fs::temp_directory_path() / ("shpibuild-bench-" + std::to_string(::getpid()));
    std::vector<std::string> create{NARDEX_EXE, "-c", "orig.fsh", "new.fsh"};
    std::vector<std::string> convert{"/usr/bin/convert"};
    Workspace() {
        fs::create_directories(dir);
        std::ofstream(dir / "orig.fsh", std::ios::binary) << sourceshpi();
        for (int i = 0; i < pictures; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%03d.bmp", i);
            std::ofstream(dir / name, std::ios::binary) << bmp(i);
            create.push_back(name);
            char entry[8];
            std::snprintf(entry, sizeof entry, "%04d", i);
            create.push_back(entry);
            convert.push_back(name);
        }
        convert.insert(convert.end(), {"-colors", "255", "BMP3:q%03d.bmp"});
    }
    ~Workspace() { fs::remove_all(dir); }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

void BM_nardex_create(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state)
        if (runquiet(w.create, w.dir) < 0) state.SkipWithError("nardex failed");
}

void BM_convert_255_colours(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state)
        if (runquiet(w.convert, w.dir) < 0) state.SkipWithError("convert failed");
}

BENCHMARK(BM_nardex_create)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_convert_255_colours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
