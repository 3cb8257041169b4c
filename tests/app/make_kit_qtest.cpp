// MAKE A KIT driven as the user drives it: on a generated demo game with the real patcher and
// nardex1 (behind small wrappers that log their command lines and can fail on request), the main
// window's button clicked, dialogs answered by the test, the game's files checked afterwards.
#include "apptesthelpers.h"
#include "core/folders.h"
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/joblock.h"
#include "frame/transform.h"
#include "workshop/busy_notice.h"
#include "workshop/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace lw;

namespace {

const QString prefix = QStringLiteral("playerkittexobj.texobj463104248046875__texture23__");

using lwtest::readAll;

// Logs its command line to tools.log beside it; fails when a file "fail-<what>" lies there.
QByteArray wrapper(const char* tool, const char* failWhen) {
    return QByteArray("#!/bin/sh\ndir=$(dirname \"$0\")\necho \"") + tool + " $*\" >> \"$dir/tools.log\"\n" + failWhen +
           "\nexec \"$dir/real-" + tool + "\" \"$@\"\n";
}

QImage kitBitmap(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 200));
    QPainter p(&image);
    p.fillRect(QRect(w / 4, 0, w / 8, h), QColor(250, 250, 250));
    p.fillRect(QRect(0, h / 2, w, h / 16), QColor(200, 20, 40));
    return image;
}

} // namespace

