// The main window and its companion windows driven as the user and the timers drive them, on a
// temporary program folder and settings folder, with dialogs and keys answered by the test.
#include "core/filetable.h"
#include "core/folders.h"
#include "core/settingsstore.h"
#include "core/teamlist.h"
#include "gameformats/demoteams.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/keystate.h"
#include "frame/launcher.h"
#include "minikits/minikit_window.h"
#include "workshop/banner_pictures.h"
#include "workshop/busy_notice.h"
#include "workshop/help_window.h"
#include "workshop/main_window.h"
#include "workshop/team_editor.h"
#include "workshop/window_processes.h"
#include "sharing/sharing_window.h"

#include "faultlayer.h"
#include "makekittesthelpers.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

using namespace lw;

namespace {

// A file that cannot be opened reads as empty, just like a file without bytes, so a test that must
// tell the two apart checks for existence itself.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, which is how tempwork comes to exist in the program folder. A
// failed check here records the failure and returns from this helper only, not from the test that
// called it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A window picture like the shipped ones: black outside a rounded outline.
QImage windowPicture(int w, int h, QColor fill) {
    // This format has no transparency, so the area outside the outline is plain black, and a
    // window must cut it away by its colour.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The outline is inset two pixels on each side: a 496x390 picture gets a shape of 492x386
    // starting at 2,2. Its corners therefore stay black, while the shape still reaches the
    // four-pixel tolerance checked in windowArtworkIsDrawnForTheWindowsOwnSize.
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 24, 24);
    return image;
}

// Renderers the test starts: copies of the sleeper named "drc.exe".
class Renderers {
public:
    // The copy goes under the given folder, so every process started from it runs a program that
    // belongs to the test alone.
    explicit Renderers(const QString& folder) : program_(folder + QStringLiteral("/drc.exe")) {
        QFile::copy(QStringLiteral(SLEEPER_EXE), program_);
    }
    // Kills what still runs and waits for each process, so that no sleeper outlives the test that
    // started it and the copied program is no longer in use when its folder is removed.
    ~Renderers() {
        for (auto& process : running_) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    void start() {
        // Each process is held through a pointer because a QProcess can be neither copied nor
        // moved, which a growing vector would otherwise require.
        running_.push_back(std::make_unique<QProcess>());
        running_.back()->start(program_, {QStringLiteral("30000")});
        // The process id is only known once the process has started, so the wait must come before
        // the id is recorded below.
        running_.back()->waitForStarted(5000);
        // The lock covers the id set alone; the list of processes is touched only by the test's
        // own thread.
        const QMutexLocker lock(&mutex_);
        pids_.insert(running_.back()->processId());
    }
    // How many have ended (as far as the event loop has seen).
    int ended() {
        // The state of a QProcess changes when its events are handled, so callers poll this count
        // with QTRY_COMPARE_WITH_TIMEOUT instead of reading it once after an action.
        int count = 0;
        for (auto& process : running_) {
            if (process->state() == QProcess::NotRunning) ++count;
        }
        return count;
    }
    // Every renderer started; called by the windows' process source, also on a worker thread.
    QSet<qint64> pids() const {
        // Returns a copy taken under the lock, which the caller can search without holding it. Ids
        // of ended renderers stay in the set; the process source matches it against the processes
        // that are listed at that moment.
        const QMutexLocker lock(&mutex_);
        return pids_;
    }

private:
    QString program_;
    // Ended processes are kept as well, since ended() counts them; the list only grows during a
    // test.
    std::vector<std::unique_ptr<QProcess>> running_;
    // Mutable so that the const pids() can lock it.
    mutable QMutex mutex_;
    QSet<qint64> pids_;
};

// Takes the addresses the desktop would open in a browser.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    // The handlers are registered for the whole process and call the slot by its name, so open
    // must stay a slot and keep its name.
    OpenedPages() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Without this the handlers would reach into later tests. aLinkWithoutABrowserSaysSo, for one,
    // needs an http address to go to the desktop and fail there.
    ~OpenedPages() override {
        for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList addresses;
public slots:
    void open(const QUrl& url) { addresses.append(url.toString()); }
};

// The texts of a window's labels, lists and text buttons that do not fit inside their controls, by
// control and text. A text fits when the room its font takes lies inside the control's text area:
// a label's contents; a list's text field (the style's edit field, or its line edit), for every
// item; a button's contents. The check boxes' own captions are left out: they are too narrow to
// show one, and a label beside each names it.
QString textsOutsideTheirControls(QWidget* window) {
    // An empty result means that everything fits. Callers compare it with an empty string, so a
    // failing comparison prints the complete list of offenders.
    QStringList outside;
    // One entry reads like this: Label21 "some text": 130x15 in 100x20, which is the room needed
    // followed by the room there is.
    const auto report = [&outside](const QWidget* control, const QString& text, const QRect& area, const QRect& used) {
        outside << QStringLiteral("%1 \"%2\": %3x%4 in %5x%6")
                       .arg(control->objectName(), text)
                       .arg(used.width())
                       .arg(used.height())
                       .arg(area.width())
                       .arg(area.height());
    };
    // The window's own controls, not those of the windows it owns.
    const auto controls = [window]<class Control>(Control*) {
        // The search goes through the whole object tree, including windows owned by this one, so
        // controls are kept only if their top-level window is the one asked about.
        QList<const Control*> own;
        for (const Control* control : window->findChildren<Control*>())
            if (control->window() == window) own.append(control);
        return own;
    };
    for (const QLabel* label : controls(static_cast<QLabel*>(nullptr))) {
        if (label->text().isEmpty()) continue;
        // For a label the position counts as well as the size: alignment and word wrap are passed
        // on, so the measured rectangle lies where the text would be drawn. Wrapped text that is
        // too long shows up as too tall rather than too wide.
        const QRect area = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect used = QFontMetrics(label->font()).boundingRect(area, flags, label->text());
        if (!area.contains(used)) report(label, label->text(), area, used);
    }
    for (const QComboBox* combo : controls(static_cast<QComboBox*>(nullptr))) {
        QRect area;
        // An editable list draws its text in a line edit, whose geometry is the real limit; a
        // plain list has none and the style has to be asked.
        if (combo->lineEdit()) {
            area = combo->lineEdit()->geometry();
        } else {
            // The option is filled in by hand because the combo box's own initStyleOption is
            // protected. The frame flag is set because initFrom covers only what all widgets
            // share, and the edit field depends on it.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.frame = combo->hasFrame();
            option.subControls = QStyle::SC_All;
            area = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        }
        const QFontMetrics metrics(combo->font());
        // Every item is measured, not just the selected one, so a long name is found without
        // having to be chosen. Only sizes are compared here, as the used rectangle starts at 0,0.
        for (int i = 0; i < combo->count(); ++i) {
            const QRect used(0, 0, metrics.horizontalAdvance(combo->itemText(i)), metrics.height());
            if (used.width() > area.width() || used.height() > area.height())
                report(combo, combo->itemText(i), area, used);
        }
    }
    for (const QPushButton* button : controls(static_cast<QPushButton*>(nullptr))) {
        // A button without text has nothing to measure, as when it shows a picture instead.
        if (button->text().isEmpty()) continue;
        // As with the lists, the option is built from outside the button, and the text is added by
        // hand because initFrom does not set it.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        const QRect used(0, 0, metrics.horizontalAdvance(button->text()), metrics.height());
        if (used.width() > area.width() || used.height() > area.height()) report(button, button->text(), area, used);
    }
    return outside.join(QStringLiteral("; "));
}

// The settings are kept under two application names: the OPTIONS and LINKS sections are used under
// this one, the kit and OPTION sections under demoApp. A value preset under the wrong name would
// simply not be found by the windows.
const QString app = QStringLiteral("Loomwright 2004");
const QString demoApp = QStringLiteral("Loomwright DEMO 2004");
// Passed as the default when reading a setting, so that a key that was never written can be told
// from one that holds a value.
const QString unset = QStringLiteral("<unset>");

} // namespace

