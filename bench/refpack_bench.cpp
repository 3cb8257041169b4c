// Refpack real encoding and decoding against zlib level 6 and inflate on the same data: an
// 8 MiB corpus made here (random, text-like and image-like thirds) and the nardex binary.
// Counters give throughput; "peak_x" is the encoder's peak heap use divided by the input size.
#include "codecs/compression.h"
#include "host/host.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>

// The heap counter below replaces global new and delete with malloc and free; gcc cannot see
// that the pairs match once they are inlined into the standard allocators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::size_t> liveheap{0}, peakheap{0};

} // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    std::size_t now = liveheap += malloc_usable_size(p);
    for (std::size_t peak = peakheap; now > peak && !peakheap.compare_exchange_weak(peak, now);) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    liveheap -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using nardex::Buffer;

class SilentConsole : public nardex::Console {
public:
    void write(std::string_view) override {}
};

Buffer randomdata(std::mt19937& rng, std::size_t n) {
    Buffer b(n);
    for (auto& x : b) x = std::uint8_t(rng());
    return b;
}

// Words of a made-up language drawn with a Zipf-like skew, with punctuation and line breaks.
Buffer textdata(std::mt19937& rng, std::size_t n) {
    std::vector<std::string> words;
    const std::string letters = "etaoinshrdlucmfwypvbgkqjxz";
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        int len = 1 + int(rng() % 9);
        for (int j = 0; j < len; ++j) w += letters[std::min<std::size_t>(rng() % 26, rng() % 26)];
        words.push_back(w);
    }
    Buffer b;
    while (b.size() < n) {
        double u = std::uniform_real_distribution<double>(0, 1)(rng);
        const std::string& w = words[std::size_t(std::pow(3000.0, u)) - 1];
        b.insert(b.end(), w.begin(), w.end());
        int r = int(rng() % 100);
        b.push_back(r < 8 ? ',' : r < 12 ? '.' : r < 14 ? '\n' : ' ');
    }
    b.resize(n);
    return b;
}

// 24-bit pixel rows: gradients, flat shapes and a little sensor noise.
Buffer imagedata(std::mt19937& rng, std::size_t n) {
    const int width = 1024;
    Buffer b;
    for (int y = 0; b.size() < n; ++y) {
        for (int x = 0; x < width; ++x) {
            bool shape = ((x / 96) + (y / 80)) % 3 == 0;
            int r = shape ? 200 : (x * 255) / width;
            int g = shape ? 40 : (y * 3) & 0xFF;
            int bl = shape ? 90 : ((x + y) / 4) & 0xFF;
            int noise = rng() % 5 == 0 ? int(rng() % 3) - 1 : 0;
            b.push_back(std::uint8_t(r + noise));
            b.push_back(std::uint8_t(g));
            b.push_back(std::uint8_t(bl + noise));
        }
    }
    b.resize(n);
    return b;
}

const Buffer& corpus() {
    static const Buffer data = [] {
        std::mt19937 rng(2004);
        const std::size_t third = (8u << 20) / 3;
        Buffer b = randomdata(rng, third);
        Buffer t = textdata(rng, third), i = imagedata(rng, (8u << 20) - 2 * third);
        b.insert(b.end(), t.begin(), t.end());
        b.insert(b.end(), i.begin(), i.end());
        return b;
    }();
    return data;
}

const Buffer& binary() {
    static const Buffer data = [] {
        std::ifstream in(NARDEX_EXE, std::ios::binary);
        Buffer b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.size() > 0xFFFFFF) b.resize(0xFFFFFF);
        return b;
    }();
    return data;
}

const Buffer& pick(int which) { return which == 0 ? corpus() : binary(); }

void label(benchmark::State& state, const Buffer& in, std::size_t out) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["ratio"] = double(out) / double(in.size());
    state.SetLabel(state.range(0) == 0 ? "corpus 8 MiB" : "nardex binary");
}

void refpackencode(benchmark::State& state) {
    const Buffer& in = pick(int(state.range(0)));
    SilentConsole console;
    nardex::ScopedHost host(nullptr, &console);
    std::size_t out = 0;
    std::size_t before = liveheap;
    peakheap = before;
    for (auto _ : state) out = nardex::refpackencode(in.data(), in.size()).size();
    label(state, in, out);
    state.counters["peak_x"] = double(peakheap - before) / double(in.size());
}

void refpackdecode(benchmark::State& state) {
    const Buffer& in = pick(int(state.range(0)));
    SilentConsole console;
    nardex::ScopedHost host(nullptr, &console);
    const Buffer packed = nardex::refpackencode(in.data(), in.size());
    for (auto _ : state) benchmark::DoNotOptimize(nardex::decompressdata(packed.data(), packed.size()));
    label(state, in, packed.size());
}

Buffer zlibpack(const Buffer& in) {
    uLongf size = compressBound(uLong(in.size()));
    Buffer out(size);
    compress2(out.data(), &size, in.data(), uLong(in.size()), 6);
    out.resize(size);
    return out;
}

void zlibcompress6(benchmark::State& state) {
    const Buffer& in = pick(int(state.range(0)));
    std::size_t out = 0;
    for (auto _ : state) out = zlibpack(in).size();
    label(state, in, out);
}

void zlibinflate(benchmark::State& state) {
    const Buffer& in = pick(int(state.range(0)));
    const Buffer packed = zlibpack(in);
    Buffer out(in.size());
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    label(state, in, packed.size());
}

} // namespace

BENCHMARK(refpackencode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(zlibcompress6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(refpackdecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(zlibinflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
