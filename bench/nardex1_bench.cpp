// nardex1 /i and /r on a 256 MiB BIG archive against copying the archive with cp, and against the
// floor of a durable rewrite (cp, flush, rename over the archive, flush of the folder), which every
// change of an archive pays. Each run starts with no dirty pages of earlier runs. Run by hand:
// build/bin/nardex1_bench (uses a folder under /tmp, removed at the end).
#include "gameformats/bigfiles.h"
#include "spawn.h"

#include "host/host.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path folder = fs::temp_directory_path() / "nardex1_bench";
const fs::path archive = folder / "zdata_04.big";

class Quiet : public nardex::Console {
public:
    void write(std::string_view) override {}
};

// 256 MiB in 256 members of 1 MiB, plus the kit member the insertion replaces.
void makearchive() {
    fs::create_directories(folder);
    std::vector<nardex::packentry> members;
    for (int i = 0; i < 256; ++i) {
        nardex::packentry e;
        e.name = "data/sceneassets/asset" + std::to_string(i) + ".bin";
        e.size = 1 << 20;
        members.push_back(e);
    }
    members.push_back(kittools::bigMember("kit.fsh", kittools::Bytes(87888, 7)));
    kittools::writeBigFile(archive.string(), members, [](const nardex::packentry& e, nardex::PackSink& out) {
        if (e.data) return kittools::memberData(e, out);
        kittools::Bytes chunk(e.size, std::uint8_t(e.name.size() * 13));
        out.write(chunk.data(), chunk.size());
        return true;
    });
    kittools::Bytes kit(87873, 9);
    nardex::savefile((folder / "kit.fsh").string(), kit.data(), kit.size());
}

void BM_CopyArchive(benchmark::State& state) {
    copyrun(state, archive, folder / "copy.big", false);
}
// The same copy put in the archive's place by a rename, without a flush.
void BM_CopyAndReplaceArchive(benchmark::State& state) {
    for (auto _ : state) {
        settle(state);
        if (copyandreplace(archive, archive, false) < 0) state.SkipWithError("cp or rename failed");
    }
}
void BM_DurableRewriteFloor(benchmark::State& state) {
    for (auto _ : state) {
        settle(state);
        if (copyandreplace(archive, archive, true) < 0) state.SkipWithError("durable copy failed");
    }
}
void BM_Nardex1Insert(benchmark::State& state) {
    long rss = 0;
    for (auto _ : state) {
        settle(state);
        rss = runquiet({NARDEX1_EXE, "/i", "zdata_04.big", "kit.fsh", "kit.fsh", "/c"}, folder);
    }
    report(state, rss);
}
// A compact archive is left as it is, so each run first gives the archive 1 MiB of free space
// at its end (as a member shrunk in place leaves it), which the rebuild must drop.
void BM_Nardex1Rebuild(benchmark::State& state) {
    const std::uintmax_t compact = fs::file_size(archive);
    long rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::resize_file(archive, compact + (1 << 20), ec);
        if (ec) state.SkipWithError("resize failed");
        state.ResumeTiming();
        settle(state);
        rss = runquiet({NARDEX1_EXE, "/r", "zdata_04.big"}, folder);
        if (fs::file_size(archive, ec) != compact) state.SkipWithError("the rebuild kept the free space");
    }
    report(state, rss);
}

BENCHMARK(BM_CopyArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CopyAndReplaceArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DurableRewriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Nardex1Insert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Nardex1Rebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    Quiet quiet;
    nardex::ScopedHost host(nullptr, &quiet);
    makearchive();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
