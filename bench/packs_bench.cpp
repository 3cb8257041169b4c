// Speed of the pack commands on a generated 256 MiB BIG with 20000 members, against the same
// work done by `cp`: listing reads only the directory (compared with a pack of the same names
// and 1-byte members), extraction of every member, and replacing one member (compared with a
// copy flushed to disk and renamed over the original, the floor of a durable rewrite). The packs are
// generated at run time in a temporary folder and removed afterwards. Each run reports the peak
// memory of the nardex process (maxrss_kib).
#include "bigpackgen.h"
#include "spawn.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int members = 20000;
constexpr std::uint64_t packbytes = 256ULL << 20;

struct Workspace {
    fs::path dir = fs::temp_directory_path() / ("packs-bench-" + std::to_string(::getpid()));
    fs::path big = dir / "big.big";
    fs::path tiny = dir / "tiny.big";
    Workspace() {
        fs::create_directories(dir);
        writebig(big, members, static_cast<std::uint32_t>(packbytes / members));
        writebig(tiny, members, 1);
        std::ofstream(dir / "00042.bin", std::ios::binary) << std::string(packbytes / members, 'r');
    }
    ~Workspace() { fs::remove_all(dir); }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

void BM_list_big(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) rss = runquiet({NARDEX_EXE, "-l", w.big.string()}, w.dir);
    report(state, rss);
}

void BM_list_tiny_members(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) rss = runquiet({NARDEX_EXE, "-l", w.tiny.string()}, w.dir);
    report(state, rss);
}

void BM_unpack_all(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(w.dir / "out");
        fs::create_directories(w.dir / "out");
        ::sync();
        state.ResumeTiming();
        rss = runquiet({NARDEX_EXE, "-u", w.big.string()}, w.dir / "out");
    }
    report(state, rss);
}

void BM_cp_pack(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) {
        settle(state);
        rss = runquiet({"/bin/cp", w.big.string(), (w.dir / "copy.big").string()}, w.dir);
    }
    report(state, rss);
}

// The same member bytes as files: what `cp` takes to copy the extracted tree.
void BM_cp_unpacked_tree(benchmark::State& state) {
    Workspace& w = workspace();
    if (!fs::exists(w.dir / "out")) {
        fs::create_directories(w.dir / "out");
        runquiet({NARDEX_EXE, "-u", w.big.string()}, w.dir / "out");
    }
    long rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(w.dir / "tree");
        ::sync();
        state.ResumeTiming();
        rss = runquiet({"/bin/cp", "-r", (w.dir / "out").string(), (w.dir / "tree").string()}, w.dir);
    }
    report(state, rss);
}

// A safe copy: cp to a new file, then renamed over the old copy (what a pack rewrite does).
void BM_cp_and_rename(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) {
        settle(state);
        rss = copyandreplace(w.big, w.dir / "copy.big", false);
    }
    report(state, rss);
}

// The floor of a durable rewrite (spawn.h), which every pack rewrite must pay.
void BM_cp_fsync_and_rename(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) {
        settle(state);
        rss = copyandreplace(w.big, w.dir / "copy.big", true);
    }
    report(state, rss);
}

void BM_replace_one(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) {
        settle(state);
        rss = runquiet({NARDEX_EXE, "-p", w.big.string(), "00042.bin"}, w.dir);
    }
    report(state, rss);
}

BENCHMARK(BM_list_big)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_list_tiny_members)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cp_pack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_unpack_all)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cp_unpacked_tree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cp_and_rename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cp_fsync_and_rename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_replace_one)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
