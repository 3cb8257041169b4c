// nardex1 /i and /r on a 256 MiB BIG archive against copying the archive with cp. Run by hand:
// build/bin/nardex1_bench (uses a folder under /tmp, removed at the end).
#include "bigfiles.h"

#include "host/host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path folder = fs::temp_directory_path() / "nardex1_bench";
const std::string archive = (folder / "zdata_04.big").string();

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
    members.push_back(kittools::bigmember("kit.fsh", kittools::Bytes(87888, 7)));
    kittools::writebigfile(archive, members, [](const nardex::packentry& e, nardex::PackSink& out) {
        if (e.data) return kittools::memberdata(e, out);
        kittools::Bytes chunk(e.size, std::uint8_t(e.name.size() * 13));
        out.write(chunk.data(), chunk.size());
        return true;
    });
    kittools::Bytes kit(87873, 9);
    nardex::savefile((folder / "kit.fsh").string(), kit.data(), kit.size());
}

void shell(benchmark::State& state, const std::string& command) {
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}

void BM_CopyArchive(benchmark::State& state) {
    shell(state, "cp '" + archive + "' '" + archive + ".copy' && rm '" + archive + ".copy'");
}
// The same copy put in the archive's place by a rename, as every safe rewrite must: on ext4 the
// rename over an existing file first writes the new file's data out (auto_da_alloc).
void BM_CopyAndReplaceArchive(benchmark::State& state) {
    shell(state, "cp '" + archive + "' '" + archive + ".copy' && mv '" + archive + ".copy' '" + archive + "'");
}
void BM_Nardex1Insert(benchmark::State& state) {
    shell(state, "cd '" + folder.string() + "' && '" NARDEX1_EXE "' /i zdata_04.big kit.fsh kit.fsh /c >/dev/null");
}
void BM_Nardex1Rebuild(benchmark::State& state) {
    shell(state, "cd '" + folder.string() + "' && '" NARDEX1_EXE "' /r zdata_04.big >/dev/null");
}

BENCHMARK(BM_CopyArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CopyAndReplaceArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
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
