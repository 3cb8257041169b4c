// MAKE A KIT driven as the user drives it: on a generated demo game with the real patcher and
// nardex1 (behind small wrappers that log their command lines and fail on request), the main
// window's button clicked, dialogs answered by the test, the game's files checked afterwards.
#include "frame/formcontrols.h"
#include "frame/joblock.h"
#include "frame/transform.h"
#include "faultlayer.h"
#include "makekittesthelpers.h"
#include "workshop/busy_notice.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>

#include <optional>

using namespace lw;
using lwtest::readAll;

namespace {
const QString& prefix = lwtest::kitPrefix;
} // namespace

// Each test follows one path: start() opens the main window, choose() and pickBitmap() set up the
// kit, clickMakeKit() runs the job to its end, and then the dialogs, the tool log and the files
// are compared with exact expectations. QObject has to stay the first base class, because moc
// requires it under multiple inheritance.
class MakeKit : public QObject, public lwtest::MakeKitGame {
    Q_OBJECT

private:
    QStringList labels_; // busy notice texts seen while tools ran
    // Distinct positions of the busy notice relative to the main window's frame. A notice that
    // stays put leaves exactly one entry, however many times the timer saw it.
    QList<QPoint> noticeOffsets_;

    // Clicks MAKE A KIT and watches the busy notice while the tools run.
    void clickMakeKit(Form5& form) {
        // Everything recorded so far is dropped, so a test that calls this twice sees only the
        // latest run in dialogs_, toolLog(), labels_ and noticeOffsets_.
        dialogs_.clear();
        QFile::remove(file(QStringLiteral("tools.log")));
        labels_.clear();
        noticeOffsets_.clear();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The notice exists only during the job, so it is looked up afresh on every tick. Its
            // text and position are taken only while it is visible.
            if (auto* notice = form.findChild<Form7*>(); notice && notice->isVisible()) {
                if (!labels_.contains(notice->Label1->text())) labels_.append(notice->Label1->text());
                const QPoint offset = notice->pos() - form.frameGeometry().topLeft();
                if (!noticeOffsets_.contains(offset)) noticeOffsets_.append(offset);
            }
        });
        // mouseClick returns only when the click's handler has finished, so these ticks can arrive
        // only through events processed while the job runs. With no such processing both lists
        // would stay empty.
        watch.start(1);
        QTest::mouseClick(form.Command30, Qt::LeftButton);
        watch.stop();
        // findChild also finds hidden widgets, so the notice must be destroyed by now, not just
        // hidden. A failing QVERIFY leaves only this helper: the calling test is marked as failed
        // but carries on after the call.
        QVERIFY(!form.findChild<Form7*>());
    }
    // The states are listed in the order of jobControls(), so a list taken before a job can be
    // compared position by position with one taken after it. This checks that each control gets
    // its former state back, not merely that all are switched on.
    QList<bool> enabledStates(const Form5& form) const {
        QList<bool> states;
        for (QWidget* control : form.jobControls()) states.append(control->isEnabled());
        return states;
    }

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so files
    // damaged or replaced by one row are not carried into the next.
    void init() { setUpGame(); }
    void cleanup() { tearDownGame(); }

    void archiveRoadReplacesTheKitWithoutRebuild() {
        auto form = start();
        choose(*form, 1, 0); // Ashford Rovers' home kit: a normal texture in zdata_04.big
        // The box starts ticked. Unticked, it leaves a change of size class as the remaining
        // reason to rebuild, and a 512x256 bitmap replacing a normal kit is no such change, so the
        // log below must hold no /r line.
        QTest::mouseClick(form->Check3, Qt::LeftButton);
        QVERIFY(!form->Check3->isChecked());
        pickBitmap(*form, bitmap(512, 256));
        const QByteArray db = readAll(file(QStringLiteral("cmn/fifa.db")));
        const QList<bool> before = enabledStates(*form);

        clickMakeKit(*form);

        const QString texture = prefix + QStringLiteral("0_0_1.fsh");
        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Information);
        // The whole log is compared, so order and number of the calls count: the old kit is
        // extracted first, then the texture is made, then the result is inserted.
        QCOMPARE(toolLog(),
                 QStringList({"nardex1 /e zdata_04.big " + texture + " " + texture, "patcher -file camiseta.bmp -dxt1",
                              "nardex1 /i zdata_04.big " + texture + " " + texture + " /c"}));
        const QByteArray dds = readAll(file(QStringLiteral("camiseta.dds")));
        // DXT1 stores each 4x4 block in 8 bytes. For 512x256 the full mipmap chain is 65536 +
        // 16384 + 4096 + 1024 + 256 + 64 + 16 + 8 + 8 + 8 = 87400 bytes, and the DDS magic and
        // header add 128, giving 87528.
        QCOMPARE(dds.size(), 87528);
        const QByteArray kit = entry(QStringLiteral("zdata_04.big"), texture);
        QCOMPARE(kit.size(), 87873);
        // The kit carries the same 87400 bytes of pixels, starting at offset 48 instead of 128.
        // The other 87873 - 87400 = 473 bytes are 48 in front of the pixels and 425 behind them.
        QVERIFY(kit.mid(48, 87400) == dds.mid(128, 87400));
        QCOMPARE(readAll(file(texture)), kit);
        QVERIFY(readAll(file(QStringLiteral("cmn/fifa.db"))) == db);
        // A kit directly under game() is the mark of the loose road. The archive road keeps its
        // working copy, checked above, but must not place one there.
        QVERIFY(!QFile::exists(game() + QLatin1Char('/') + texture));
        QVERIFY(labels_.contains(QStringLiteral("Making DXT1 Texture")));
        QVERIFY(labels_.contains(QStringLiteral("Uploading kit to big file")));
        // One entry means the notice was already in its place when first seen and did not move
        // afterwards.
        QCOMPARE(noticeOffsets_, QList<QPoint>({QPoint(twipsToPixels(1000), twipsToPixels(2000))}));
        QCOMPARE(enabledStates(*form), before);
    }

    // A game whose files are spelled in upper case, as a Windows installation may leave them: the
    // kit goes into ZDATA_04.BIG, and patcher is given the working copy as it is spelled.
    void aGameSpelledInUpperCase() {
        lwtest::kitBitmap(512, 256).save(file(QStringLiteral("camiseta.bmp")), "BMP"); // an earlier pick's
        // The working copy is written before this call so that it is respelled with the rest. The
        // window then finds CAMISETA.BMP on opening, and the pick has to go into that file rather
        // than into a second one in lower case.
        QVERIFY(lwtest::upperCaseTree(program(), {"nardex1", "patcher", "real-nardex1", "real-patcher"}));
        auto form = start();
        choose(*form, 1, 0);
        QTest::mouseClick(form->Check3, Qt::LeftButton);
        pickBitmap(*form, bitmap(512, 256));

        clickMakeKit(*form);

        const QString texture = prefix + QStringLiteral("0_0_1.fsh");
        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        QCOMPARE(toolLog(),
                 QStringList({"nardex1 /e ZDATA_04.BIG " + texture + " " + texture, "patcher -file CAMISETA.BMP -dxt1",
                              "nardex1 /i ZDATA_04.BIG " + texture + " " + texture + " /c"}));
        const QByteArray kit = entry(QStringLiteral("ZDATA_04.BIG"), texture);
        QCOMPARE(kit.size(), 87873);
        // The texture takes its stem from the bitmap as spelled but gets a lower-case extension,
        // hence the mixed name.
        QVERIFY(kit.mid(48, 87400) == readAll(file(QStringLiteral("CAMISETA.dds"))).mid(128, 87400));
        // A lower-case archive beside the real one would mean the kit went into a new file. The
        // check needs a case-sensitive file system; elsewhere both spellings name the same file.
        QVERIFY(!QFile::exists(file(QStringLiteral("zdata_04.big"))));
    }

    void archiveRoadRebuildsOnceWhenTheSizeClassChanges_data() {
        QTest::addColumn<int>("team"); // whose home kit, in zdata_04.big, is replaced
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("force"); // "Force rebuild" left ticked
        QTest::addColumn<int>("newKitLength");
        // Here two reasons to rebuild meet, the ticked box and the change from big to normal, and
        // still a single /r is expected.
        QTest::newRow("big game kit, normal bitmap, Force rebuild ticked") << 5 << QSize(512, 256) << true << 87873;
        // Only the change of size class can cause the rebuild here. A 1024x512 texture adds a
        // level of 262144 bytes to the 87400 of the smaller chain, which makes 349544 bytes of
        // pixels in a kit of 350052.
        QTest::newRow("normal game kit, big bitmap, Force rebuild unticked")
            << 1 << QSize(1024, 512) << false << 350052;
    }

    void archiveRoadRebuildsOnceWhenTheSizeClassChanges() {
        QFETCH(int, team);
        QFETCH(QSize, size);
        QFETCH(bool, force);
        QFETCH(int, newKitLength);
        auto form = start();
        choose(*form, team, 0);
        QVERIFY(form->Check3->isChecked());
        if (!force) QTest::mouseClick(form->Check3, Qt::LeftButton);
        QCOMPARE(form->Check3->isChecked(), force);
        pickBitmap(*form, bitmap(size.width(), size.height()));

        clickMakeKit(*form);

        const QString texture = prefix + QStringLiteral("0_0_%1.fsh").arg(team);
        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        QCOMPARE(toolLog().filter(QStringLiteral("/r")), QStringList({"nardex1 /r zdata_04.big"}));
        // The rebuild must come after the insertion; the filter above counts the rebuilds but says
        // nothing about their place.
        QCOMPARE(toolLog().last(), QStringLiteral("nardex1 /r zdata_04.big"));
        QVERIFY(labels_.contains(QStringLiteral("Processing big file - Wait")));
        QCOMPARE(entry(QStringLiteral("zdata_04.big"), texture).size(), newKitLength);
    }

    void team30TakesTheArchiveThatHoldsItsKit() {
        auto form = start();
        // The bitmap and the unticked box are set once and serve both runs below; only the choice
        // of kit changes between them.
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
        // Once neither archive has delivered the kit, zdata_04.big is asked a second time. Only
        // these first three calls are compared; the later ones are left open.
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
        // Entry 3 of the kit list does not give a 3 here: the training kit has code 6, both in the
        // texture's name and in the record 7:6 expected below.
        const QString texture = prefix + QStringLiteral("6_0_7.fsh");
        const QString loose = game() + QLatin1Char('/') + texture;
        // A loose kit is already in place, so the job must replace it: the size and pixels checked
        // below cannot come from this short text.
        QFile earlier(loose);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier loose kit");
        earlier.close();
        const QByteArray db = readAll(file(QStringLiteral("cmn/fifa.db")));
        const QByteArray archive = readAll(file(QStringLiteral("zdata_04.big")));

        clickMakeKit(*form);

        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        // Both roads end with the same words, but this one shows no icon, while the archive road
        // shows the Information icon.
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::None);
        const QByteArray kit = readAll(loose);
        QCOMPARE(kit.size(), 350052);
        QVERIFY(kit.mid(48, 349544) == readAll(file(QStringLiteral("camiseta.dds"))).mid(128));
        // On this road the working copy does not stay behind, unlike on the archive road, where it
        // is still there after the upload.
        QVERIFY(!QFile::exists(file(texture)));
        QVERIFY(readAll(file(QStringLiteral("zdata_04.big"))) == archive);
        QVERIFY(readAll(file(QStringLiteral("cmn/fifa.db.backup"))) == db);
        // The demo database's kit table is followed by another table: it moves to the end.
        const QByteArray table = readAll(file(QStringLiteral("probando.dat")));
        const QByteArray changed = readAll(file(QStringLiteral("cmn/fifa.db")));
        // The file grows by the whole new table, which probando.dat also holds on its own. The
        // space of the old table is not taken out, so the sizes simply add up.
        QCOMPARE(changed.size(), db.size() + table.size());
        QVERIFY(changed.mid(db.size()) == table);
        QStringList records; // team:code of every record of the new table
        // The table is an 8-byte header followed by 32-byte records. A record starts with the team
        // as a little-endian 16-bit number, so bytes 2C 01 read 44 | 256 = 300, and has the kit
        // code in byte 4. The condition stops before an incomplete record.
        for (qsizetype at = 8; at + 32 <= table.size(); at += 32)
            records.append(
                QStringLiteral("%1:%2").arg(quint8(table[at]) | quint8(table[at + 1]) << 8).arg(quint8(table[at + 4])));
        // The anchor keeps out teams such as 17 or 27. filter() preserves the order of the table,
        // so 7:6 must also stand behind the team's other records.
        QCOMPARE(records.filter(QRegularExpression(QStringLiteral("^7:"))), QStringList({"7:0", "7:1", "7:3", "7:6"}));
        // The first two bytes of the header are the record count, which has to match the records
        // really present.
        QCOMPARE(quint8(table[0]) | quint8(table[1]) << 8, records.size());
    }

    void refereeModeMakesTheRefereeKitAndClearsTheTeamsCopy_data() {
        QTest::addColumn<int>("team");
        QTest::addColumn<QString>("archive"); // the archive that holds the referee kit, empty for none
        QTest::newRow("team 40: in zdata_05.big") << 40 << "zdata_05.big";
        QTest::newRow("team 12: zdata_04.big holds no referee kit, the kit goes loose") << 12 << QString();
    }

    void refereeModeMakesTheRefereeKitAndClearsTheTeamsCopy() {
        QFETCH(int, team);
        QFETCH(QString, archive);
        auto form = start();
        choose(*form, team, 3); // a training kit, of which the team has no record
        QTest::mouseClick(form->Check2, Qt::LeftButton);
        QVERIFY(form->Check2->isChecked());
        // The entry is found by its data, not its text. In referee mode this number takes the
        // team's place in the texture's name, giving 5_0_6000.fsh.
        form->Combo4->setCurrentIndex(form->Combo4->findData(6000));
        // Without "Force rebuild" the insertion is the last call in the log, which the check for
        // zdata_05.big relies on.
        QTest::mouseClick(form->Check3, Qt::LeftButton);
        pickBitmap(*form, bitmap(512, 256));
        const QString teamCopy = file(prefix + QStringLiteral("6_0_%1.fsh").arg(team));
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. The name is that of the team's own training kit, not of the referee
        // kit.
        QVERIFY(QFile(teamCopy).open(QIODevice::WriteOnly)); // left by an earlier preview
        const QByteArray db = readAll(file(QStringLiteral("cmn/fifa.db")));
        const QByteArray zdata04 = readAll(file(QStringLiteral("zdata_04.big")));

        clickMakeKit(*form);

        const QString referee = prefix + QStringLiteral("5_0_6000.fsh");
        const QString loose = game() + QLatin1Char('/') + referee;
        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        QVERIFY(!QFile::exists(teamCopy));
        // No kit record in referee mode, on either road.
        QVERIFY(readAll(file(QStringLiteral("cmn/fifa.db"))) == db);
        QVERIFY(!QFile::exists(file(QStringLiteral("cmn/fifa.db.backup"))));
        QVERIFY(!QFile::exists(file(QStringLiteral("probando.dat"))));
        if (!archive.isEmpty()) {
            QCOMPARE(toolLog().last(), "nardex1 /i " + archive + " " + referee + " " + referee + " /c");
            QCOMPARE(entry(archive, referee).size(), 87873);
            QVERIFY(!QFile::exists(loose));
        } else {
            QCOMPARE(toolLog().filter(QStringLiteral("nardex1 /i")), QStringList());
            QCOMPARE(readAll(loose).size(), 87873);
            QVERIFY(!QFile::exists(file(referee)));
            QVERIFY(readAll(file(QStringLiteral("zdata_04.big"))) == zdata04);
        }
    }

    // The picked bitmap's path is one setting for every game folder; the working copy belongs to
    // this folder. The window shows, and MAKE A KIT makes, the picked one while it is there.
    void theWindowShowsTheBitmapMakeAKitUses_data() {
        QTest::addColumn<bool>("pickedThere");
        QTest::newRow("picked bitmap there") << true;
        QTest::newRow("picked bitmap gone") << false;
    }
    void theWindowShowsTheBitmapMakeAKitUses() {
        QFETCH(bool, pickedThere);
        // QImage's comparison takes the pixel format into account, and an image coming from a
        // pixmap may have another format than one loaded from a file, so both sides are converted
        // first.
        const auto rgb = [](const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); };
        QImage older(512, 256, QImage::Format_RGB32);
        older.fill(QColor(200, 30, 30));
        QVERIFY(older.save(file(QStringLiteral("camiseta.bmp")), "BMP"));
        const QString picked = root_->filePath(QStringLiteral("picked in another game.bmp"));
        if (pickedThere) QVERIFY(lwtest::kitBitmap(512, 256).save(picked, "BMP"));
        // The path is stored before start() because the window shows the bitmap as soon as it
        // opens. pickBitmap() is not used here, since the test is about a path left over from
        // elsewhere. In the second row no file exists at that path.
        store_->saveSetting(QStringLiteral("Loomwright DEMO 2004"), QStringLiteral("OPTION"), QStringLiteral("KITPATH"),
                            picked);
        const QImage expected = pickedThere ? QImage(picked) : older;

        auto form = start();
        QCOMPARE(rgb(form->Image2->pixmap().toImage()), rgb(expected));
        choose(*form, 1, 0);
        clickMakeKit(*form);
        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        // With the picked file there, the job must have overwritten the older working copy; with
        // it gone, the older copy must have survived unchanged.
        QCOMPARE(rgb(QImage(file(QStringLiteral("camiseta.bmp")))), rgb(expected));
        QCOMPARE(rgb(form->Image2->pixmap().toImage()), rgb(expected));
    }

    // While MAKE A KIT runs its tools the job buttons are off, and they look it.
    void pictureButtonsLookOffWhileAJobRuns() {
        auto form = start();
        choose(*form, 1, 0);
        pickBitmap(*form, bitmap(512, 256));
        QList<QPushButton*> buttons;
        for (QWidget* control : form->jobControls())
            if (auto* button = dynamic_cast<PictureButton*>(control)) buttons.append(button);
        // The fixed count keeps the loops below from passing with too few buttons should the cast
        // stop matching.
        QCOMPARE(buttons.size(), 9);
        QList<QImage> on;
        for (QPushButton* button : buttons) on.append(button->grab().toImage());

        // With this mark the patcher wrapper waits and reports so by creating held-patcher, which
        // gives the test a moment at which the job is certainly running.
        QVERIFY(mark(QStringLiteral("hold-patcher")));
        QList<QImage> off;
        QList<bool> enabled;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!QFile::exists(file(QStringLiteral("held-patcher")))) return;
            // Stopping first makes the snapshot happen once; a second round would append another
            // nine entries. The hold is removed only after all pictures are taken, so the job
            // cannot go on before that.
            poll.stop();
            for (QPushButton* button : buttons) {
                enabled.append(button->isEnabled());
                off.append(button->grab().toImage());
            }
            QFile::remove(file(QStringLiteral("hold-patcher")));
        });
        poll.start(10);
        clickMakeKit(*form);

        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        // This also catches a poll that never found the held tool, as the list would be empty. The
        // indexing of off below depends on it.
        QCOMPARE(enabled, QList<bool>(buttons.size(), false));
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY2(off[i] != on[i], qPrintable(buttons[i]->objectName()));
            QCOMPARE(buttons[i]->grab().toImage(), on[i]);
        }
    }

    // The first column selects the damage done in the test. The second is only the beginning of
    // the last message expected, in which %1 stands for the program's folder.
    void failuresLeaveTheGameAsItWas_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("no bitmap") << "no bitmap"
                                   << "First load a kit bitmap";
        // The question itself is expected as the last message: after No nothing more may be shown.
        QTest::newRow("answer No") << "answer No"
                                   << "Are you sure you want to make this kit?";
        QTest::newRow("answer No, referee mode") << "referee"
                                                 << "Are you sure you want to make this kit?";
        QTest::newRow("wrong bitmap size") << "wrong size"
                                           << "A kit bitmap must be 512x256 or 1024x512 pixels";
        QTest::newRow("a PNG named .bmp, which patcher cannot read") << "png"
                                                                     << "The kit bitmap cannot be read as a picture:";
        QTest::newRow("patcher fails") << "patcher"
                                       << "Making the DXT1 texture failed: patcher ended with status 3";
        QTest::newRow("insertion fails") << "insert"
                                         << "Uploading the kit to zdata_04.big failed: nardex1 ended";
        QTest::newRow("rebuild fails") << "rebuild"
                                       << "Rebuilding zdata_04.big failed: nardex1 ended with status 1. The game's "
                                          "files were left as they were.";
        QTest::newRow("fifa.db cut inside its kit table")
            << "cut db"
            << "Adding the kit record to cmn\\fifa.db failed: fifa.db's kit table";
        QTest::newRow("fifa.db announces more kit records than it holds")
            << "lying db"
            << "Adding the kit record to cmn\\fifa.db failed: fifa.db's kit table announces 65535";
        // The archive holds the kit but is cut short: not to be taken for an archive without it.
        QTest::newRow("archive cut short") << "cut archive"
                                           << "zdata_04.big cannot be read: couldn't";
        QTest::newRow("another job runs") << "locked"
                                          << "X is still running";
        // The pick's copy failed too; the message says why, not "First load a kit bitmap".
        QTest::newRow("a folder that takes no files") << "read-only"
                                                      << "Looking for the kit in zdata_04.big failed: no file can be "
                                                         "made in %1: Permission denied.";
        QTest::newRow("camiseta.bmp a folder") << "camiseta folder"
                                               << "Copying the kit bitmap to camiseta.bmp failed: couldn't replace "
                                                  "'%1/camiseta.bmp': Is a directory.";
    }

    void failuresLeaveTheGameAsItWas() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        auto form = start();
        choose(*form, 12, 0); // Dunmere City's home kit, in zdata_04.big
        // A folder the user cannot write to refuses every new file; the tools, other processes,
        // fail there too.
        nardex::test::FaultLayer refusing(nardex::test::FaultStep::createTemp);
        // Declared after the layer it is given, so it is destroyed first. It is filled before
        // pickBitmap(), so the refusal already applies to the pick.
        std::optional<durable::ScopedFileLayer> readOnly;
        if (situation == QLatin1String("read-only")) {
            readOnly.emplace(refusing);
            QVERIFY(mark(QStringLiteral("fail-extract")));
        }
        if (situation == QLatin1String("camiseta folder")) QVERIFY(QDir().mkpath(file(QStringLiteral("camiseta.bmp"))));
        if (situation == QLatin1String("no bitmap"))
            QVERIFY(!QFile::exists(file(QStringLiteral("camiseta.bmp"))));
        else
            pickBitmap(*form, situation == QLatin1String("wrong size") ? bitmap(300, 200)
                              : situation == QLatin1String("png")      ? pngNamedBmp()
                                                                       : bitmap(512, 256));
        // The situation's name is also the end of the mark's name: "insert" sets fail-insert, for
        // example.
        if (situation == QLatin1String("patcher") || situation == QLatin1String("insert") ||
            situation == QLatin1String("rebuild"))
            QVERIFY(mark(QStringLiteral("fail-") + situation));
        if (situation == QLatin1String("rebuild")) QVERIFY(form->Check3->isChecked()); // "Force rebuild"
        // Matches both "cut db" and "lying db". Team 12's choice from above is replaced because
        // the archive road adds no kit record and would never reach the damaged table.
        if (situation.endsWith(QLatin1String(" db"))) {
            choose(*form, 7, 3); // Castlemoor Athletic's training kit, in no archive: the loose road
            const QString path = file(QStringLiteral("cmn/fifa.db"));
            QByteArray db = readAll(path);
            // The table's offset is read as a little-endian number from bytes 44 to 46: 00 10 02
            // would give 4096 + 131072 = 135168.
            const int table = quint8(db[44]) | quint8(db[45]) << 8 | quint8(db[46]) << 16;
            // Cutting at 24 bytes leaves the 8-byte header and 16 bytes, half of the first 32-byte
            // record.
            if (situation == QLatin1String("cut db"))
                db.truncate(table + 24);
            else
                db.replace(table, 2, "\xff\xff"); // the record count
            QVERIFY(lwtest::writeAll(path, db));
        }
        if (situation == QLatin1String("cut archive")) {
            const QString archive = file(QStringLiteral("zdata_04.big"));
            QVERIFY(lwtest::writeAll(archive, readAll(archive).left(QFileInfo(archive).size() / 2)));
        }
        if (situation == QLatin1String("referee")) QTest::mouseClick(form->Check2, Qt::LeftButton);
        // The lock is held until the test function returns, so it spans the whole click.
        const std::unique_ptr<JobLock> other =
            situation == QLatin1String("locked") ? std::make_unique<JobLock>("X") : nullptr;
        // Without an earlier backup a failed run could not be seen to overwrite one. It is written
        // before the snapshot, which also comes after the damage to the database or archive, so
        // only changes made by the job count.
        QVERIFY(lwtest::writeAll(file(QStringLiteral("cmn/fifa.db.backup")), "an earlier backup"));
        const QMap<QString, QByteArray> before = gameFiles();
        const QList<bool> enabled = enabledStates(*form);
        // The answer has to be queued between clearing the dialogs and clicking, for which
        // clickMakeKit() has no place, so the steps are done here by hand.
        if (situation.startsWith(QLatin1String("answer")) || situation == QLatin1String("referee")) {
            dialogs_.clear();
            dialogs_.nextAnswer(MsgAnswer::No);
            QTest::mouseClick(form->Command30, Qt::LeftButton);
        } else {
            clickMakeKit(*form);
        }

        // arg() warns when the string has no place marker, so it is applied only to the messages
        // that contain one.
        if (message.contains(QLatin1String("%1"))) message = message.arg(program());
        QVERIFY2(dialogs_.messages().last().startsWith(message), qPrintable(dialogs_.messages().join(" | ")));
        QVERIFY(!dialogs_.messages().contains(QStringLiteral("Kit Ready! Enjoy!")));
        // Archives, database, its backup and the game folder byte for byte, nothing added.
        QCOMPARE(lwtest::changed(before, gameFiles()), QStringList());
        QCOMPARE(leftTemporaries(), QStringList());
        QCOMPARE(enabledStates(*form), enabled);
        QVERIFY(!form->findChild<Form7*>());
    }
};

// The tests need a QApplication for their widgets, which this main function creates. The moc file
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MakeKit)
#include "make_kit_qtest.moc"
