// Refpack real encoding and decoding beside their yardsticks on four kinds of input: a 12 MiB mix
// of binaries, the DXT1 kit textures `patcher` makes of a 512x256 gradient kit with lettering and
// of a 1024x512 blurred plasma kit, and an uncompressed 32-bit FSH that "nardex -c" makes of a
// 1536x960 gradient kit. Encoding (all threads and one) stands beside zlib level 6;
// decoding beside memcpy, inflate and a command walk that reads every command and writes nothing.
// Times are wall-clock; "peak_x" is the encoder's peak heap use over the input size, "peak_mib"
// the same in MiB. Run by hand: build/bin/refpack_bench.
#include "codecs/compression.h"
#include "codecs/decoders.h"
#include "host/host.h"
#include "kitart/benchkits.h"
#include "offscreenmain.h"
#include "spawn.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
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
    for (std::size_t peak = peakheap; now > peak && !peakheap.compare_exchange_weak(peak, now);) {}
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    liveheap -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

namespace fs = std::filesystem;
using nardex::Buffer;

class SilentConsole : public nardex::Console {
public:
    void write(std::string_view) override {}
};

Buffer readwhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string le(std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// Shared libraries and programs of the system, one after the other, cut at 12 MiB.
Buffer binarymix() {
    Buffer mix;
    for (const char* name : {"/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6", "/usr/lib/x86_64-linux-gnu/libstdc++.so.6",
                             "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6", "/usr/bin/cmake", NARDEX_EXE}) {
        const Buffer b = readwhole(name);
        mix.insert(mix.end(), b.begin(), b.end());
    }
    mix.resize(std::min<std::size_t>(mix.size(), 12u << 20));
    return mix;
}

// The inputs the programs make, in a temporary folder removed once they are read.
struct Made {
    Buffer kit512, kit1024, fsh;
};

Made madebyprograms() {
    const fs::path dir = fs::temp_directory_path() / ("refpack-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Made made;
    const auto save = [&](kittools::BenchKit kind, int w, int h, const char* name) {
        kittools::drawBenchKit(kind, w, h).save(QString::fromStdString((dir / name).string()), "BMP");
    };
    for (int big = 0; big < 2; ++big) {
        const int w = big ? 1024 : 512;
        save(big ? kittools::BenchKit::plasma : kittools::BenchKit::gradient, w, w / 2, "kit.bmp");
        if (runquiet({PATCHER_EXE, "-file", "kit.bmp", "-dxt1"}, dir) < 0) std::abort();
        (big ? made.kit1024 : made.kit512) = readwhole(dir / "kit.dds");
    }
    // One 32-bit record replaced by a 1536x960 picture: 5.9 MB of pixels.
    const int w = 1536, h = 960;
    const std::string record = "\x7D" + le(16 + w * h * 4, 3) + le(w, 2) + le(h, 2) + std::string(8, '\0') +
                               std::string(std::size_t(w) * h * 4, '\0');
    std::ofstream(dir / "orig.fsh", std::ios::binary)
        << "SHPI" + le(24 + std::uint32_t(record.size()), 4) + le(1, 4) + "GIMX" + "kit0" + le(24, 4) + record;
    save(kittools::BenchKit::gradient, w, h, "big.bmp");
    if (runquiet({NARDEX_EXE, "-c", "orig.fsh", "new.fsh", "big.bmp", "kit0"}, dir) < 0) std::abort();
    made.fsh = readwhole(dir / "new.fsh");
    fs::remove_all(dir);
    if (made.kit512.size() != 87528 || made.kit1024.size() != 349672 || made.fsh.size() < (5u << 20)) std::abort();
    return made;
}

const Buffer& input(std::int64_t which) {
    static const Made made = madebyprograms();
    static const Buffer mix = binarymix();
    switch (which) {
    case 0: return mix;
    case 1: return made.kit512;
    case 2: return made.kit1024;
    default: return made.fsh;
    }
}

const char* names[] = {"binary mix 12 MiB", "gradient kit 512x256 DXT1", "plasma kit 1024x512 DXT1", "FSH 32-bit"};

void label(benchmark::State& state, const Buffer& in, std::size_t out) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["ratio"] = double(out) / double(in.size());
    state.SetLabel(names[state.range(0)]);
}

Buffer refpackpack(const Buffer& in, unsigned threads = 0) {
    nardex::RefpackThreading threading;
    threading.threads = threads;
    return nardex::refpackencode(in.data(), in.size(), threading);
}

// CPU time of every thread of the process, in seconds.
double processcpu() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void encode(benchmark::State& state, unsigned threads) {
    const Buffer& in = input(state.range(0));
    SilentConsole console;
    nardex::ScopedHost host(nullptr, &console);
    std::size_t out = 0;
    const std::size_t before = liveheap;
    peakheap = before;
    const double cpu = processcpu();
    for (auto _ : state) out = refpackpack(in, threads).size();
    // All threads' CPU time per encode: what the threads cost beyond one, and on a busy
    // machine the time an idle one would approach.
    state.counters["cpu_ms"] = (processcpu() - cpu) * 1000 / double(state.iterations());
    label(state, in, out);
    state.counters["peak_x"] = double(peakheap - before) / double(in.size());
    state.counters["peak_mib"] = double(peakheap - before) / double(1 << 20);
}

void refpackencode(benchmark::State& state) {
    encode(state, 0);
}
void refpackencode1thread(benchmark::State& state) {
    encode(state, 1);
}

Buffer zlibpack(const Buffer& in) {
    uLongf size = compressBound(uLong(in.size()));
    Buffer out(size);
    compress2(out.data(), &size, in.data(), uLong(in.size()), 6);
    out.resize(size);
    return out;
}

void zlibcompress6(benchmark::State& state) {
    const Buffer& in = input(state.range(0));
    std::size_t out = 0;
    for (auto _ : state) out = zlibpack(in).size();
    label(state, in, out);
}

const Buffer& packed(std::int64_t which) {
    static Buffer streams[4];
    if (streams[which].empty()) {
        SilentConsole console;
        nardex::ScopedHost host(nullptr, &console);
        streams[which] = refpackpack(input(which));
    }
    return streams[which];
}

// Decoding into a block made once, as memcpy, inflate and the walk write (or skip) theirs.
void refpackdecode(benchmark::State& state) {
    const Buffer& in = input(state.range(0));
    const Buffer& stream = packed(state.range(0));
    Buffer out(in.size() + nardex::decodeslack);
    for (auto _ : state) {
        if (!nardex::refpackdecodeto(stream.data(), stream.size(), out.data(), in.size())) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    label(state, in, stream.size());
}

// The whole front end: header, a new block for the output, decoding.
void decompressdata(benchmark::State& state) {
    const Buffer& in = input(state.range(0));
    const Buffer& stream = packed(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(nardex::decompressdata(stream.data(), stream.size()));
    label(state, in, stream.size());
}

// Every command read, literals passed over, nothing written: no decoder of the format can do less.
std::size_t commandwalk(const std::uint8_t* p, std::size_t length) {
    std::size_t pos = 5, produced = 0, distances = 0;
    while (pos < length) {
        const std::uint8_t b0 = p[pos];
        std::size_t literals, count = 0;
        if (b0 < 0x80) {
            literals = b0 & 3;
            count = ((b0 >> 2) & 7) + 3;
            distances += ((b0 & 0x60) << 3) + p[pos + 1];
            pos += 2;
        } else if (b0 < 0xC0) {
            literals = p[pos + 1] >> 6;
            count = (b0 & 0x3F) + 4;
            distances += ((p[pos + 1] & 0x3F) << 8) + p[pos + 2];
            pos += 3;
        } else if (b0 < 0xE0) {
            literals = b0 & 3;
            count = ((b0 & 0x0C) << 6) + p[pos + 3] + 5;
            distances += ((b0 & 0x10) << 12) + (p[pos + 1] << 8) + p[pos + 2];
            pos += 4;
        } else if (b0 < 0xFC) {
            literals = ((b0 & 0x1F) + 1) * 4;
            pos += 1;
        } else {
            produced += b0 & 3;
            break;
        }
        pos += literals;
        produced += literals + count;
    }
    return produced + distances;
}

void walkcommands(benchmark::State& state) {
    const Buffer& in = input(state.range(0));
    const Buffer& stream = packed(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(commandwalk(stream.data(), stream.size()));
    label(state, in, stream.size());
}

void copymemory(benchmark::State& state) {
    const Buffer& in = input(state.range(0));
    Buffer out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    label(state, in, in.size());
}

void zlibinflate(benchmark::State& state) {
    const Buffer& in = input(state.range(0));
    const Buffer stream = zlibpack(in);
    Buffer out(in.size());
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, stream.data(), uLong(stream.size()));
        benchmark::DoNotOptimize(out.data());
    }
    label(state, in, stream.size());
}

void inputs(benchmark::internal::Benchmark* b) {
    b->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(refpackencode)->Apply(inputs);
BENCHMARK(refpackencode1thread)->Apply(inputs);
BENCHMARK(zlibcompress6)->Apply(inputs);
BENCHMARK(refpackdecode)->Apply(inputs);
BENCHMARK(decompressdata)->Apply(inputs);
BENCHMARK(walkcommands)->Apply(inputs);
BENCHMARK(copymemory)->Apply(inputs);
BENCHMARK(zlibinflate)->Apply(inputs);

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