class MakeKit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<SettingsStore> store_;
    ScriptedDialogs dialogs_;
    QStringList labels_; // busy notice texts seen while tools ran
    QList<QPoint> noticeOffsets_;

    QString program() const { return root_->filePath(QStringLiteral("Demo Game/data")); }
    QString game() const { return root_->filePath(QStringLiteral("Demo Game")); }
    QString file(const QString& name) const { return program() + QLatin1Char('/') + name; }
    QStringList toolLog() const {
        return QString::fromUtf8(readAll(file(QStringLiteral("tools.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString bitmap(int w, int h) {
        const QString path = root_->filePath(QStringLiteral("kit%1x%2.bmp").arg(w).arg(h));
        if (!QFile::exists(path)) kitBitmap(w, h).save(path, "BMP");
        return path;
    }
    // Extracts an entry of an archive with the real tool into the temporary folder.
    QByteArray entry(const QString& archive, const QString& name) {
        const QString out = root_->filePath(QStringLiteral("entry.out"));
        QFile::remove(out);
        QProcess::execute(file(QStringLiteral("real-nardex1")), {QStringLiteral("/e"), file(archive), name, out});
        return readAll(out);
    }

    std::unique_ptr<Form5> start() {
        auto form = std::make_unique<Form5>();
        form->Timer1->stop();
        form->Timer2->stop();
        form->show();
        return form;
    }
    void choose(Form5& form, int team, int kitType) {
        form.Combo2->setCurrentIndex(form.Combo2->findData(team));
        form.Combo3->setCurrentIndex(kitType);
    }
    void pickBitmap(Form5& form, const QString& path) {
        dialogs_.nextFile(path);
        QTest::mouseClick(form.Command32, Qt::LeftButton);
        QCOMPARE(form.KitBitmapPath, path);
    }
    // Clicks MAKE A KIT and watches the busy notice while the tools run.
    void clickMakeKit(Form5& form) {
        dialogs_.clear();
        QFile::remove(file(QStringLiteral("tools.log")));
        labels_.clear();
        noticeOffsets_.clear();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* notice = form.findChild<Form7*>(); notice && notice->isVisible()) {
                if (!labels_.contains(notice->Label1->text())) labels_.append(notice->Label1->text());
                const QPoint offset = notice->pos() - form.frameGeometry().topLeft();
                if (!noticeOffsets_.contains(offset)) noticeOffsets_.append(offset);
            }
        });
        watch.start(1);
        QTest::mouseClick(form.Command30, Qt::LeftButton);
        watch.stop();
        QVERIFY(!form.findChild<Form7*>());
    }
    QList<bool> enabledStates(const Form5& form) const {
        QList<bool> states;
        for (QWidget* control : form.jobControls()) states.append(control->isEnabled());
        return states;
    }

private slots:
    void init() {
        root_ = std::make_unique<QTemporaryDir>();
        QCOMPARE(QProcess::execute(QStringLiteral(DEMOGAME_EXE),
                                   {root_->path(), QStringLiteral("--archive-mib"), QStringLiteral("0")}),
                 0);
        setProgramFolder(program());
        const QDir data(QStringLiteral(DATA_FILES_DIR));
        for (const QString& name : data.entryList(QDir::Files)) QFile::copy(data.filePath(name), file(name));
        QVERIFY(QFile::copy(QStringLiteral(NARDEX1_EXE), file(QStringLiteral("real-nardex1"))));
        QVERIFY(QFile::copy(QStringLiteral(PATCHER_EXE), file(QStringLiteral("real-patcher"))));
        const struct {
            const char* name;
            QByteArray text;
        } wrappers[] = {
            {"nardex1", wrapper("nardex1", "[ \"$1\" = /i ] && [ -e \"$dir/fail-insert\" ] && exit 1")},
            {"patcher", wrapper("patcher", "[ -e \"$dir/fail-patcher\" ] && exit 3")},
        };
        for (const auto& w : wrappers) {
            QFile script(file(QLatin1String(w.name)));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(w.text);
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        store_ = std::make_unique<SettingsStore>(root_->filePath(QStringLiteral("settings")));
        setSettingsStore(store_.get());
        dialogs_.clear();
        setDialogs(&dialogs_);
    }

    void cleanup() {
        store_.reset();
        root_.reset();
    }

    void archiveRoadReplacesTheKitWithoutRebuild() {
        auto form = start();
        choose(*form, 1, 0); // Ashford Rovers' home kit: a normal texture in zdata_04.big
        QTest::mouseClick(form->Check3, Qt::LeftButton);
        QVERIFY(!form->Check3->isChecked());
        pickBitmap(*form, bitmap(512, 256));
        const QByteArray db = readAll(file(QStringLiteral("cmn/fifa.db")));
        const QList<bool> before = enabledStates(*form);

        clickMakeKit(*form);

        const QString texture = prefix + QStringLiteral("0_0_1.fsh");
        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Information);
        QCOMPARE(toolLog(),
                 QStringList({"nardex1 /e zdata_04.big " + texture + " " + texture, "patcher -file camiseta.bmp -dxt1",
                              "nardex1 /i zdata_04.big " + texture + " " + texture + " /c"}));
        const QByteArray dds = readAll(file(QStringLiteral("camiseta.dds")));
        QCOMPARE(dds.size(), 87528);
        const QByteArray kit = entry(QStringLiteral("zdata_04.big"), texture);
        QCOMPARE(kit.size(), 87873);
        QVERIFY(kit.mid(48, 87400) == dds.mid(128, 87400));
        QCOMPARE(readAll(file(texture)), kit);
        QVERIFY(readAll(file(QStringLiteral("cmn/fifa.db"))) == db);
        QVERIFY(!QFile::exists(game() + QLatin1Char('/') + texture));
        QVERIFY(labels_.contains(QStringLiteral("Making DXT1 Texture")));
        QVERIFY(labels_.contains(QStringLiteral("Uploading kit to big file")));
        QCOMPARE(noticeOffsets_, QList<QPoint>({QPoint(twipsToPixels(1000), twipsToPixels(2000))}));
        QCOMPARE(enabledStates(*form), before);
    }

    void archiveRoadRebuildsOnceWhenTheSizeClassChanges() {
        auto form = start();
        choose(*form, 5, 0); // Brookvale United's home kit: a big texture in zdata_04.big
        QVERIFY(form->Check3->isChecked());
        pickBitmap(*form, bitmap(512, 256));

        clickMakeKit(*form);

        const QString texture = prefix + QStringLiteral("0_0_5.fsh");
        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        QCOMPARE(toolLog().filter(QStringLiteral("/r")), QStringList({"nardex1 /r zdata_04.big"}));
        QCOMPARE(toolLog().last(), QStringLiteral("nardex1 /r zdata_04.big"));
        QVERIFY(labels_.contains(QStringLiteral("Processing big file - Wait")));
        QCOMPARE(entry(QStringLiteral("zdata_04.big"), texture).size(), 87873);
    }

    void team30TakesTheArchiveThatHoldsItsKit() {
        auto form = start();
        pickBitmap(*form, bitmap(512, 256));
        QTest::mouseClick(form->Check3, Qt::LeftButton);
        const QString home = prefix + QStringLiteral("0_0_30.fsh");
        const QString away = prefix + QStringLiteral("1_0_30.fsh");

        choose(*form, 30, 0); // Harrowgate Harriers' home kit lies in zdata_04.big
        clickMakeKit(*form);
        QCOMPARE(toolLog().first(), "nardex1 /e zdata_04.big " + home + " " + home);
        QCOMPARE(toolLog().last(), "nardex1 /i zdata_04.big " + home + " " + home + " /c");

        choose(*form, 30, 1); // their away kit lies in neither archive: loose, after asking both
        clickMakeKit(*form);
        QCOMPARE(toolLog().mid(0, 3), QStringList({"nardex1 /e zdata_04.big " + away + " " + away,
                                                   "nardex1 /e zdata_05.big " + away + " " + away,
                                                   "nardex1 /e zdata_04.big " + away + " " + away}));
        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        QVERIFY(QFile::exists(game() + QLatin1Char('/') + away));
    }

    void looseRoadPlacesTheKitAndAddsItsRecord() {
        auto form = start();
        choose(*form, 7, 3); // Castlemoor Athletic's training kit: in no archive
        pickBitmap(*form, bitmap(1024, 512));
        const QString texture = prefix + QStringLiteral("6_0_7.fsh");
        const QString loose = game() + QLatin1Char('/') + texture;
        QFile earlier(loose);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier loose kit");
        earlier.close();
        const QByteArray db = readAll(file(QStringLiteral("cmn/fifa.db")));
        const QByteArray archive = readAll(file(QStringLiteral("zdata_04.big")));

        clickMakeKit(*form);

        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::None);
        const QByteArray kit = readAll(loose);
        QCOMPARE(kit.size(), 350052);
        QVERIFY(kit.mid(48, 349544) == readAll(file(QStringLiteral("camiseta.dds"))).mid(128));
        QVERIFY(!QFile::exists(file(texture)));
        QVERIFY(readAll(file(QStringLiteral("zdata_04.big"))) == archive);
        QVERIFY(readAll(file(QStringLiteral("cmn/fifa.db.backup"))) == db);
        // The demo database's kit table is followed by another table: it moves to the end.
        const QByteArray table = readAll(file(QStringLiteral("probando.dat")));
        const QByteArray changed = readAll(file(QStringLiteral("cmn/fifa.db")));
        QCOMPARE(changed.size(), db.size() + table.size());
        QVERIFY(changed.mid(db.size()) == table);
        QStringList records; // team:code of every record of the new table
        for (qsizetype at = 8; at + 32 <= table.size(); at += 32)
            records.append(
                QStringLiteral("%1:%2").arg(quint8(table[at]) | quint8(table[at + 1]) << 8).arg(quint8(table[at + 4])));
        QCOMPARE(records.filter(QRegularExpression(QStringLiteral("^7:"))), QStringList({"7:0", "7:1", "7:3", "7:6"}));
        QCOMPARE(quint8(table[0]) | quint8(table[1]) << 8, records.size());
    }

    void refereeModeMakesTheRefereeKitAndClearsTheTeamsCopy() {
        auto form = start();
        choose(*form, 40, 0); // Kingsreach FC: zdata_05.big, where the referee kits lie
        QTest::mouseClick(form->Check2, Qt::LeftButton);
        QVERIFY(form->Check2->isChecked());
        form->Combo4->setCurrentIndex(form->Combo4->findData(6000));
        QTest::mouseClick(form->Check3, Qt::LeftButton);
        pickBitmap(*form, bitmap(512, 256));
        const QString teamCopy = file(prefix + QStringLiteral("0_0_40.fsh"));
        QVERIFY(QFile(teamCopy).open(QIODevice::WriteOnly)); // left by an earlier preview

        clickMakeKit(*form);

        const QString referee = prefix + QStringLiteral("5_0_6000.fsh");
        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        QCOMPARE(toolLog().last(), "nardex1 /i zdata_05.big " + referee + " " + referee + " /c");
        QCOMPARE(entry(QStringLiteral("zdata_05.big"), referee).size(), 87873);
        QVERIFY(!QFile::exists(teamCopy));
    }

    void failuresLeaveTheGameAsItWas_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("no bitmap") << "no bitmap"
                                   << "First load a kit bitmap";
        QTest::newRow("answer No") << "answer No"
                                   << "Are you sure you want to make this kit?";
        QTest::newRow("answer No, referee mode") << "referee"
                                                 << "Are you sure you want to make this kit?";
        QTest::newRow("wrong bitmap size") << "wrong size"
                                           << "A kit bitmap must be 512x256 or 1024x512 pixels";
        QTest::newRow("patcher fails") << "patcher"
                                       << "Making the DXT1 texture failed: patcher ended with status 3";
        QTest::newRow("insertion fails") << "insert"
                                         << "Uploading the kit to zdata_04.big failed: nardex1 ended";
        QTest::newRow("another job runs") << "locked"
                                          << "X is still running";
    }

    void failuresLeaveTheGameAsItWas() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        auto form = start();
        choose(*form, 12, 0); // Dunmere City's home kit, in zdata_04.big
        if (situation == QLatin1String("no bitmap"))
            QVERIFY(!QFile::exists(file(QStringLiteral("camiseta.bmp"))));
        else
            pickBitmap(*form, situation == QLatin1String("wrong size") ? bitmap(300, 200) : bitmap(512, 256));
        if (situation == QLatin1String("patcher"))
            QVERIFY(QFile(file(QStringLiteral("fail-patcher"))).open(QIODevice::WriteOnly));
        if (situation == QLatin1String("insert"))
            QVERIFY(QFile(file(QStringLiteral("fail-insert"))).open(QIODevice::WriteOnly));
        if (situation == QLatin1String("referee")) QTest::mouseClick(form->Check2, Qt::LeftButton);
        const std::unique_ptr<JobLock> other =
            situation == QLatin1String("locked") ? std::make_unique<JobLock>("X") : nullptr;
        const QByteArray db = readAll(file(QStringLiteral("cmn/fifa.db")));
        const QByteArray archive = readAll(file(QStringLiteral("zdata_04.big")));
        const QList<bool> before = enabledStates(*form);
        if (situation.startsWith(QLatin1String("answer")) || situation == QLatin1String("referee")) {
            dialogs_.clear();
            dialogs_.nextAnswer(MsgAnswer::No);
            QTest::mouseClick(form->Command30, Qt::LeftButton);
        } else {
            clickMakeKit(*form);
        }

        QVERIFY2(dialogs_.messages().last().startsWith(message), qPrintable(dialogs_.messages().join(" | ")));
        QVERIFY(!dialogs_.messages().contains(QStringLiteral("Kit Ready! Enjoy!")));
        QVERIFY(readAll(file(QStringLiteral("cmn/fifa.db"))) == db);
        QVERIFY(readAll(file(QStringLiteral("zdata_04.big"))) == archive);
        QVERIFY(!QFile::exists(file(QStringLiteral("cmn/fifa.db.backup"))));
        QCOMPARE(enabledStates(*form), before);
        QVERIFY(!form->findChild<Form7*>());
    }
};

QTEST_MAIN(MakeKit)
#include "make_kit_qtest.moc"
