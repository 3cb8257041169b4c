// Speed of "-makepatch" over two copies of a generated 256 MiB BIG with 20000 members, 50 of them
// changed, against `cmp` reading both packs whole (the same pack and an identical copy, so it
// does not stop at a first difference). The packs are generated at run time in a temporary
// folder and removed afterwards; the page cache is warmed before the runs.
#include "bigpackgen.h"
#include "spawn.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int members = 20000;
constexpr int changed = 50;
constexpr std::uint32_t membersize = (256U << 20) / members;

struct Workspace {
    fs::path dir = fs::temp_directory_path() / ("makepatch-bench-" + std::to_string(::getpid()));
    Workspace() {
        fs::create_directories(dir / "ref");
        const std::uint32_t data = writebig(dir / "big.big", members, membersize);
        fs::copy_file(dir / "big.big", dir / "ref" / "big.big");
        // Changed members spread over the pack: one byte of every 400th member.
        std::fstream current(dir / "big.big", std::ios::binary | std::ios::in | std::ios::out);
        const std::uint32_t padded = (membersize + 3) & ~3u;
        for (int i = 0; i < changed; ++i) {
            current.seekp(data + static_cast<std::streamoff>(padded) * (i * (members / changed)) + 7);
            current.put('\x7F');
        }
        current.close();
        fs::copy_file(dir / "big.big", dir / "same.big");
        std::ofstream(dir / "info.txt") << "!message\nbenchmark patch\n!message\nbig.big\n";
        for (const char* pack : {"big.big", "ref/big.big", "same.big"})
            runquiet({"/bin/cat", (dir / pack).string()}, dir);
    }
    ~Workspace() { fs::remove_all(dir); }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

void BM_cmp_packs(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state)
        rss = runquiet({"/usr/bin/cmp", (w.dir / "big.big").string(), (w.dir / "same.big").string()}, w.dir);
    report(state, rss);
}

void BM_makepatch(benchmark::State& state) {
    Workspace& w = workspace();
    long rss = 0;
    for (auto _ : state) {
        rss = runquiet({NARDEX_EXE, "-makepatch", "info.txt", "patch.big", "ref/"}, w.dir);
        state.PauseTiming();
        if (fs::file_size(w.dir / "patch.big") < changed * membersize) state.SkipWithError("patch incomplete");
        fs::remove(w.dir / "patch.big");
        ::sync();
        state.ResumeTiming();
    }
    report(state, rss);
}

BENCHMARK(BM_cmp_packs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_makepatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
