// Speed of MAKE A KIT's tool sequence on a 512x256 kit whose archive holds 256 MiB: extraction,
// patcher, the FSH texture from the template, insertion and one rebuild of the archive, against
// copying that archive once with `cp` (and with `cp` and a flush to disk). The demo game is generated at run time in a temporary
// folder and removed afterwards.
#include "spawn.h"

#include "core/kitfsh.h"
#include "core/kittarget.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

QByteArray readfile(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writefile(const fs::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct Workspace {
    fs::path root = fs::temp_directory_path() / ("makekit-bench-" + std::to_string(::getpid()));
    fs::path data = root / "Demo Game" / "data";
    std::string texture = lw::KitTextureName(0, 1).toStdString(); // in zdata_04.big
    Workspace() {
        fs::create_directories(root);
        if (runquiet({DEMOGAME_EXE, root.string(), "--archive-mib", "256"}, root) < 0) return;
        fs::copy_file(fs::path(DATA_FILES_DIR) / "template0.fsh", data / "template0.fsh");
        QImage kit(512, 256, QImage::Format_RGB32);
        kit.fill(QColor(30, 80, 200));
        kit.save(QString::fromStdString((data / "camiseta.bmp").string()), "BMP");
    }
    ~Workspace() { fs::remove_all(root); }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

bool makekit(const Workspace& w) {
    const std::string big = "zdata_04.big";
    fs::remove(w.data / w.texture);
    if (runquiet({NARDEX1_EXE, "/e", big, w.texture, w.texture}, w.data) < 0) return false;
    fs::remove(w.data / "camiseta.dds");
    if (runquiet({PATCHER_EXE, "-file", "camiseta.bmp", "-dxt1"}, w.data) < 0) return false;
    const lw::Result<QByteArray, QString> fsh =
        lw::BuildKitFsh(lw::KitClass::Normal, readfile(w.data / "camiseta.dds"), readfile(w.data / "template0.fsh"),
                        [] { return QRandomGenerator::global()->generateDouble(); });
    if (!fsh || !writefile(w.data / "template.fsh.nuevo", *fsh)) return false;
    fs::rename(w.data / "template.fsh.nuevo", w.data / w.texture);
    if (runquiet({NARDEX1_EXE, "/i", big, w.texture, w.texture, "/c"}, w.data) < 0) return false;
    return runquiet({NARDEX1_EXE, "/r", big}, w.data) >= 0;
}

void BM_make_kit_with_rebuild(benchmark::State& state) {
    Workspace& w = workspace();
    for (auto _ : state) {
        settle(state);
        if (!makekit(w)) state.SkipWithError("a step failed");
    }
}

void BM_cp_archive(benchmark::State& state) {
    Workspace& w = workspace();
    copyrun(state, w.data / "zdata_04.big", w.data / "copy.big", false);
}

// The copy flushed to disk as well, as every archive change of the tool sequence is.
void BM_cp_archive_and_sync(benchmark::State& state) {
    Workspace& w = workspace();
    copyrun(state, w.data / "zdata_04.big", w.data / "copy.big", true);
}

BENCHMARK(BM_cp_archive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_cp_archive_and_sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_make_kit_with_rebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