// Each private slot is one test, run between init and cleanup, and a slot ending in _data supplies
// the rows for the test of the same name. Every test thus gets new folders, settings, recorded
// dialogs and renderers from the fixture. Tests preset files and settings first, then call
// start(), because the windows read them while loading. QObject has to stay the first base class
// for the moc.
class WorkshopWindows : public QObject, public lwtest::WindowFixture {
    Q_OBJECT

private:
    // Made anew in init for each test. The process source installed there reaches through this
    // pointer, so it must stay set for as long as a window may ask for processes.
    std::unique_ptr<Renderers> renderers_;

    // Reads the store directly, not through a window, so it shows what was really saved; a key
    // without a value comes back as the unset marker.
    QString stored(const QString& application, const QString& section, const QString& key) const {
        return store_->getSetting(application, section, key, unset);
    }
    // Has to be called before start(), since the main window picks up its settings while it loads.
    void preset(const QString& application, const QString& section, const QString& key, const QString& value) {
        store_->saveSetting(application, section, key, value);
    }
    std::unique_ptr<Form5> start() { return startMainWindow(); }
    // Keeps a picture of the window among the test artifacts.
    void saveScreenshot(QWidget* window, const QString& name) {
        // The artifacts folder is created on demand, as saving a picture does not create folders.
        QDir().mkpath(QStringLiteral(ARTIFACTS_DIR));
        const QString path = QStringLiteral(ARTIFACTS_DIR "/") + name + QStringLiteral(".png");
        QVERIFY(window->grab().save(path));
    }

private slots:
    void init() {
        // Comes first, because the rest of init already uses the folders that the fixture
        // provides.
        setUpWindows();
        // The backup of the file table is written into this folder, see
        // fileTableIsPatchedOnceAndBackedUpAsTheOriginal.
        QDir(program()).mkpath(QStringLiteral("cmn"));
        renderers_ = std::make_unique<Renderers>(root_->path());
        // Only renderers this test started are ever ended.
        setWindowProcessSource([this] {
            // The real process list is narrowed to the test's renderers and the test process
            // itself. A drc.exe that something else runs on the same machine never reaches the
            // windows, so they cannot end it.
            QList<ProcessEntry> ours;
            // Fetched once per call, so that one lock serves the whole list and all entries are
            // compared with the same set.
            const QSet<qint64> pids = renderers_->pids();
            for (const ProcessEntry& entry : listProcesses()) {
                if (pids.contains(entry.pid) || entry.pid == QCoreApplication::applicationPid()) ours.append(entry);
            }
            return ours;
        });

        const QString dataFiles = QStringLiteral(DATA_FILES_DIR);
        const QDir data(dataFiles);
        // An empty path is tested separately because QDir takes it as the current directory, and
        // pictures that happen to lie there would be copied.
        const QStringList shipped =
            dataFiles.isEmpty() ? QStringList() : data.entryList({QStringLiteral("*.png")}, QDir::Files);
        if (!shipped.isEmpty()) {
            for (const QString& name : shipped) QFile::copy(data.filePath(name), file(name));
        } else {
            // Without shipped pictures, simple ones are drawn. Their sizes must be those of the
            // windows, since windowArtworkIsDrawnForTheWindowsOwnSize compares the two.
            windowPicture(496, 390, QColor(0x1f, 0x6b, 0x33)).save(file(QStringLiteral("main_window.png")));
            windowPicture(400, 303, QColor(0x2a, 0x80, 0x40)).save(file(QStringLiteral("minikit_window.png")));
            windowPicture(500, 400, QColor(0x1f, 0x6b, 0x33)).save(file(QStringLiteral("sharing_window.png")));
            windowPicture(300, 80, QColor(0x2a, 0x80, 0x40)).save(file(QStringLiteral("busy_notice.png")));
            // Five banners, matching the range 0 to 4 that numero may take. The red part runs from
            // 40 to 200 in steps of 40, so no two look alike.
            for (int i = 1; i <= 5; ++i) {
                QImage banner(480, 100, QImage::Format_RGB32);
                banner.fill(QColor(40 * i, 120, 60));
                banner.save(file(QStringLiteral("banner%1.png").arg(i)));
            }
        }
        // Deliberately out of order, with one lower-case name. The lists sort without regard to
        // case, which gives the indexes used throughout the tests: 0 alpha United (12), 1 Beta
        // Town (31), 2 Referee Kit (999), 3 Zeta FC (40).
        writeAll(file(QStringLiteral("teams.ini")),
                 "\"Zeta FC\",40\r\n\"alpha United\",12\r\n\"Referee Kit\",999\r\n\"Beta Town\",31\r\n");
        // The working kit bitmap. Its 512x256 size differs from the pictures that the picker tests
        // choose, so a replaced preview can be recognised by its size.
        QImage kit(512, 256, QImage::Format_RGB32);
        kit.fill(QColor(200, 30, 30));
        kit.save(file(QStringLiteral("camiseta.bmp")), "BMP");
    }

    void cleanup() {
        // The windows go before the renderers: the process source dereferences renderers_, so
        // nothing may still ask it for processes once the pointer is reset.
        tearDownWindows();
        renderers_.reset();
    }

    void fileTableIsPatchedOnceAndBackedUpAsTheOriginal() {
        // The table is a header of firstRecord bytes and three records. The filler byte matches
        // none of the marks, so only the places set below can be patched.
        QByteArray table(filetable::firstRecord + 3 * filetable::recordSize, '\x11');
        table.replace(filetable::firstRecord, 3, "PW\x01");
        // The middle record starts with the same two letters but a different third byte. It must
        // come through unchanged, which shows that all three bytes are compared.
        table.replace(filetable::firstRecord + 20, 3, "PW\x02");
        table.replace(filetable::firstRecord + 40, 3, "PW\x01");
        writeAll(file(QStringLiteral("fifa.fat")), table);
        // The expected result is built by hand: the first and third records change from "PW\x01"
        // to "`W\x05", and every other byte stays as it was.
        QByteArray patched = table;
        patched.replace(filetable::firstRecord, 3, "`W\x05");
        patched.replace(filetable::firstRecord + 40, 3, "`W\x05");

        // The second start finds the table already patched. If it made the backup again, the
        // backup would hold patched bytes and the comparison with the original table below would
        // fail.
        for (int startNo = 0; startNo < 2; ++startNo) start();
        QCOMPARE(readAll(file(QStringLiteral("fifa.fat"))), patched);
        QCOMPARE(readAll(file(QStringLiteral("cmn/fifa.fat.bak"))), table);
    }

