// The kit preview and the kit export driven through the main window's buttons on a generated
// demo game, with the real renderer stand-in, nardex1 and patcher2 (behind wrappers that log
// what they are asked and what they show); dialogs and keys answered by the test.
#include "core/folders.h"
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/keystate.h"
#include "frame/launcher.h"
#include "workshop/kit_exporter_window.h"
#include "workshop/main_window.h"
#include "workshop/window_processes.h"

#include "apptesthelpers.h"
#include "faultlayer.h"
#include "gameformats/dds.h"
#include "gameformats/fshlayout.h"
#include "kittextureimages.h"
#include "makekittesthelpers.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

using namespace lw;

namespace {

const QString missingKit = QStringLiteral("This Kit does not exist in FIFA 2004");
constexpr int escapeKey = 0x1B;

using lwtest::changed;
using lwtest::decodeKit;
using lwtest::kitPrefix;
using lwtest::logLines;
using lwtest::readAll;
using lwtest::writeAll;
using lwtest::writeScript;

QByteArray toBytes(const kittools::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

kittools::Bytes fromBytes(const QByteArray& bytes) {
    return kittools::Bytes(bytes.begin(), bytes.end());
}

// Colours that 5-6-5 holds exactly, in 4-pixel-aligned stripes: DXT1 keeps them as they are.
QImage stripes565(int width, int height) {
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(0, 0, 255),    qRgb(255, 255, 255),
                            qRgb(0, 0, 0),   qRgb(255, 255, 0), qRgb(132, 65, 197), qRgb(16, 146, 66)};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colours[(x / 64 + y / 64) % 8]);
    return image;
}

// A TGA header of the given size and bits per pixel, uncompressed true colour.
QByteArray tgaHeader(int width, int height, int depth) {
    QByteArray header(18, '\0');
    header[2] = 2;
    header[12] = char(width & 0xFF);
    header[13] = char(width >> 8);
    header[14] = char(height & 0xFF);
    header[15] = char(height >> 8);
    header[16] = char(depth);
    return header;
}

std::vector<std::string> cmdline(qint64 pid) {
    const QByteArray raw = readAll(QStringLiteral("/proc/%1/cmdline").arg(pid));
    std::vector<std::string> words;
    for (const QByteArray& word : raw.split('\0')) words.emplace_back(word.toStdString());
    if (!words.empty() && words.back().empty()) words.pop_back();
    return words;
}

} // namespace

class KitViews : public QObject, public lwtest::WindowFixture {
    Q_OBJECT

private:
    // Renderers under our temporary game folder (only those are ever ended).
    QList<ProcessEntry> ourRenderers() const {
        QList<ProcessEntry> ours;
        for (const ProcessEntry& entry : listProcesses())
            if (entry.name.startsWith(root_->path()) && isRendererName(entry.name)) ours.append(entry);
        return ours;
    }

    std::unique_ptr<Form5> start() {
        auto form = startMainWindow();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        return form;
    }

    // Team by its name, kit type by its index; referee mode off.
    void choose(Form5& form, const QString& team, int kitType) {
        lwtest::setTicked(form.Check2, false);
        form.Combo2->setCurrentIndex(form.Combo2->findText(team));
        QVERIFY(form.Combo2->currentIndex() >= 0);
        form.Combo3->setCurrentIndex(kitType);
    }

    // A kit texture of the class-1 layout from a bitmap, the way MAKE A KIT builds one: patcher's
    // DXT1 chain behind the template's headers.
    QByteArray kitFromBitmap(const QImage& bitmap) {
        QTemporaryDir work;
        bitmap.save(work.filePath(QStringLiteral("kit.bmp")), "BMP");
        QProcess patcher;
        patcher.setWorkingDirectory(work.path());
        patcher.start(QStringLiteral(PATCHER_EXE),
                      {QStringLiteral("-file"), QStringLiteral("kit.bmp"), QStringLiteral("-dxt1")});
        if (!patcher.waitForFinished(60000) || patcher.exitCode() != 0) return {};
        const kittools::Bytes dds = fromBytes(readAll(work.filePath(QStringLiteral("kit.dds"))));
        if (dds.size() <= kittools::dds::headersize) return {};
        const kittools::Bytes chain(dds.begin() + kittools::dds::headersize, dds.end());
        return toBytes(kittools::buildKitTexture(kittools::template0Layout(), chain, "12345678"));
    }

