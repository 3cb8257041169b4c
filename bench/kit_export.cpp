// The kit export of a 1024x512 kit from a 256 MiB archive to the picture in the kit exporter,
// against the same nardex1 /e and patcher2 runs alone. Run by hand: build/bin/kit_export_bench
// (makes a demo game under /tmp, removed at the end).
#include "spawn.h"

#include "core/folders.h"
#include "core/kitexportgraft.h"
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "workshop/kit_exporter_window.h"
#include "workshop/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path root = fs::temp_directory_path() / "kit_export_bench";
const std::string program = (root / "Demo Game" / "data").string();
// Brookvale United's home kit: 1024 x 512, in zdata_04.big.
const std::string texture = "playerkittexobj.texobj463104248046875__texture23__0_0_5.fsh";

bool makegame() {
    fs::remove_all(root);
    fs::create_directories(root);
    if (QProcess::execute(QStringLiteral(DEMOGAME_EXE), {QString::fromStdString(root.string()),
                                                         QStringLiteral("--archive-mib"), QStringLiteral("256")}) != 0)
        return false;
    const QString data = QString::fromStdString(program);
    QFile::copy(QStringLiteral(NARDEX1_EXE), data + QStringLiteral("/nardex1"));
    QFile::copy(QStringLiteral(PATCHER2_EXE), data + QStringLiteral("/patcher2"));
    const QDir shipped(QStringLiteral(DATA_FILES_DIR));
    for (const QString& name : shipped.entryList(QDir::Files)) QFile::copy(shipped.filePath(name), data + '/' + name);
    return true;
}

void BM_Nardex1AndPatcher2Alone(benchmark::State& state) {
    // The DDS the export grafts, made once from the archive's texture.
    runquiet({program + "/nardex1", "/e", "zdata_04.big", texture, texture}, program);
    QFile fsh(QString::fromStdString(program + "/" + texture));
    QFile ddsTemplate(QString::fromStdString(program + "/conversion2GK.dds"));
    if (!fsh.open(QIODevice::ReadOnly) || !ddsTemplate.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no texture or template");
        return;
    }
    const auto graft =
        lw::kitexport::graftDds(fsh.readAll(), ddsTemplate.readAll(), *lw::kitexport::sizeClassOf(350052));
    QFile dds(QString::fromStdString(program + "/alone.dds"));
    if (!graft || !dds.open(QIODevice::WriteOnly) || dds.write(*graft) != graft->size()) {
        state.SkipWithError("no DDS");
        return;
    }
    dds.close();
    for (auto _ : state) {
        if (runquiet({program + "/nardex1", "/e", "zdata_04.big", texture, texture}, program) < 0 ||
            runquiet({program + "/patcher2", "alone.dds"}, program) < 0)
            state.SkipWithError("a tool failed");
    }
}

void BM_ExportToKitExporter(benchmark::State& state) {
    lw::ScriptedDialogs dialogs;
    lw::setDialogs(&dialogs);
    lw::Form5 form;
    form.Timer1->stop();
    form.Timer2->stop();
    form.Combo2->setCurrentIndex(form.Combo2->findData(5));
    form.Combo3->setCurrentIndex(0);
    for (auto _ : state) {
        form.Command31_Click();
        if (!dialogs.messages().isEmpty() || !form.form2() || form.form2()->pic1->pixmap().width() != 1024) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_Nardex1AndPatcher2Alone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ExportToKitExporter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!makegame()) return 1;
    lw::setProgramFolder(QString::fromStdString(program));
    lw::SettingsStore store(QString::fromStdString((root / "settings").string()));
    lw::setSettingsStore(&store);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(root);
    return 0;
}