    // The two rows make the same patch fail at different points: once when the new file is to be
    // created, once because a folder stands where the file should be.
    void fileTableThatCannotBePatchedIsToldOnce_data() {
        QTest::addColumn<bool>("folder"); // fifa.fat is a folder; else the data folder takes no new file
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder that takes no files") << false << "Permission denied";
        QTest::newRow("fifa.fat a folder") << true << "Is a directory";
    }
    void fileTableThatCannotBePatchedIsToldOnce() {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QByteArray table(filetable::firstRecord + filetable::recordSize, '\x11');
        table.replace(filetable::firstRecord, 3, "PW\x01");
        if (folder)
            QVERIFY(QDir().mkpath(file(QStringLiteral("fifa.fat"))));
        else
            writeAll(file(QStringLiteral("fifa.fat")), table);
        {
            // Declared before the scoped layer that refers to it, so it is destroyed after it.
            // Refusing the creation of temporary files imitates a folder without write permission,
            // whatever rights the user running the tests has.
            nardex::test::FaultLayer refusing(nardex::test::FaultStep::createTemp);
            // Left empty in the folder row, where the real file system has to produce the error by
            // itself.
            std::optional<durable::ScopedFileLayer> layer;
            if (!folder) layer.emplace(refusing);
            auto form = start();
            form->show();
            // Gives anything queued by the start or by showing the window the chance to run, so
            // that a second message would be counted below.
            QCoreApplication::processEvents();
        }
        QCOMPARE(dialogs_.messages().size(), 1);
        const QString message = dialogs_.messages().first();
        QVERIFY2(message.startsWith(QStringLiteral("The game's file table fifa.fat could not be patched: ")) &&
                     message.endsWith(reason),
                 qPrintable(message));
        QCOMPARE(dialogs_.shown().first().icon, MsgIcon::Exclamation);
        // A patch that fails must leave the table byte for byte as it was. The folder row has no
        // file to compare.
        if (!folder) QCOMPARE(readAll(file(QStringLiteral("fifa.fat"))), table);
    }