    QByteArray archived(const QString& archive, const QString& entry) {
        QTemporaryDir work;
        QProcess tool;
        tool.setWorkingDirectory(program());
        tool.start(QStringLiteral(NARDEX1_EXE),
                   {QStringLiteral("/e"), archive, entry, work.filePath(QStringLiteral("entry.fsh"))});
        tool.waitForFinished(60000);
        return readAll(work.filePath(QStringLiteral("entry.fsh")));
    }

    QString rendererLogPath() const { return root_->filePath(QStringLiteral("renderer.log")); }
    // What the renderers said they show, and the command lines nardex1 was run with.
    QStringList rendererLog() const { return logLines(rendererLogPath()); }
    QStringList toolLog() const { return logLines(file(QStringLiteral("tools.log"))); }

    // Every file of the game folder by its relative path, but for the export's work files, the
    // kit jobs' empty lock file and the tool log, which an export may write.
    QMap<QString, QByteArray> gameFiles() const {
        const QStringList work = {file(QStringLiteral("conversion.fsh")), file(QStringLiteral("conversiona.dds")),
                                  file(QStringLiteral("test.tga")), file(QStringLiteral("tools.log")),
                                  file(QStringLiteral("loomwright.lock"))};
        QMap<QString, QByteArray> files;
        for (QDirIterator it(game(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            if (!work.contains(path)) files.insert(QDir(game()).relativeFilePath(path), readAll(path));
        }
        return files;
    }

    // Clicks `button` and, once our renderer runs, calls `whileRunning` with it and presses the key
    // the key watch ends it on. True when a renderer ran and none is left after the click returned.
    bool previewUntilKeyWatch(QPushButton* button, const std::function<void(const ProcessEntry&)>& whileRunning) {
        bool ran = false;
        QTimer watch;
        QElapsedTimer clock;
        clock.start();
        connect(&watch, &QTimer::timeout, this, [&] {
            const QList<ProcessEntry> running = ourRenderers();
            if (running.isEmpty()) {
                if (clock.elapsed() > 30000) watch.stop(); // the click must have returned by now
                return;
            }
            watch.stop();
            ran = true;
            whileRunning(running.first());
            keys_.press(escapeKey);
        });
        watch.start(50);
        QTest::mouseClick(button, Qt::LeftButton);
        const bool ended = ourRenderers().isEmpty();
        keys_.release(escapeKey);
        return ran && ended;
    }

private slots:
    void init() {
        setUpWindows(1);
        if (QTest::currentTestFailed()) return;
        for (const auto& [from, to] : {std::pair{NARDEX1_EXE, "real-nardex1"}, {PATCHER2_EXE, "real-patcher2"}})
            QVERIFY(QFile::copy(QString::fromUtf8(from), file(QString::fromUtf8(to))));
        QVERIFY(writeScript(file(QStringLiteral("nardex1")), lwtest::toolWrapper("nardex1", "nardex1", 1)));
        // When the test leaves "spoil-test.tga", it takes the place of the picture patcher2 wrote.
        QVERIFY(
            writeScript(file(QStringLiteral("patcher2")),
                        "#!/bin/sh\ndir=$(dirname \"$0\")\n\"$dir/real-patcher2\" \"$@\" || exit\n"
                        "if [ -e \"$dir/spoil-test.tga\" ]; then cp \"$dir/spoil-test.tga\" \"$dir/test.tga\"; fi\n"));
        // The renderer keeps its own name on its command line and tells the log what it shows.
        QVERIFY(QFile::copy(QStringLiteral(DRC_EXE), game() + QStringLiteral("/real-drc.exe")));
        QVERIFY(writeScript(game() + QStringLiteral("/drc.exe"),
                            "#!/bin/bash\nexec -a \"$0\" \"$(dirname \"$0\")/real-drc.exe\" \"$@\" >> '" +
                                QFile::encodeName(rendererLogPath()) + "'\n"));
        installShippedFiles();
        setWindowProcessSource([this] { return ourRenderers(); });
    }

    void cleanup() {
        for (const ProcessEntry& entry : ourRenderers()) ::kill(pid_t(entry.pid), SIGKILL);
        tearDownWindows();
    }

    void previewOfAKitInNeitherPlaceShowsTheMessageAndStartsNothing() {
        auto form = start();
        choose(*form, QStringLiteral("Castlemoor Athletic"), 0);
        const QByteArray script = readAll(file(QStringLiteral("cmn/be/drcscr.big")));
        const QByteArray view = readAll(file(QStringLiteral("cmn/be/drcscr.bin")));
        QTest::mouseClick(form->Command7, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList{missingKit});
        QCOMPARE(readAll(file(QStringLiteral("cmn/be/drcscr.big"))), script);
        QByteArray viewed = view;
        viewed[5056] = viewed[5076] = char(145);
        QCOMPARE(readAll(file(QStringLiteral("cmn/be/drcscr.bin"))), viewed);
        QVERIFY(!form->Timer1->isActive());
        QVERIFY(ourRenderers().isEmpty());
    }

    void previewStartsTheRendererUntilTheKeyWatchEndsIt() {
        auto form = start();
        // A goalkeeper kit that lies only loose in the game folder.
        choose(*form, QStringLiteral("Castlemoor Athletic"), 4);
        const QString texture = kitPrefix + QStringLiteral("2_0_7.fsh");
        QVERIFY(writeAll(game() + QLatin1Char('/') + texture, kitFromBitmap(stripes565(512, 256))));
        lwtest::typeInto(form->Combo1, QStringLiteral("800x600"));
        lwtest::setTicked(form->Check1, true);
        const QByteArray script = readAll(file(QStringLiteral("cmn/be/drcscr.big")));

        std::vector<std::string> words;
        QString workingFolder;
        QStringList messagesDuring;
        const bool ended = previewUntilKeyWatch(form->Command6, [&](const ProcessEntry& renderer) {
            words = cmdline(renderer.pid);
            workingFolder = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(renderer.pid)).symLinkTarget();
            // A second view button while the renderer runs starts no second renderer.
            QVERIFY(!form->Command5->isEnabled());
            QTest::mouseClick(form->Command5, Qt::LeftButton);
            messagesDuring = dialogs_.messages();
            QCOMPARE(ourRenderers().size(), 1);
        });

        QVERIFY(ended);
        QCOMPARE(messagesDuring, QStringList());
        QVERIFY(form->Command5->isEnabled());
        QCOMPARE(workingFolder, game());
        const std::vector<std::string> expected = {(game() + QStringLiteral("/drc.exe")).toStdString(),
                                                   "-skip_fe=1",
                                                   "REF_HEAD_OVERRIDE=104",
                                                   "NOLOSSFOCUS=1",
                                                   "windowed",
                                                   "RESOLUTION=800x600x32",
                                                   "AUDIO=0",
                                                   "SGR_DISABLE_PERFORMANCE_STATS",
                                                   "=",
                                                   "1",
                                                   "RENDER_QUALITY",
                                                   "=2",
                                                   "home_team=7",
                                                   "away_team=7",
                                                   "STADIUM_MODEL=89",
                                                   "Home_kit=2",
                                                   "REF_KIT_OVERRIDE=6008"};
        QCOMPARE(words, expected);
        QCOMPARE(form->CmdLine, game() + QStringLiteral("/drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1 "
                                                        "windowed RESOLUTION=800x600x32 AUDIO=0 "
                                                        "SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 "
                                                        "home_team=7 away_team=7 STADIUM_MODEL=89 Home_kit=2 "
                                                        "REF_KIT_OVERRIDE=6008"));
        // Scripts: the last view written, goalkeeper class 2 in all four places, lengths kept.
        const QByteArray view = readAll(file(QStringLiteral("cmn/be/drcscr.bin")));
        QCOMPARE(int(quint8(view[5056])), 159);
        QCOMPARE(int(quint8(view[5076])), 159);
        QByteArray classed = script;
        for (int at : {1549, 3173, 4797, 6421}) classed[at] = 2;
        QCOMPARE(readAll(file(QStringLiteral("cmn/be/drcscr.big"))), classed);
    }

    void previewOfAnArchivedKit_data() {
        QTest::addColumn<bool>("loose");      // a copy lies loose in the game folder too
        QTest::addColumn<bool>("left");       // an earlier job left a copy in the program folder
        QTest::addColumn<bool>("extracted");  // nardex1 takes the kit out of the archive
        QTest::addColumn<bool>("shownLoose"); // the renderer shows the loose copy, else the archive's
        QTest::newRow("archive only") << false << false << true << false;
        // The renderer looks for a loose kit before the archives, as the game does.
        QTest::newRow("archive and loose") << true << false << true << true;
        QTest::newRow("copy left in the program folder") << false << true << false << false;
    }
    void previewOfAnArchivedKit() {
        QFETCH(bool, loose);
        QFETCH(bool, left);
        QFETCH(bool, extracted);
        QFETCH(bool, shownLoose);
        auto form = start();
        choose(*form, QStringLiteral("Dunmere City"), 0);
        const QString texture = kitPrefix + QStringLiteral("0_0_12.fsh");
        const QByteArray inArchive = archived(QStringLiteral("zdata_04.big"), texture);
        QVERIFY(!inArchive.isEmpty());
        const QByteArray other = kitFromBitmap(stripes565(512, 256));
        if (loose) QVERIFY(writeAll(game() + QLatin1Char('/') + texture, other));
        if (left) QVERIFY(writeAll(file(texture), other));
        lwtest::typeInto(form->Combo1, QStringLiteral("800x600"));

        // The renderer is ended only once it has said what it shows: on a loaded machine it may be
        // running for a while before it gets there.
        QVERIFY(previewUntilKeyWatch(
            form->Command2, [&](const ProcessEntry&) { QTRY_VERIFY_WITH_TIMEOUT(!rendererLog().isEmpty(), 20000); }));
        QCOMPARE(dialogs_.messages(), QStringList());
        QCOMPARE(toolLog(),
                 extracted ? QStringList{QStringLiteral("nardex1 /e zdata_04.big %1 %1").arg(texture)} : QStringList());
        // The archive's copy in the program folder, or the earlier one kept as it was.
        QCOMPARE(readAll(file(texture)), extracted ? inArchive : other);
        const QString source = shownLoose ? game() + QLatin1Char('/') + texture : file(QStringLiteral("zdata_04.big"));
        QCOMPARE(rendererLog(), QStringList{QStringLiteral("drc.exe: showing %1 from %2").arg(texture, source)});
    }

    void previewRefusalsWriteNothing_data() {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("binLength");
        QTest::addColumn<int>("bigLength");
        QTest::addColumn<int>("archiveLength"); // zdata_04.big, which holds the kit, cut to this length
        QTest::newRow("resolution not digits x digits") << "800x600;rm" << -1 << -1 << -1;
        QTest::newRow("resolution of no pixels") << "0x0" << -1 << -1 << -1;
        QTest::newRow("resolution no pixels wide") << "0x600" << -1 << -1 << -1;
        QTest::newRow("resolution no pixels high") << "800x0" << -1 << -1 << -1;
        QTest::newRow("view script too short") << "800x600" << 5076 << -1 << -1;
        QTest::newRow("kit class script too short") << "800x600" << -1 << 6421 << -1;
        QTest::newRow("archive cut short") << "800x600" << -1 << -1 << 500000;
    }
    void previewRefusalsWriteNothing() {
        QFETCH(QString, resolution);
        QFETCH(int, binLength);
        QFETCH(int, bigLength);
        QFETCH(int, archiveLength);
        const QString bin = file(QStringLiteral("cmn/be/drcscr.bin"));
        const QString big = file(QStringLiteral("cmn/be/drcscr.big"));
        const QString archive = file(QStringLiteral("zdata_04.big"));
        if (binLength >= 0) QVERIFY(writeAll(bin, readAll(bin).left(binLength)));
        if (bigLength >= 0) QVERIFY(writeAll(big, readAll(big).left(bigLength)));
        if (archiveLength >= 0) QVERIFY(writeAll(archive, readAll(archive).left(archiveLength)));
        const QByteArray binBefore = readAll(bin), bigBefore = readAll(big);
        auto form = start();
        choose(*form, QStringLiteral("Dunmere City"), 0);
        const QMap<QString, QByteArray> before = gameFiles();
        lwtest::typeInto(form->Combo1, resolution);
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        QCOMPARE(dialogs_.messages().size(), 1);
        if (resolution != QLatin1String("800x600"))
            QCOMPARE(dialogs_.messages().first(),
                     QStringLiteral("\"%1\" is not a screen resolution. Give it as width x height in pixels, "
                                    "for example 800x600.")
                         .arg(resolution));
        if (archiveLength >= 0)
            QCOMPARE(dialogs_.messages().first(),
                     QStringLiteral("zdata_04.big cannot be read: couldn't scan packfile 'zdata_04.big'."));
        QCOMPARE(readAll(bin), binBefore);
        QCOMPARE(readAll(big), bigBefore);
        QCOMPARE(changed(before, gameFiles()), QStringList());
        QVERIFY(!QFileInfo::exists(file(kitPrefix + QStringLiteral("0_0_12.fsh"))));
        QVERIFY(ourRenderers().isEmpty());
    }

    // While the kit is taken out of its archive (and while the renderer runs), no control that
    // starts a job looks live.
    void viewsAndExportTurnTheirControlsOffBeforeTheirFirstToolRun_data() {
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview") << true;
        QTest::newRow("export") << false;
    }
    void viewsAndExportTurnTheirControlsOffBeforeTheirFirstToolRun() {
        QFETCH(bool, preview);
        auto form = start();
        choose(*form, QStringLiteral("Dunmere City"), 0);
        lwtest::typeInto(form->Combo1, QStringLiteral("800x600"));
        int runsSeen = 0;
        QStringList liveDuringARun;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (waitingRuns() == 0) return;
            ++runsSeen;
            for (QWidget* control : form->jobControls())
                if (control->isEnabled() && !liveDuringARun.contains(control->objectName()))
                    liveDuringARun.append(control->objectName());
        });
        watch.start(1);
        if (preview) {
            QVERIFY(previewUntilKeyWatch(form->Command2, [&](const ProcessEntry&) {
                QTRY_VERIFY_WITH_TIMEOUT(!rendererLog().isEmpty(), 20000);
            }));
        } else {
            QTest::mouseClick(form->Command31, Qt::LeftButton);
            QCOMPARE(dialogs_.messages(), QStringList());
        }
        watch.stop();
        QVERIFY(toolLog().size() >= 1);
        QVERIFY(runsSeen > 0);
        QCOMPARE(liveDuringARun, QStringList());
        for (QWidget* control : form->jobControls()) QVERIFY(control->isEnabled());
    }

    void exportShowsTheArchivedKitAndSavesItAsBmp() {
        auto form = start();
        choose(*form, QStringLiteral("Dunmere City"), 1);
        const QString texture = kitPrefix + QStringLiteral("1_0_12.fsh");
        const QByteArray inArchive = archived(QStringLiteral("zdata_04.big"), texture);
        QVERIFY(!inArchive.isEmpty());
        // A loose copy too: the archive's wins. A stale picture must not survive.
        QVERIFY(writeAll(game() + QLatin1Char('/') + texture, kitFromBitmap(stripes565(512, 256))));
        QVERIFY(writeAll(file(QStringLiteral("test.tga")), QByteArray(100, 'x')));

        QTest::mouseClick(form->Command31, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList());
        QVERIFY(form->form2());
        QVERIFY(form->form2()->isVisible());
        QCOMPARE(form->form2()->windowTitle(), QStringLiteral(" Kit Exporter"));
        QDir().mkpath(QStringLiteral(ARTIFACTS_DIR));
        QVERIFY(form->form2()->grab().save(QStringLiteral(ARTIFACTS_DIR "/kit_exporter.png")));
        const QImage shown = form->form2()->pic1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, decodeKit(inArchive));
        QCOMPARE(readAll(file(QStringLiteral("conversion.fsh"))), inArchive);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("conversiona.dds"))));
        QVERIFY(QFileInfo::exists(file(QStringLiteral("test.tga"))));
        for (QWidget* control : {static_cast<QWidget*>(form->Combo2), static_cast<QWidget*>(form->Combo3),
                                 static_cast<QWidget*>(form->Command30), static_cast<QWidget*>(form->Command31),
                                 static_cast<QWidget*>(form->Command32)})
            QVERIFY(control->isEnabled());

        // Save: a new file, then the same name again, declined and accepted.
        const QString saved = root_->filePath(QStringLiteral("kit.bmp"));
        dialogs_.nextFile(saved);
        QTest::mouseClick(form->form2()->Command1, Qt::LeftButton);
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), shown);
        QVERIFY(writeAll(saved, "mine"));
        dialogs_.nextFile(saved);
        dialogs_.nextAnswer(MsgAnswer::No);
        QTest::mouseClick(form->form2()->Command1, Qt::LeftButton);
        QCOMPARE(readAll(saved), QByteArray("mine"));
        dialogs_.nextFile(saved);
        dialogs_.nextAnswer(MsgAnswer::Yes);
        QTest::mouseClick(form->form2()->Command1, Qt::LeftButton);
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), shown);
        QCOMPARE(dialogs_.messages().size(), 2); // the two questions
        // Cancelled: nothing written.
        QTest::mouseClick(form->form2()->Command1, Qt::LeftButton);
        QCOMPARE(dialogs_.messages().size(), 2);

        // A name without an extension is saved with ".bmp", and the question is about that name.
        const QString bare = root_->filePath(QStringLiteral("exported"));
        dialogs_.nextFile(bare);
        QTest::mouseClick(form->form2()->Command1, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(bare));
        QCOMPARE(QImage(bare + QStringLiteral(".bmp")).convertToFormat(QImage::Format_RGB32), shown);
        QCOMPARE(dialogs_.messages().size(), 2);
        QVERIFY(writeAll(bare + QStringLiteral(".bmp"), "mine"));
        dialogs_.nextFile(bare);
        dialogs_.nextAnswer(MsgAnswer::No);
        QTest::mouseClick(form->form2()->Command1, Qt::LeftButton);
        QCOMPARE(dialogs_.messages().size(), 3);
        QVERIFY(dialogs_.messages().last().startsWith(QDir::toNativeSeparators(bare + QStringLiteral(".bmp "))));
        QCOMPARE(readAll(bare + QStringLiteral(".bmp")), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(bare));

        // A second export closes the window and opens a fresh one.
        QPointer<Form2> first = form->form2();
        QTest::mouseClick(form->Command31, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(form->form2());
    }

    void exportOfALooseKitKeeps565Colours() {
        auto form = start();
        choose(*form, QStringLiteral("Castlemoor Athletic"), 0);
        const QImage bitmap = stripes565(512, 256);
        QVERIFY(writeAll(game() + QLatin1Char('/') + kitPrefix + QStringLiteral("0_0_7.fsh"), kitFromBitmap(bitmap)));
        QTest::mouseClick(form->Command31, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList());
        QVERIFY(form->form2());
        QCOMPARE(form->form2()->pic1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), bitmap);
    }

    void exportOfALargeAndARefereeKit_data() {
        QTest::addColumn<QString>("team");
        QTest::addColumn<int>("kitType");
        QTest::addColumn<bool>("referee");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("texture");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large home kit") << "Brookvale United" << 0 << false << "zdata_04.big"
                                        << "0_0_5.fsh" << QSize(1024, 512);
        // The team list shows a team of the first archive; the export takes referee kits from the second.
        QTest::newRow("referee kit") << "Dunmere City" << 0 << true << "zdata_05.big"
                                     << "5_0_6008.fsh" << QSize(512, 256);
    }
    void exportOfALargeAndARefereeKit() {
        QFETCH(QString, team);
        QFETCH(int, kitType);
        QFETCH(bool, referee);
        QFETCH(QString, archive);
        QFETCH(QString, texture);
        QFETCH(QSize, size);
        auto form = start();
        choose(*form, team, kitType);
        lwtest::setTicked(form->Check2, referee);
        form->Combo4->setCurrentIndex(form->Combo4->findData(6008));
        QTest::mouseClick(form->Command31, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList());
        QCOMPARE(form->BigFile, archive);
        QVERIFY(form->form2());
        const QImage shown = form->form2()->pic1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), size);
        QCOMPARE(shown, decodeKit(archived(archive, kitPrefix + texture)));
        // Referee mode keeps the team list off after the export.
        QCOMPARE(form->Combo2->isEnabled(), !referee);
    }

    // In a folder the user cannot write to, the export of a kit the archive holds says why it
    // failed; the kit does exist.
    void exportInAFolderThatTakesNoFilesSaysWhy() {
        auto form = start();
        choose(*form, QStringLiteral("Dunmere City"), 0);
        nardex::test::FaultLayer refusing(nardex::test::FaultStep::createTemp);
        const durable::ScopedFileLayer readOnly(refusing);
        // The tool, another process, cannot write its file there either.
        QVERIFY(writeAll(file(QStringLiteral("fail-nardex1")), QByteArray()));
        const QMap<QString, QByteArray> before = gameFiles();

        QTest::mouseClick(form->Command31, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(),
                 QStringList{QStringLiteral("The kit could not be taken out of zdata_04.big: no file can be made in "
                                            "%1: Permission denied")
                                 .arg(program())});
        QVERIFY(!form->form2());
        QCOMPARE(changed(before, gameFiles()), QStringList());
        QVERIFY(form->Command31->isEnabled());
    }

    void exportFailuresAreReportedAndChangeNothing_data() {
        QTest::addColumn<int>("looseLength");    // -1: no loose kit
        QTest::addColumn<QString>("removed");    // a shipped file taken away
        QTest::addColumn<QString>("message");    // %1: the picture's path
        QTest::addColumn<QByteArray>("picture"); // left by patcher2 in place of its own; empty: its own
        QTest::addColumn<bool>("cutArchive");    // zdata_04.big cut short
        QTest::newRow("kit nowhere") << -1 << "" << missingKit << QByteArray() << false;
        QTest::newRow("88000 bytes") << 88000 << ""
                                     << "The kit texture is 88000 bytes long, a size that cannot be converted."
                                     << QByteArray() << false;
        QTest::newRow("cut short") << 87000 << ""
                                   << "The kit texture is cut short: it has 87000 bytes, 87449 are needed."
                                   << QByteArray() << false;
        QTest::newRow("template missing") << 87873 << "conversion.dds"
                                          << "" << QByteArray() << false;
        QTest::newRow("converter missing") << 87873 << "patcher2"
                                           << "" << QByteArray() << false;
        QTest::newRow("picture not a TGA") << 87873 << ""
                                           << "The exported picture cannot be shown: '%1' is not a picture this "
                                              "program reads: the file is shorter than a TGA header"
                                           << QByteArray("not a TGA") << false;
        QTest::newRow("picture of 12-bit pixels")
            << 87873 << ""
            << "The exported picture cannot be shown: '%1' is not a picture "
               "this program reads: pixels of 12 bits are not supported"
            << tgaHeader(512, 256, 12) + QByteArray(512 * 256 * 2, '\x55') << false;
        // The archive the kit would come from cannot be read: the loose copy must not stand in for it.
        QTest::newRow("archive cut short")
            << 87873 << ""
            << "zdata_04.big cannot be read: couldn't scan packfile 'zdata_04.big'." << QByteArray() << true;
    }
    void exportFailuresAreReportedAndChangeNothing() {
        QFETCH(int, looseLength);
        QFETCH(QString, removed);
        QFETCH(QString, message);
        QFETCH(QByteArray, picture);
        QFETCH(bool, cutArchive);
        if (cutArchive) {
            const QString archive = file(QStringLiteral("zdata_04.big"));
            QVERIFY(writeAll(archive, readAll(archive).left(500000)));
        }
        auto form = start();
        choose(*form, QStringLiteral("Castlemoor Athletic"), 0);
        if (looseLength >= 0) {
            QByteArray kit = kitFromBitmap(stripes565(512, 256));
            kit.resize(looseLength, '\0');
            QVERIFY(writeAll(game() + QLatin1Char('/') + kitPrefix + QStringLiteral("0_0_7.fsh"), kit));
        }
        if (!removed.isEmpty()) QVERIFY(QFile::remove(file(removed)));
        const QString pictureFile = file(QStringLiteral("test.tga"));
        if (!picture.isEmpty()) {
            // The window of an earlier export is open: its picture must not stay on show.
            QTest::mouseClick(form->Command31, Qt::LeftButton);
            QVERIFY(form->form2() && form->form2()->isVisible());
            QVERIFY(writeAll(file(QStringLiteral("spoil-test.tga")), picture));
        }
        const QByteArray oldPicture("an older export");
        QVERIFY(writeAll(pictureFile, oldPicture));
        const QMap<QString, QByteArray> before = gameFiles();

        QTest::mouseClick(form->Command31, Qt::LeftButton);
        QCOMPARE(dialogs_.messages().size(), 1);
        if (!message.isEmpty())
            QCOMPARE(dialogs_.messages().first(),
                     message.contains(QLatin1String("%1")) ? message.arg(pictureFile) : message);
        QVERIFY(!form->form2());
        for (const Form2* exporter : form->findChildren<Form2*>()) QVERIFY(!exporter->isVisible());
        QCOMPARE(changed(before, gameFiles()), QStringList());
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("conversiona.dds"))));
        if (!picture.isEmpty())
            QCOMPARE(readAll(pictureFile), picture);
        else if (removed != QLatin1String("patcher2"))
            QCOMPARE(readAll(pictureFile), oldPicture);
        else
            QVERIFY(!QFileInfo::exists(pictureFile));
        QVERIFY(form->Combo2->isEnabled());
        QVERIFY(form->Command31->isEnabled());
        QVERIFY(form->Command30->isEnabled());
    }
};

QTEST_MAIN(KitViews)
#include "kit_views_qtest.moc"
