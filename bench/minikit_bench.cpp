// Speed of one minikit import (the whole job as the importer window runs it: nardex1 and nardex on
// the team's pack, kits.big rewritten with the new pack) into a kits.big of 64 MiB, against copying
// that kits.big once with `cp` (and with `cp` and a flush to disk). The demo game is generated at
// run time in a temporary folder and removed afterwards.
#include "spawn.h"

#include "core/folders.h"
#include "frame/archiveruns.h"
#include "jobs/importminikit.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int fillerMembers = 60; // of 1 MiB each, beside the demo game's team packs

struct Workspace {
    fs::path root = fs::temp_directory_path() / ("minikit-bench-" + std::to_string(::getpid()));
    fs::path data = root / "Demo Game" / "data";
    fs::path kits = data / "gui" / "kits";
    fs::path bitmap = root / "red.bmp";
    bool ready = false;

    Workspace() {
        fs::create_directories(root);
        if (runquiet({DEMOGAME_EXE, root.string(), "--archive-mib", "0"}, root) < 0) return;
        for (const char* name : {"minikit.fsh", "kit.fsh"})
            fs::copy_file(fs::path(DATA_FILES_DIR) / "gui" / "kits" / name, kits / name);
        fs::create_symlink(NARDEX_EXE, data / "nardex");
        fs::create_symlink(NARDEX1_EXE, data / "nardex1");
        // Filler members so kits.big holds 64 MiB.
        std::vector<std::string> args = {NARDEX_EXE, "-p", "kits.big"};
        const std::string block(1 << 20, '\x5a');
        for (int i = 0; i < fillerMembers; ++i) {
            const std::string name = "asset" + std::to_string(i) + ".bin";
            std::ofstream(kits / name, std::ios::binary) << block;
            args.push_back(name);
        }
        if (runquiet(args, kits) < 0) return;
        for (int i = 0; i < fillerMembers; ++i) fs::remove(kits / ("asset" + std::to_string(i) + ".bin"));
        QImage red(128, 256, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(QString::fromStdString(bitmap.string()), "BMP");
        lw::setProgramFolder(QString::fromStdString(data.string()));
        ready = true;
    }
    ~Workspace() { fs::remove_all(root); }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

bool import(const Workspace& w) {
    const lw::MinikitOutcome outcome =
        lw::importMinikit({5, 1, QString::fromStdString(w.bitmap.string())}, lw::runTool);
    return outcome.imported;
}

void BM_cp_kits_big(benchmark::State& state) {
    Workspace& w = workspace();
    state.counters["kits_big_mib"] = double(fs::file_size(w.kits / "kits.big")) / (1 << 20);
    copyrun(state, w.kits / "kits.big", w.root / "copy.big", false);
}

// The copy flushed to disk as well, as the import's rewrite of kits.big is.
void BM_cp_kits_big_and_sync(benchmark::State& state) {
    Workspace& w = workspace();
    copyrun(state, w.kits / "kits.big", w.root / "copy.big", true);
}

// An import after the first: the backup of kits.big exists.
void BM_minikit_import(benchmark::State& state) {
    Workspace& w = workspace();
    if (!w.ready || !import(w)) state.SkipWithError("the import failed");
    for (auto _ : state) {
        settle(state);
        if (!import(w)) state.SkipWithError("the import failed");
    }
}

// The first import, which copies kits.big to kits.big.bak before changing it.
void BM_minikit_first_import(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(w.kits / "kits.big.bak");
        state.ResumeTiming();
        settle(state);
        if (!w.ready || !import(w)) state.SkipWithError("the import failed");
    }
}

BENCHMARK(BM_cp_kits_big)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cp_kits_big_and_sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_minikit_import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_minikit_first_import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the launcher waits in an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