    void missingFilesCreateNothingAndLeaveListsEmpty() {
        // Checking the removal also confirms that init had put the file there, so the test really
        // starts from a different state.
        QVERIFY(QFile::remove(file(QStringLiteral("teams.ini"))));
        QVERIFY(QFile::remove(file(QStringLiteral("camiseta.bmp"))));
        auto form = start();
        QCOMPARE(form->Combo2->count(), 0);
        QCOMPARE(form->Combo2->currentIndex(), -1);
        QVERIFY(form->Image2->pixmap().isNull());
        // init writes no file table, so one that exists now would have been created by the start.
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("fifa.fat"))));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("cmn/fifa.fat.bak"))));
    }

    void teamListPastItsBoundIsToldOnceAndLeavesTheListsEmpty_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("refused");
        // The bound itself is still accepted: 65536 records of 16 bytes make 1048576 bytes. The
        // next row adds a single byte and must be refused.
        QTest::newRow("at the bound: 65536 teams") << qint64(maxTeamsFileBytes) << false;
        QTest::newRow("a byte past it") << qint64(maxTeamsFileBytes + 1) << true;
        QTest::newRow("100 MB") << qint64(100'000'000) << true;
    }
    // The main window tells at its start that the list was not read; the minikit importer, which
    // reads it too, shows the same empty list without telling again.
    void teamListPastItsBoundIsToldOnceAndLeavesTheListsEmpty() {
        QFETCH(qint64, size);
        QFETCH(bool, refused);
        {
            QByteArray record = "\"Team\",7\r\n";
            // The record is 10 bytes long with its line end, so six spaces bring it to 16. They
            // follow the line end and so lead the next line, which the reader has to tolerate.
            record += QByteArray(16 - record.size(), ' ');
            QFile teams(file(QStringLiteral("teams.ini")));
            QVERIFY(teams.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray block = record.repeated(65536);
            // Writes whole blocks of 1048576 bytes and then the rest. For the bound plus one that
            // is one block and one byte; for 100000000 it is 95 blocks and 385280 bytes. The
            // enclosing braces close the file before the program reads it.
            for (qint64 written = 0; written < size;)
                written += teams.write(block.left(std::min<qint64>(block.size(), size - written)));
        }
        auto form = start();
        form->show();
        // Opens the minikit importer, which reads the list a second time and so gives a repeated
        // message the chance to appear.
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QVERIFY(form->form1());
        if (!refused) {
            QCOMPARE(dialogs_.messages(), QStringList());
            QCOMPARE(form->Combo2->count(), 65536);
            QCOMPARE(form->form1()->Combo2->count(), 65536);
            return;
        }
        // The whole message list is compared, so this also proves that the importer added no
        // second message.
        QCOMPARE(dialogs_.messages(),
                 QStringList{QStringLiteral("The team list %1 is %2 bytes, more than a team list may have (1048576 "
                                            "bytes, 1 MiB): it was not read, and the team lists stay empty.")
                                 .arg(file(QStringLiteral("teams.ini")))
                                 .arg(size)});
        QCOMPARE(dialogs_.shown().first().icon, MsgIcon::Exclamation);
        QCOMPARE(form->Combo2->count(), 0);
        QCOMPARE(form->form1()->Combo2->count(), 0);
        // Refusing a list must not shorten or rewrite it.
        QCOMPARE(QFileInfo(file(QStringLiteral("teams.ini"))).size(), size);
    }

    // A settings file past its bound is not read: its settings take their defaults, the user is
    // told once, and the file is left as it was (the load writes nothing into it).
    void settingsFilePastItsBoundIsToldAndLeftAlone() {
        // The file is the one the store itself would use, so the oversized text lies exactly where
        // the settings are looked up.
        const QString path = store_->fileFor(app);
        // Each value is the opposite of its default, so reading even one of them would show in the
        // three checks after the start.
        QByteArray ini = "[OPTIONS]\nResolution=2\nWindowed=1\nFORCE=0\n";
        // The settings take 42 bytes. A semicolon, 262144 - 42 filler characters and a line end
        // bring the file to 262146 bytes, two past the bound, while the settings at its head
        // remain well formed.
        ini += ';' + QByteArray(SettingsStore::maxFileBytes - ini.size(), 'x') + '\n';
        writeAll(path, ini);
        auto form = start();
        QCOMPARE(form->Combo1->currentText(), QStringLiteral("640x480"));
        QVERIFY(!form->Check1->isChecked());
        QVERIFY(form->Check3->isChecked());
        QCOMPARE(dialogs_.messages(),
                 QStringList{QStringLiteral("The settings file %1 is %2 bytes, more than a settings file may have "
                                            "(262144 bytes): it was not read, its settings are used at their "
                                            "defaults, and changes are not saved to it. Delete it to keep settings "
                                            "again.")
                                 .arg(path)
                                 .arg(ini.size())});
        // This click would normally store Windowed. Comparing the file afterwards shows that later
        // changes are held back too, not only those made while loading.
        QTest::mouseClick(form->Check1, Qt::LeftButton);
        QCOMPARE(readAll(path), ini);
    }

    void everyTextFitsItsControl_data() {
        QTest::addColumn<bool>("pictures"); // the button pictures are there; else the buttons show text
        QTest::newRow("demo game") << true;
        QTest::newRow("no button pictures") << false;
    }
    // With the demo game's teams, every text of the main window and the minikit importer lies
    // inside its control: for every team chosen in either window, with none chosen, and in
    // referee mode.
    void everyTextFitsItsControl() {
        QFETCH(bool, pictures);
        // Replaces the four teams written by init, since the point is whether the names of the
        // demo game fit.
        writeAll(file(QStringLiteral("teams.ini")), QByteArray::fromStdString(kittools::teamsIni()));
        if (!pictures) {
            const QDir folder(program());
            // Without their pictures the buttons fall back to text, which is then measured like
            // the rest. If init drew its own pictures there are no such files, and the loop has
            // nothing to remove.
            for (const QString& name : folder.entryList({QStringLiteral("button_*.png")}))
                QVERIFY(QFile::remove(folder.filePath(name)));
        }
        preset(demoApp, "kit", "number", "99"); // no team chosen at the start
        auto form = start();
        form->show();
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        Form1* minikits = form->form1();
        QVERIFY(minikits);
        QCOMPARE(form->Label21->text(), QStringLiteral("Bitmap to be imported"));
        QCOMPARE(minikits->Label21->text(), QStringLiteral("Bitmap to be imported"));
        // Measured first with no team chosen, when both windows show the longer text in Label21
        // instead of a number.
        QCOMPARE(textsOutsideTheirControls(form.get()), QString());
        QCOMPARE(textsOutsideTheirControls(minikits), QString());

        QCOMPARE(form->Combo2->count(), int(kittools::demoTeams().size()));
        // Both windows are measured after each step, whichever list was moved, so an effect of one
        // window's choice on the other would be noticed.
        for (QComboBox* teams : {form->Combo2, minikits->Combo2}) {
            for (int i = 0; i < teams->count(); ++i) {
                // Real keys are used so that the handlers run as they do for a user and the labels
                // change with the selection. Home goes to the first entry and each Down goes one
                // further, which the index check confirms.
                QTest::keyClick(teams, i == 0 ? Qt::Key_Home : Qt::Key_Down);
                QCOMPARE(teams->currentIndex(), i);
                QCOMPARE(textsOutsideTheirControls(form.get()), QString());
                QCOMPARE(textsOutsideTheirControls(minikits), QString());
            }
        }
        QVERIFY(minikits->Label21->text().startsWith(QStringLiteral("Kit Number ")));
        // Referee mode brings out Combo4, which is hidden until then, so the main window is
        // measured once more.
        QTest::mouseClick(form->Check2, Qt::LeftButton);
        QVERIFY(form->Combo4->isVisible());
        QCOMPARE(textsOutsideTheirControls(form.get()), QString());
        saveScreenshot(minikits, QLatin1String(pictures ? "Form1-texts" : "Form1-texts-without-pictures"));
    }

    void freshStartSelectsTheDefaults() {
        auto form = start();
        QCOMPARE(form->Combo1->currentIndex(), 0);
        QCOMPARE(form->Combo1->currentText(), QStringLiteral("640x480"));
        QVERIFY(!form->Check1->isChecked());
        QVERIFY(form->Check3->isChecked());
        QVERIFY(form->KitBitmapPath.isEmpty());
        // The first entry after sorting, although the file lists Zeta FC first. Label21 shows the
        // number that belongs to the selected team.
        QCOMPARE(form->Combo2->currentText(), QStringLiteral("alpha United"));
        QCOMPARE(form->Label21->text(), QStringLiteral("12"));
        QCOMPARE(form->Combo3->currentText(), QStringLiteral("Home Kit"));
        QCOMPARE(form->Combo4->currentText(), QStringLiteral("Bundesliga"));
        // Each entry carries its number as item data, so a choice does not depend on its place in
        // the list. The entry at index 14 is checked too, to catch names and numbers that have
        // slipped against each other.
        QCOMPARE(form->Combo4->currentData().toInt(), 6008);
        QCOMPARE(form->Combo4->itemText(14), QStringLiteral("Premier League 2"));
        QCOMPARE(form->Combo4->itemData(14).toInt(), 6069);
        QCOMPARE(form->GameFolder, root_->filePath(QStringLiteral("Demo Game")));
        QVERIFY(!form->Image2->pixmap().isNull());
        // The load writes the resolution back through its handler; the boxes keep their initial
        // values, so nothing is written for them.
        QCOMPARE(stored(app, "OPTIONS", "Resolution"), QStringLiteral("0"));
        // The boxes are read with a marker as default, so this tells "never written" from "written
        // with the default value".
        QCOMPARE(stored(app, "OPTIONS", "Windowed"), unset);
        QCOMPARE(stored(app, "OPTIONS", "FORCE"), unset);
        // A sorted, editable list: typed text is never added.
        QCOMPARE(form->Combo1->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(form->Combo4->insertPolicy(), QComboBox::NoInsert);
    }

    // Each row stores one value, starts the program and names the control to look at. The last
    // column repeats the stored value in every row: an unusable setting is ignored but not
    // overwritten.
    void storedSettingsSelectOrLeaveNoSelection_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index"); // -1: no selection; for boxes 0 or 1
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written"); // what the store holds after the start
        QTest::newRow("resolution") << "OPTIONS"
                                    << "Resolution"
                                    << "2"
                                    << "Combo1" << 2 << "1024x768"
                                    << "2";
        // With an unusable resolution no entry is selected, yet the editable field still shows
        // 1024x768. The team and kit lists show an empty text in the same situation.
        QTest::newRow("resolution garbage") << "OPTIONS"
                                            << "Resolution"
                                            << "wide"
                                            << "Combo1" << -1 << "1024x768"
                                            << "wide";
        // One past the last valid index, as the list has three entries.
        QTest::newRow("resolution out of range") << "OPTIONS"
                                                 << "Resolution"
                                                 << "3"
                                                 << "Combo1" << -1 << "1024x768"
                                                 << "3";
        QTest::newRow("resolution negative") << "OPTIONS"
                                             << "Resolution"
                                             << "-1"
                                             << "Combo1" << -1 << "1024x768"
                                             << "-1";
        // The index refers to the sorted list, so 3 is Zeta FC even though that team comes first
        // in the file.
        QTest::newRow("team") << "kit"
                              << "number"
                              << "3"
                              << "Combo2" << 3 << "Zeta FC"
                              << "3";
        // The list holds four teams, which makes 4 the first index out of range.
        QTest::newRow("team out of range") << "kit"
                                           << "number"
                                           << "4"
                                           << "Combo2" << -1 << ""
                                           << "4";
        QTest::newRow("team garbage") << "kit"
                                      << "number"
                                      << "x1"
                                      << "Combo2" << -1 << ""
                                      << "x1";
        QTest::newRow("kit type") << "kit"
                                  << "option"
                                  << "4"
                                  << "Combo3" << 4 << "Gk Kit"
                                  << "4";
        QTest::newRow("kit type garbage") << "kit"
                                          << "option"
                                          << "Away"
                                          << "Combo3" << -1 << ""
                                          << "Away";
        QTest::newRow("kit type out of range") << "kit"
                                               << "option"
                                               << "5"
                                               << "Combo3" << -1 << ""
                                               << "5";
        QTest::newRow("windowed") << "OPTIONS"
                                  << "Windowed"
                                  << "1"
                                  << "Check1" << 1 << ""
                                  << "1";
        QTest::newRow("windowed garbage") << "OPTIONS"
                                          << "Windowed"
                                          << "yes"
                                          << "Check1" << 0 << ""
                                          << "yes";
        // Only 1 checks the box; a third state is treated like any other unusable value.
        QTest::newRow("windowed grey") << "OPTIONS"
                                       << "Windowed"
                                       << "2"
                                       << "Check1" << 0 << ""
                                       << "2";
        QTest::newRow("force off") << "OPTIONS"
                                   << "FORCE"
                                   << "0"
                                   << "Check3" << 0 << ""
                                   << "0";
        // This box is checked by default, so an unusable value leaves it at 1, whereas Windowed
        // falls back to 0.
        QTest::newRow("force garbage") << "OPTIONS"
                                       << "FORCE"
                                       << "no"
                                       << "Check3" << 1 << ""
                                       << "no";
    }

    void storedSettingsSelectOrLeaveNoSelection() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, written);
        // The kit section belongs to the demo application and OPTIONS to the other one; the store
        // is later read under the same name.
        const QString application = section == QLatin1String("kit") ? demoApp : app;
        preset(application, section, key, value);
        auto form = start();
        // The control is found by its object name. A name that is not a list must belong to a
        // check box, and the test fails if it belongs to neither.
        if (auto* combo = form->findChild<QComboBox*>(control)) {
            QCOMPARE(combo->currentIndex(), index);
            QCOMPARE(combo->currentText(), text);
        } else {
            auto* check = form->findChild<QCheckBox*>(control);
            QVERIFY(check);
            QCOMPARE(check->isChecked() ? 1 : 0, index);
        }
        QCOMPARE(stored(application, section, key), written);
    }

    void handlersWriteTheirExactText() {
        auto form = start();
        form->Combo1->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt sends only for a choice by
        // the user, so the signal is sent by hand to run the handler.
        emit form->Combo1->activated(1);
        QCOMPARE(stored(app, "OPTIONS", "Resolution"), QStringLiteral("1"));
        // Clicked twice, to see both texts written: 1 when checked and 0 when cleared. Check3
        // starts checked, so its single click already gives 0.
        form->Check1->click();
        QCOMPARE(stored(app, "OPTIONS", "Windowed"), QStringLiteral("1"));
        form->Check1->click();
        QCOMPARE(stored(app, "OPTIONS", "Windowed"), QStringLiteral("0"));
        form->Check3->click();
        QCOMPARE(stored(app, "OPTIONS", "FORCE"), QStringLiteral("0"));
        // Typing into the editable resolution list adds no item and writes nothing.
        lwtest::typeInto(form->Combo1, QStringLiteral("1280x1024"));
        // Return would add the typed text in an editable list that allows insertion. Three entries
        // and the earlier value 1 show that nothing was added or saved.
        QTest::keyClick(form->Combo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(form->Combo1->count(), 3);
        QCOMPARE(stored(app, "OPTIONS", "Resolution"), QStringLiteral("1"));
    }

    void bitmapPickerCopiesAGoodPictureAndRefusesABadOne() {
        auto form = start();
        QImage picked(64, 32, QImage::Format_RGB32);
        picked.fill(Qt::blue);
        const QString good = root_->filePath(QStringLiteral("my kit.bmp"));
        QVERIFY(picked.save(good, "BMP"));
        // Queues the answer for the next file dialog; the click after it uses it up.
        dialogs_.nextFile(good);
        form->Command32->click();
        QCOMPARE(stored(demoApp, "OPTION", "KITPATH"), good);
        QCOMPARE(form->KitBitmapPath, good);
        // The picked file is copied byte for byte, not decoded and saved again.
        QCOMPARE(readAll(file(QStringLiteral("camiseta.bmp"))), readAll(good));
        QCOMPARE(form->Image2->pixmap().size(), QSize(64, 32));
        QCOMPARE(dialogs_.shown().size(), 1);
        QCOMPARE(dialogs_.shown()[0].text, QStringLiteral("bmp files (.bmp)|*.bmp"));

        const QString bad = root_->filePath(QStringLiteral("broken.bmp"));
        // The text begins with the two letters of a bitmap but is no picture, so neither the file
        // name nor the first bytes are enough to accept it.
        writeAll(bad, "BM not a picture");
        dialogs_.nextFile(bad);
        form->Command32->click();
        QCOMPARE(dialogs_.messages().size(), 1);
        // A refused pick must leave all of its traces alone: the stored path, the path held by the
        // window and the working bitmap still belong to the good picture.
        QCOMPARE(stored(demoApp, "OPTION", "KITPATH"), good);
        QCOMPARE(form->KitBitmapPath, good);
        QCOMPARE(readAll(file(QStringLiteral("camiseta.bmp"))), readAll(good));

        // No answer is queued this time, so the dialog returns as cancelled.
        form->Command32->click(); // cancelled
        QCOMPARE(form->KitBitmapPath, good);

        // A working bitmap that cannot be replaced: the message names the reason, and the pick
        // holds (MAKE A KIT copies the picked file again).
        QVERIFY(QFile::remove(file(QStringLiteral("camiseta.bmp"))));
        // A folder of the same name takes the place of the working bitmap, which makes the
        // replacement fail on the real file system.
        QVERIFY(QDir().mkpath(file(QStringLiteral("camiseta.bmp"))));
        QImage other(16, 16, QImage::Format_RGB32);
        other.fill(Qt::green);
        const QString second = root_->filePath(QStringLiteral("second.bmp"));
        QVERIFY(other.save(second, "BMP"));
        dialogs_.nextFile(second);
        form->Command32->click();
        // The second message overall; the first was the refusal of broken.bmp.
        QCOMPARE(dialogs_.messages().size(), 2);
        QVERIFY2(
            dialogs_.messages().last().startsWith(QStringLiteral("The bitmap could not be copied to camiseta.bmp: ")) &&
                dialogs_.messages().last().endsWith(QStringLiteral("Is a directory")),
            qPrintable(dialogs_.messages().last()));
        // In contrast to a bad picture, a failed copy keeps the new choice: the stored path, the
        // window's path and the preview all move on to the second file.
        QCOMPARE(stored(demoApp, "OPTION", "KITPATH"), second);
        QCOMPARE(form->KitBitmapPath, second);
        QCOMPARE(form->Image2->pixmap().size(), QSize(16, 16));
    }

    // A folder the user cannot write to: the pick says why the copy failed.
    void bitmapPickInAFolderThatTakesNoFilesSaysWhy() {
        auto form = start();
        QImage picked(64, 32, QImage::Format_RGB32);
        picked.fill(Qt::blue);
        const QString good = root_->filePath(QStringLiteral("my kit.bmp"));
        QVERIFY(picked.save(good, "BMP"));
        // Kept for comparison, because the failed copy must leave the former working bitmap whole.
        const QByteArray working = readAll(file(QStringLiteral("camiseta.bmp")));
        // Put in place only after the start and after the picture was saved, so that the copy made
        // by the pick is what meets the refusal.
        nardex::test::FaultLayer refusing(nardex::test::FaultStep::createTemp);
        const durable::ScopedFileLayer layer(refusing);
        dialogs_.nextFile(good);
        QTest::mouseClick(form->Command32, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList{QStringLiteral("The bitmap could not be copied to camiseta.bmp: "
                                                                 "couldn't create a temporary file in '%1': "
                                                                 "Permission denied")
                                                      .arg(program())});
        QCOMPARE(readAll(file(QStringLiteral("camiseta.bmp"))), working);
    }

    void refereeSwitchAndRefereeTeam() {
        auto form = start();
        // Chooses something other than the default, so that the check after leaving referee mode
        // can tell a kept selection from a reset one.
        form->Combo3->setCurrentIndex(2);
        form->Check2->click();
        QVERIFY(!form->Combo2->isEnabled());
        // The form is never shown in this test, so isVisible would be false for every control.
        // isHidden reports whether the control itself was hidden.
        QVERIFY(form->Combo3->isHidden());
        QVERIFY(!form->Combo4->isHidden());
        // Asks which control is on top in the middle of Combo4. The answer may be the list's inner
        // line edit, hence the check for a descendant as well.
        QWidget* shown = form->childAt(form->Combo4->geometry().center());
        QVERIFY(shown == form->Combo4 || form->Combo4->isAncestorOf(shown));
        form->Check2->click();
        QVERIFY(form->Combo2->isEnabled());
        QVERIFY(!form->Combo3->isHidden());
        QCOMPARE(form->Combo3->currentText(), QStringLiteral("Third Kit"));

        // Index 2 is Referee Kit with number 999, and this team switches off the choice of kit
        // type without the referee box. Index 1, Beta Town, switches it on again.
        form->Combo2->setCurrentIndex(2);
        emit form->Combo2->activated(2);
        QCOMPARE(form->Combo2->currentText(), QStringLiteral("Referee Kit"));
        QCOMPARE(form->Label21->text(), QStringLiteral("999"));
        QVERIFY(!form->Combo3->isEnabled());
        form->Combo2->setCurrentIndex(1);
        emit form->Combo2->activated(1);
        QCOMPARE(form->Label21->text(), QStringLiteral("31"));
        QVERIFY(form->Combo3->isEnabled());

        form->Check2->click();
        // With referee mode on again, the button answers with a message and does nothing else that
        // the user would see.
        form->Command3->click();
        QCOMPARE(dialogs_.messages(), QStringList{QStringLiteral("Not available for referee kits")});
    }

    void keyWatchEndsOneRendererPerTickForWatchedKeysOnly() {
        auto form = start();
        // Two renderers run at each tick, so a tick that ended both would give a count one too
        // high.
        renderers_->start();
        renderers_->start();
        int ended = 0;
        for (const int key : watchedKeys()) {
            keys_.press(key);
            // The handler is called directly, so that one call is exactly one tick, and the key is
            // down only for its duration.
            form->Timer1_Timer();
            keys_.release(key);
            ++ended;
            // The ending of a process is noticed later through the event loop, so the count is
            // polled for up to five seconds before the next key is tried.
            QTRY_COMPARE_WITH_TIMEOUT(renderers_->ended(), ended, 5000);
            renderers_->start(); // two running again
        }
        for (const int key : watchedKeys()) keys_.press(key);
        // All watched keys are down together, and still a single renderer may end: the limit is
        // per tick, not per key.
        form->Timer1_Timer();
        for (const int key : watchedKeys()) keys_.release(key);
        ++ended;
        QTRY_COMPARE_WITH_TIMEOUT(renderers_->ended(), ended, 5000);
        // None of these codes is watched, so the count must stay where it was although renderers
        // are running.
        for (const int key : {0x41, 0x0D, 0x20, 0x58, 0x5A, 0x60, 0x7C}) {
            keys_.press(key);
            form->Timer1_Timer();
            keys_.release(key);
        }
        // There is no change to poll for when nothing should happen. The wait runs the event loop,
        // so that a renderer ended by mistake would be counted.
        QTest::qWait(200);
        QCOMPARE(renderers_->ended(), ended);
    }

    // A main window made without the program's start (no key state installed) still hears a key
    // the user presses, and its key watch ends the renderer.
    void keyWatchHearsTheKeyboardWithoutAnInstalledKeyState() {
        // Takes away the key state that the fixture supplies, so the press below can only be
        // noticed by what the window sets up itself.
        setKeyState(nullptr);
        auto form = start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        renderers_->start();
        // The key is pressed and released before the timer starts, so the watch must remember a
        // press that is already over when its first tick comes.
        QTest::keyClick(form.get(), Qt::Key_5);
        form->Timer1->start();
        QTRY_COMPARE_WITH_TIMEOUT(renderers_->ended(), 1, 5000);
    }

    void timersRunEvery100And500Milliseconds() {
        // Built directly instead of through start(), to see the timers as the constructor leaves
        // them.
        Form5 form;
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 100);
        QVERIFY(form.Timer2->isActive());
        QCOMPARE(form.Timer2->interval(), 500);
        // The key watch is not needed while waiting for the banner, so it is kept from ticking.
        form.Timer1->stop();
        // The second timer fires on its own here. It shows the banner and then stops, so its
        // interval is a one-time delay and not a repeat.
        QTRY_VERIFY_WITH_TIMEOUT(form.form6() && form.form6()->isVisible(), 3000);
        QVERIFY(!form.Timer2->isActive());
    }

    void bannerShowsBelowTheWindowAndSurvivesTheStoreEndingARenderer() {
        auto form = start();
        form->move(100, 50);
        form->show();
        renderers_->start();
        // Started explicitly, so that finding it stopped further down proves that something
        // switched it off.
        form->Timer1->start();
        // Called directly, to avoid waiting for the interval.
        form->Timer2_Timer();
        QVERIFY(!form->Timer2->isActive());
        // The store's load ended the renderer, switched the key watch off and unloaded itself.
        QTRY_COMPARE_WITH_TIMEOUT(renderers_->ended(), 1, 5000);
        QVERIFY(!form->Timer1->isActive());
        // The window goes away in its own time, so its disappearance is polled for and not read at
        // once.
        QTRY_VERIFY(!form->form4());
        Form6* banner = form->form6();
        QVERIFY(banner && banner->isVisible());
        QVERIFY(form->numero >= 0 && form->numero < 5);
        // Comparing cache keys checks that the banner shows the very pixmap for this number, not
        // merely one of equal size.
        QCOMPARE(banner->Image1->pixmap().cacheKey(), bannerPicture(form->numero).cacheKey());
        // frameGeometry().bottom() is the last row still belonging to the window, so one more is
        // the first row below it. The banner is set in by 26 pixels from the left edge.
        QCOMPARE(banner->pos(), QPoint(form->frameGeometry().left() + 26, form->frameGeometry().bottom() + 1));

        // With no renderer the store stays loaded; a press on the window unloads the banner.
        form->ShowBanner();
        QVERIFY(form->form4());
        QVERIFY(form->form4()->isHidden());
        // The point lies on the bare surface of the window; a press on a control would not start a
        // drag.
        QTest::mousePress(form.get(), Qt::LeftButton, {}, QPoint(250, 5));
        QVERIFY(!form->form6());
        QTest::mouseMove(form.get(), QPoint(270, 45));
        QTest::mouseRelease(form.get(), Qt::LeftButton, {}, QPoint(270, 45));
        // The mouse went from 250,5 to 270,45, which is 20 right and 40 down, so the window moves
        // from 100,50 to 120,90.
        QCOMPARE(form->pos(), QPoint(120, 90));
        QVERIFY(form->form6() && form->form6()->isVisible());
        // The banner comes back after the drag at the new place, 146 from the left and directly
        // below the window.
        QCOMPARE(form->form6()->pos(), QPoint(120 + 26, form->frameGeometry().bottom() + 1));
    }

    // The links take the user's click themselves: the press must not start a drag of the window.
    void linksOpenTheirPagesWhenClicked() {
        preset(app, "LINKS", "NetworkSecond", "http://second.example/kits");
        preset(app, "LINKS", "FanCommunity", "fans.example");
        preset(app, "LINKS", "CreditedSite", "https://credited.example/");
        auto form = start();
        form->move(100, 50);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // From here on, addresses are collected instead of being handed to the desktop, until the
        // object goes at the end of the test.
        OpenedPages pages;
        const struct {
            QLabel* link;
            const char* address;
        } links[] = {
            {form->Image4, "http://second.example/kits"},
            {form->Image5, "http://fans.example"},
            {form->Label6, "https://credited.example/"},
        };
        for (const auto& row : links) {
            // Emptied for each link, so the comparison below also proves that one click opens
            // exactly one page.
            pages.addresses.clear();
            // Through the window, as the window system delivers a click at the link's place.
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, row.link->mapTo(form.get(), QPoint(5, 5)));
            QCOMPARE(pages.addresses, QStringList{QLatin1String(row.address)});
            // An unchanged position shows that the link took the press and the window did not
            // begin to follow the mouse.
            QCOMPARE(form->pos(), QPoint(100, 50));
        }
    }

    void pressOnALabelOrPictureIsNotAPressOnTheWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control"); // empty: the window's own surface
        QTest::newRow("Windowed") << "Form5"
                                  << "Label3";
        QTest::newRow("Force rebuild") << "Form5"
                                       << "Label5";
        QTest::newRow("Referee Kits") << "Form5"
                                      << "Label2";
        QTest::newRow("Thanks to") << "Form5"
                                   << "Label1";
        QTest::newRow("team id") << "Form5"
                                 << "Label21";
        QTest::newRow("kit picture") << "Form5"
                                     << "Image2";
        QTest::newRow("main window itself") << "Form5" << QString();
        QTest::newRow("minikit team id") << "Form1"
                                         << "Label21";
        QTest::newRow("minikit Team") << "Form1"
                                      << "Label17";
        QTest::newRow("minikit Select Kit") << "Form1"
                                            << "Label18";
        QTest::newRow("minikit picture") << "Form1"
                                         << "Picture1";
        QTest::newRow("minikit window itself") << "Form1" << QString();
    }
    // A press on a label or a picture, with either button, is the control's own: the window under
    // it is not dragged, the banner stays and the minikit importer is not docked. A press on the
    // window's own surface still does all that.
    void pressOnALabelOrPictureIsNotAPressOnTheWindow() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        auto form = start();
        form->move(100, 50);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QWidget* pressed = form.get();
        if (window == QLatin1String("Form1")) {
            QTest::mouseClick(form->Command1, Qt::LeftButton);
            QVERIFY(form->form1());
            // Moved clear of the main window, which reaches from 100 to 596 across, so neither
            // covers the point to be pressed in the other.
            form->form1()->move(700, 50);
            QVERIFY(QTest::qWaitForWindowExposed(form->form1()));
            pressed = form->form1();
        }
        form->ShowBanner();
        // A guarded pointer turns null when the banner is deleted, which tells an unloaded banner
        // from one that was replaced by a new one.
        const QPointer<Form6> banner = form->form6();
        QVERIFY(banner);
        const QPoint home = pressed->pos();
        // The surface: a point of the window picture that no control covers.
        QPoint at = window == QLatin1String("Form1") ? QPoint(200, 290) : QPoint(250, 5);
        if (!control.isEmpty()) {
            auto* target = pressed->findChild<QWidget*>(control);
            QVERIFY(target);
            at = target->mapTo(pressed, target->rect().center());
        }
        // Makes sure that the point really hits the intended control, or no control at all for the
        // surface. Otherwise a change of layout could make the test pass for the wrong reason.
        QCOMPARE(pressed->childAt(at) ? pressed->childAt(at)->objectName() : QString(), control);

        // The right button comes first, and the second round starts from wherever the first has
        // left the window.
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
            // The mouse goes 20 right and 40 down; a window that follows it keeps it at `at`.
            const QPoint to = pressed->mapToGlobal(at) + QPoint(20, 40);
            QTest::mousePress(pressed->windowHandle(), button, {}, at);
            QTest::mouseMove(pressed->windowHandle(), pressed->mapFromGlobal(to));
            // The target is mapped again, because a window that followed the mouse has moved since
            // the last line and the same screen point now has other coordinates in it.
            QTest::mouseRelease(pressed->windowHandle(), button, {}, pressed->mapFromGlobal(to));
            if (!control.isEmpty()) {
                QCOMPARE(pressed->pos(), home);
                QCOMPARE(form->form6(), banner.data());
                QVERIFY(banner->isVisible());
                // Checked for the main window only, since the importer is already open when it is
                // the one being pressed.
                if (window == QLatin1String("Form5")) QVERIFY(!form->form1());
            }
        }
        if (control.isEmpty()) {
            // Two drags of 20,40 add up to 40,80, so both buttons move the window.
            QCOMPARE(pressed->pos(), home + QPoint(40, 80));
            if (window == QLatin1String("Form5")) {
                QVERIFY(!banner); // unloaded by the press; a new one follows the drag
                QVERIFY(form->form6() && form->form6()->isVisible());
                QVERIFY(form->form1()); // the left button's drag docks the minikit importer
            }
        }
    }

    // With no browser to start, a click on a link says so (the offscreen platform starts none).
    void aLinkWithoutABrowserSaysSo() {
        // Only on the offscreen platform is it certain that no browser starts.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("a real desktop might start a browser");
        preset(app, "LINKS", "FanCommunity", "fans.example");
        auto form = start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->Image5->mapTo(form.get(), QPoint(5, 5)));
        // The message names the completed address, with the scheme that the stored setting lacks.
        QCOMPARE(dialogs_.messages(), QStringList{"No web browser could be started to open http://fans.example"});
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Exclamation);
    }

    void noTeamRefusalNamesAMissingTeamList_data() {
        QTest::addColumn<bool>("teamsFile");
        QTest::newRow("no teams.ini") << false;
        QTest::newRow("teams.ini, no team chosen") << true;
    }
    void noTeamRefusalNamesAMissingTeamList() {
        QFETCH(bool, teamsFile);
        if (!teamsFile) QVERIFY(QFile::remove(file(QStringLiteral("teams.ini"))));
        // The list has at most four teams, so this index selects none even when the file exists.
        // Both rows thus meet the same refusal and differ only in the added paragraph.
        preset(demoApp, "kit", "number", "9"); // no such team: none selected
        auto form = start();
        form->show();
        QCOMPARE(form->Combo2->currentIndex(), -1);
        QString expected = QStringLiteral("Select a team first");
        if (!teamsFile)
            expected += QStringLiteral("\n\nNo teams.ini was found in %1, the folder the program was started on.")
                            .arg(QDir::toNativeSeparators(program()));
        for (QPushButton* job : {form->Command30, form->Command31}) {
            // Cleared for each button, so that each must give the full message by itself.
            dialogs_.clear();
            QTest::mouseClick(job, Qt::LeftButton);
            QCOMPARE(dialogs_.messages(), QStringList{expected});
        }
    }

    void windowArtworkIsDrawnForTheWindowsOwnSize_data() {
        QTest::addColumn<QString>("picture");
        QTest::newRow("main window") << "main_window.png";
        QTest::newRow("minikit importer") << "minikit_window.png";
        QTest::newRow("sharing window") << "sharing_window.png";
        QTest::newRow("busy notice") << "busy_notice.png";
    }
    // Each shaped window's picture is exactly the window's size, so its rim and rounded corners
    // lie inside the window on every side and no strip of bare window shows beside them.
    void windowArtworkIsDrawnForTheWindowsOwnSize() {
        QFETCH(QString, picture);
        auto form = start();
        form->show();
        Form7 notice;
        // Each window opened the way the program opens it.
        QWidget* window = form.get();
        // The importer and the sharing window are created by clicks on the main window and belong
        // to it; the notice is made here and is only measured, never shown.
        if (picture == QLatin1String("minikit_window.png")) {
            QTest::mouseClick(form->Command1, Qt::LeftButton);
            window = form->form1();
        } else if (picture == QLatin1String("sharing_window.png")) {
            QTest::mouseClick(form->Command8, Qt::LeftButton);
            window = form->sharingWindow();
        } else if (picture == QLatin1String("busy_notice.png")) {
            window = &notice;
        }
        QVERIFY(window);
        QCOMPARE(QImage(file(picture)).size(), window->size());
        // The mask is the shape cut from the picture. All four corners must lie outside it, or the
        // black surroundings would be visible.
        const QRegion outline = window->mask();
        const int right = window->width() - 1, bottom = window->height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QVERIFY2(!outline.contains(corner),
                     qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
        // The shape must also come within four pixels of every edge. For the drawn picture of
        // width 496, right is 495 and the outline ends near 493, well within the limit of 491.
        const QRect bounds = outline.boundingRect();
        QVERIFY(bounds.left() <= 4 && bounds.top() <= 4 && bounds.right() >= right - 4 &&
                bounds.bottom() >= bottom - 4);
    }

    void endProgramEndsTheRendererAndClearsTheWorkingFiles() {
        auto form = start();
        renderers_->start();
        writeAll(file(QStringLiteral("tempwork/a.fsh")), "x");
        writeAll(file(QStringLiteral("tempwork/b.fsh")), "x");
        // Lies beside the two fsh files to show that only the working files are cleared and not
        // the whole folder.
        writeAll(file(QStringLiteral("tempwork/keep.big")), "x");
        // Pressed while a job's tool runs: the tool finishes, and the job learns it must stop.
        QTimer::singleShot(100, form.get(), [&] { QTest::mouseClick(form->Command26, Qt::LeftButton); });
        const QString marker = root_->filePath(QStringLiteral("tool finished"));
        // The click is due after 100 milliseconds and so arrives while this call waits for the
        // sleeper, which works only because the wait keeps handling events.
        const RunResult run = ejecutar(QStringLiteral(SLEEPER_EXE), {QStringLiteral("400"), marker}, root_->path());
        QCOMPARE(run.status, RunResult::Status::Exited);
        // Status and flag say different things: the tool ended by itself, as its marker file
        // confirms, and the quitting flag tells the job not to go on.
        QVERIFY(run.quitting);
        QVERIFY(QFileInfo::exists(marker));
        QTRY_COMPARE_WITH_TIMEOUT(renderers_->ended(), 1, 5000);
        QCOMPARE(QDir(file(QStringLiteral("tempwork"))).entryList(QDir::Files), QStringList{"keep.big"});
    }

    void shapeIsReadFromTheRegionFileAfterTheFirstStart() {
        // This window exists only for the length of the statement. It takes its shape from the
        // picture and leaves the region file that the second start reads.
        QVERIFY(start()->shapedFromPicture());
        QVERIFY(QFileInfo::exists(file(QStringLiteral("FormShape.shp"))));
        auto second = start();
        QVERIFY(!second->shapedFromPicture());
        QVERIFY(!second->mask().isEmpty());
        // A corner of the picture is key colour: cut away.
        QVERIFY(!second->mask().contains(QPoint(0, 0)));
        // A point well inside the outline stays part of the window, so the mask read from the file
        // is neither empty nor inverted.
        QVERIFY(second->mask().contains(QPoint(250, 200)));
    }

    void teamEditorAddsAndDeletesTeams() {
        Form4 editor;
        int unloads = 0;
        // The editor only asks to be unloaded and leaves that to its owner. Here nobody acts on
        // the request, so the same editor can be used for all steps.
        connect(&editor, &Form4::unloadRequested, this, [&] { ++unloads; });
        editor.Text1->setText(QStringLiteral("New Side"));
        editor.Text2->setText(QStringLiteral("12345"));
        editor.Command1->click();
        // Five digits are refused and four are accepted; the refusal neither adds the team nor
        // asks for the unload.
        QCOMPARE(dialogs_.messages(), QStringList{QStringLiteral("Not a valid number")});
        QCOMPARE(unloads, 0);
        editor.Text2->setText(QStringLiteral("1234"));
        editor.Command1->click();
        QCOMPARE(unloads, 1);
        // The four teams from init and the new one, with the selection back on the first entry.
        QCOMPARE(editor.Combo1->count(), 5);
        QCOMPARE(editor.Combo1->currentIndex(), 0);
        QVERIFY(readAll(file(QStringLiteral("teams.ini"))).contains("\"New Side\",1234\r\n"));

        // Looked up by name, since the position of the new team depends on the sorting.
        editor.Combo1->setCurrentIndex(editor.Combo1->findText(QStringLiteral("New Side")));
        // Answers the confirmation with No first: the team must still be there, and only Yes
        // removes it from the list and the file.
        dialogs_.nextAnswer(MsgAnswer::No);
        editor.Command2->click();
        QCOMPARE(editor.Combo1->count(), 5);
        dialogs_.nextAnswer(MsgAnswer::Yes);
        editor.Command2->click();
        QCOMPARE(editor.Combo1->count(), 4);
        QVERIFY(!readAll(file(QStringLiteral("teams.ini"))).contains("New Side"));
        // One request from the successful add and one more from the deletion; the refused number
        // added none.
        QCOMPARE(unloads, 2);
    }

    void busyNoticeBlinks() {
        Form7 notice;
        QVERIFY(notice.Timer1->isActive());
        QCOMPARE(notice.Timer1->interval(), 300);
        QCOMPARE(notice.windowTitle(), QStringLiteral("Form7"));
        // Whether the label starts shown or hidden is not taken for granted; each tick only has to
        // reverse it, and two ticks restore it.
        const bool before = notice.Label1->isHidden();
        notice.Timer1_Timer();
        QCOMPARE(notice.Label1->isHidden(), !before);
        notice.Timer1_Timer();
        QCOMPARE(notice.Label1->isHidden(), before);
        // A plain widget serves as the window to cover, because placeOver needs nothing from it
        // but its place. The notice goes 66 right and 133 down from its corner, to 366,333 when
        // there is no frame.
        QWidget main;
        main.setGeometry(300, 200, 496, 390);
        notice.placeOver(&main);
        QCOMPARE(notice.pos(), main.frameGeometry().topLeft() + QPoint(66, 133));
    }

    void sendKitsOpensTheSharingWindowOnce() {
        auto form = start();
        form->show();
        QTest::mouseClick(form->Command8, Qt::LeftButton);
        // Guarded, so that the end of the test can see the window being deleted.
        QPointer<frmFTP> sharing = form->sharingWindow();
        QVERIFY(sharing);
        QVERIFY(sharing->isVisible());
        QCOMPARE(sharing->windowTitle(), QStringLiteral("Send Your Kits"));
        QTest::mouseClick(form->Command8, Qt::LeftButton);
        // A second click must find the open window again and not create another.
        QCOMPARE(form->sharingWindow(), sharing.data());
        saveScreenshot(sharing, QStringLiteral("frmFTP"));
        QTest::mouseClick(sharing->Command26, Qt::LeftButton);
        // The deletion may happen only when the event loop runs again, so it is waited for.
        QTRY_VERIFY(sharing.isNull());
    }
};

// Supplies the main function with the application object that widgets need, then runs the test
// slots in the order of their declaration.
QTEST_MAIN(WorkshopWindows)
#include "workshop_windows_qtest.moc"
