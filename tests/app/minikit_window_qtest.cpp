// The minikit importer window driven as the user drives it: its team list and settings, the
// bitmap pick, the "Mini Kits" button and the main window's drag that dock it, and an import
// through the real nardex and nardex1 on the demo game's kits.big.
#include "minikittesthelpers.h"
#include "windowfixture.h"

#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/keystate.h"
#include "minikits/minikit_window.h"
#include "workshop/main_window.h"
#include "workshop/window_processes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace lw;
using lwtest::readAll;

namespace {
const QString demoApp = QStringLiteral("Loomwright DEMO 2004");
} // namespace

class MinikitWindow : public QObject, public lwtest::WindowFixture {
    Q_OBJECT

private:
    // The main window with the third team of the list (Kit Number 5) chosen last.
    std::unique_ptr<Form5> startWithTeam5() {
        store_->saveSetting(demoApp, QStringLiteral("kit"), QStringLiteral("number"), QStringLiteral("2"));
        return startMainWindow();
    }
    QString camiseta() const { return file(QStringLiteral("gui/kits/camiseta.bmp")); }
    QStringList items(const QComboBox* combo) const {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list.append(combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString());
        return list;
    }

private slots:
    void init() {
        setUpWindows();
        installShippedFiles({QStringLiteral("*.png")});
        lwtest::installMinikitFiles(program());
        lwtest::writeAll(file(QStringLiteral("teams.ini")),
                         "\"Zeta FC\",40\r\n\"alpha United\",12\r\n\"Referee Kit\",999\r\n\"referee kit\",998\r\n"
                         "\"Beta Town\",31\r\n\"Brookvale United\",5\r\n");
    }

    void cleanup() { tearDownWindows(); }

    void teamListLeavesOutOnlyTheRefereeRecord() {
        Form1 form;
        QCOMPARE(items(form.Combo2), QStringList({"alpha United=12", "Beta Town=31", "Brookvale United=5",
                                                  "referee kit=998", "Zeta FC=40"}));
        QCOMPARE(form.Combo2->currentIndex(), 0);
        QCOMPARE(form.Label21->text(), QStringLiteral("Kit Number 12"));
        QCOMPARE(items(form.Combo3), QStringList({"Home Kit=", "Away Kit=", "Third Kit="}));
        QCOMPARE(form.Combo3->currentIndex(), 0);
        QVERIFY(form.isHidden());
        QCOMPARE(form.windowTitle(), QStringLiteral(" Minikit Importer"));
        // The outline is cut from the picture once and read from its own region file afterwards.
        QVERIFY(form.shapedFromPicture());
        QVERIFY(QFileInfo(file(QStringLiteral("FormShape2.shp"))).size() > 32);
        QVERIFY(!Form1().shapedFromPicture());

        // Picking a team with the keyboard shows its id.
        form.show();
        QTest::keyClick(form.Combo2, Qt::Key_Down);
        QCOMPARE(form.Label21->text(), QStringLiteral("Kit Number 31"));
    }

    // Each control at its place and size, given in twips (15 to a pixel), and none covered.
    void controlsSitAtTheirPlaces() {
        Form1 form;
        form.show();
        const struct {
            const char* name;
            int left, top, width, height;
        } controls[] = {
            {"Label21", 1200, 960, 1215, 255},    {"Label17", 960, 1320, 1335, 255},
            {"Combo2", 960, 1560, 1695, 315},     {"Label18", 960, 1920, 1335, 255},
            {"Combo3", 960, 2160, 1695, 315},     {"Command32", 1080, 2640, 1455, 375},
            {"Command30", 1200, 3120, 1215, 375}, {"Picture1", 3480, 600, 1400, 3400},
            {"Command26", 4920, 240, 240, 245},
        };
        for (const auto& c : controls) {
            auto* control = form.findChild<QWidget*>(QLatin1String(c.name));
            QVERIFY2(control, c.name);
            QCOMPARE(control->geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
            QWidget* shown = form.childAt(control->geometry().center());
            QVERIFY2(shown == control || control->isAncestorOf(shown), c.name);
        }
    }

    void savedTeamNumberSelectsATeam_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("third") << "2" << 2 << "Kit Number 5";
        QTest::newRow("last") << "4" << 4 << "Kit Number 40";
        QTest::newRow("beyond the last") << "5" << -1 << "Bitmap to be imported";
        QTest::newRow("negative") << "-1" << -1 << "Bitmap to be imported";
        QTest::newRow("no number") << "x" << -1 << "Bitmap to be imported";
    }
    void savedTeamNumberSelectsATeam() {
        QFETCH(QString, number);
        QFETCH(int, index);
        QFETCH(QString, label);
        store_->saveSetting(demoApp, QStringLiteral("kit"), QStringLiteral("number"), number);
        Form1 form;
        QCOMPARE(form.Combo2->currentIndex(), index);
        QCOMPARE(form.Label21->text(), label);
    }

    void bitmapPickCopiesTheBitmapAndRemembersIt() {
        Form1 form;
        form.show();
        const QString mine = lwtest::writePlainBitmap(game() + QStringLiteral("/my kits/kit.bmp"), Qt::red);
        const QString unset = QStringLiteral("<unset>");
        const auto remembered = [&] {
            return store_->getSetting(demoApp, QStringLiteral("OPTION"), QStringLiteral("MINIKITPATH"), unset);
        };

        // Cancelled: nothing changes.
        QTest::mouseClick(form.Command32, Qt::LeftButton);
        QCOMPARE(dialogs_.shown().size(), 1);
        QCOMPARE(dialogs_.shown().first().text, QStringLiteral("bmp files (.bmp)|*.bmp"));
        QVERIFY(!QFileInfo::exists(camiseta()));
        QCOMPARE(remembered(), unset);

        // A file that is no picture: said, nothing copied or remembered.
        lwtest::writeAll(file(QStringLiteral("notes.bmp")), "text");
        dialogs_.nextFile(file(QStringLiteral("notes.bmp")));
        QTest::mouseClick(form.Command32, Qt::LeftButton);
        QVERIFY(dialogs_.messages().last().startsWith(QStringLiteral("This file cannot be read as a picture")));
        QVERIFY(!QFileInfo::exists(camiseta()));
        QCOMPARE(remembered(), unset);

        dialogs_.nextFile(mine);
        QTest::mouseClick(form.Command32, Qt::LeftButton);
        QCOMPARE(readAll(camiseta()), readAll(mine));
        QCOMPARE(remembered(), mine);
        QCOMPARE(form.MinikitPath, mine);
        QCOMPARE(form.Picture1->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));

        // The next load copies the remembered bitmap again; picking camiseta.bmp itself keeps it.
        lwtest::writePlainBitmap(mine, Qt::green);
        Form1 again;
        QCOMPARE(readAll(camiseta()), readAll(mine));
        const QByteArray copy = readAll(camiseta());
        dialogs_.nextFile(camiseta());
        QTest::mouseClick(again.Command32, Qt::LeftButton);
        QCOMPARE(readAll(camiseta()), copy);
        Form1 third;
        QCOMPARE(readAll(camiseta()), copy);
    }

    void miniKitsButtonAndTheDragDockTheImporter() {
        Form5 main;
        main.Timer1->stop();
        main.Timer2->stop();
        main.move(100, 80);
        main.show();
        QVERIFY(!main.form1());

        // A drag with the right button moves the main window but leaves the importer unloaded.
        QTest::mousePress(&main, Qt::RightButton, {}, QPoint(250, 5));
        QTest::mouseMove(&main, QPoint(260, 15));
        QTest::mouseRelease(&main, Qt::RightButton, {}, QPoint(260, 15));
        QCOMPARE(main.pos(), QPoint(110, 90));
        QVERIFY(!main.form1());

        // The drag with the left button loads it hidden at the main window's right edge.
        QTest::mousePress(&main, Qt::LeftButton, {}, QPoint(250, 5));
        QTest::mouseMove(&main, QPoint(280, 25));
        QTest::mouseRelease(&main, Qt::LeftButton, {}, QPoint(280, 25));
        QVERIFY(main.form1());
        QVERIFY(main.form1()->isHidden());
        const QRect frame = main.frameGeometry();
        QCOMPARE(main.form1()->pos(), QPoint(frame.left() + frame.width(), frame.top()));

        QTest::mouseClick(main.Command1, Qt::LeftButton);
        QVERIFY(main.form1()->isVisible());
        QCOMPARE(main.form1()->pos(), QPoint(frame.left() + frame.width(), frame.top()));

        // Pressed anywhere on its background with any button, it follows the mouse until that
        // button is released; the mouse then moves on over it and it stays where it was dropped.
        Form1* importer = main.form1();
        // The importer hears moves with no button held, so a drag still running would show.
        importer->setMouseTracking(true);
        const QPoint docked = importer->pos();
        QTest::mousePress(importer, Qt::RightButton, {}, QPoint(200, 280));
        QTest::mouseMove(importer, QPoint(215, 290));
        QCOMPARE(importer->pos(), docked + QPoint(15, 10));
        QTest::mouseRelease(importer, Qt::RightButton, {}, QPoint(215, 290));
        QTest::mouseMove(importer->windowHandle(), QPoint(240, 300));
        QCOMPARE(importer->pos(), docked + QPoint(15, 10));

        // Its close button unloads it; "Mini Kits" loads it again beside the main window.
        QTest::mouseClick(main.form1()->Command26, Qt::LeftButton);
        QTRY_VERIFY(!main.form1());
        QTest::mouseClick(main.Command1, Qt::LeftButton);
        QVERIFY(main.form1() && main.form1()->isVisible());
        QCOMPARE(main.form1()->pos(), QPoint(frame.left() + frame.width(), frame.top()));
    }

    // A team added in the team list editor shows in the importer: it is unloaded and shown
    // again, and its load reads teams.ini anew.
    void teamEditorReloadsTheImporter() {
        Form5 main;
        main.Timer1->stop();
        main.Timer2->stop();
        main.LoadPictureStore();
        Form4* editor = main.form4();
        QVERIFY(editor);
        editor->show(); // no window of the program shows it; the test does, to click it
        QTest::mouseClick(main.Command1, Qt::LeftButton);
        QPointer<Form1> before = main.form1();
        QCOMPARE(before->Combo2->findText(QStringLiteral("New Side")), -1);

        editor->Text1->clear();
        QTest::keyClicks(editor->Text1, QStringLiteral("New Side"));
        editor->Text2->clear();
        QTest::keyClicks(editor->Text2, QStringLiteral("77"));
        QTest::mouseClick(editor->Command1, Qt::LeftButton);
        QVERIFY(!before);
        Form1* after = main.form1();
        QVERIFY(after && after->isVisible());
        const int added = after->Combo2->findText(QStringLiteral("New Side"));
        QVERIFY(added >= 0);
        QCOMPARE(after->Combo2->itemData(added).toInt(), 77);
        QTRY_VERIFY(!main.form4());
    }

    void importThroughTheWindow() {
        const QString kitsBig = file(QStringLiteral("gui/kits/kits.big"));
        const QByteArray original = readAll(kitsBig);
        const QByteArray picturesBefore = lwtest::teamPictures(kitsBig, 5);
        const std::unique_ptr<Form5> started = startWithTeam5();
        Form5& main = *started;
        QTest::mouseClick(main.Command1, Qt::LeftButton);
        QPointer<Form1> form = main.form1();
        QCOMPARE(form->Label21->text(), QStringLiteral("Kit Number 5"));

        // Without a bitmap nothing starts.
        QTest::mouseClick(form->Command30, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList{"First load a kit bitmap"});
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Critical);

        const QString mine = lwtest::writePlainBitmap(game() + QStringLiteral("/kit.bmp"), Qt::red);
        dialogs_.nextFile(mine);
        QTest::mouseClick(form->Command32, Qt::LeftButton);
        QTest::keyClick(form->Combo3, Qt::Key_Down);
        QCOMPARE(form->Combo3->currentText(), QStringLiteral("Away Kit"));
        QDir().mkpath(QStringLiteral(ARTIFACTS_DIR));
        QVERIFY(form->grab().save(QStringLiteral(ARTIFACTS_DIR "/minikit_window.png")));

        // While the import runs its controls are off and "Minimize" waits for its end.
        bool seenBusy = false;
        QTimer::singleShot(0, form, [&] {
            seenBusy = !form->Command30->isEnabled() && !form->Combo2->isEnabled() && !form->Combo3->isEnabled() &&
                       !form->Command32->isEnabled() && !form->Command26->isEnabled() && !main.Command30->isEnabled() &&
                       !main.Command1->isEnabled();
            QTest::mouseClick(main.Command25, Qt::LeftButton);
        });
        dialogs_.clear();
        QTest::mouseClick(form->Command30, Qt::LeftButton);
        QVERIFY(seenBusy);
        QCOMPARE(dialogs_.messages(), QStringList{"Minikit Imported!"});
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Information);
        QTRY_VERIFY(!form);
        QVERIFY(!main.form1());
        QVERIFY(main.Command30->isEnabled() && main.Command1->isEnabled());

        QVERIFY(readAll(kitsBig) != original);
        QImage red(128, 256, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QByteArray after = lwtest::teamPictures(kitsBig, 5);
        QCOMPARE(lwtest::collectionPicture(after, "4   "), red);
        // The home and third kits keep every byte, transparency included.
        for (const char* kept : {"1   ", "7   "})
            QVERIFY2(lwtest::collectionRecord(after, kept) == lwtest::collectionRecord(picturesBefore, kept), kept);
    }

    // A game whose files are spelled in upper case (GUI/KITS/KITS.BIG, the templates and tools),
    // as a Windows installation may leave them: the import finds them all.
    void importOnAGameSpelledInUpperCase() {
        lwtest::writePlainBitmap(camiseta(), Qt::blue); // an earlier pick's
        QVERIFY(lwtest::upperCaseTree(program()));
        const QString kitsBig = file(QStringLiteral("GUI/KITS/KITS.BIG"));
        const QByteArray original = readAll(kitsBig);
        QVERIFY(!original.isEmpty());
        const std::unique_ptr<Form5> started = startWithTeam5();
        Form5& main = *started;
        QTest::mouseClick(main.Command1, Qt::LeftButton);
        QPointer<Form1> form = main.form1();
        QCOMPARE(form->Label21->text(), QStringLiteral("Kit Number 5"));
        const QString mine = lwtest::writePlainBitmap(game() + QStringLiteral("/kit.bmp"), Qt::red);
        dialogs_.nextFile(mine);
        QTest::mouseClick(form->Command32, Qt::LeftButton);
        dialogs_.clear();
        QTest::mouseClick(form->Command30, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(), QStringList{"Minikit Imported!"});
        QImage red(128, 256, QImage::Format_RGB32);
        red.fill(Qt::red);
        QCOMPARE(lwtest::collectionPicture(lwtest::teamPictures(kitsBig, 5), "1   "), red);
        QCOMPARE(readAll(file(QStringLiteral("GUI/KITS/CAMISETA.BMP"))), readAll(mine));
        QVERIFY(!QFile::exists(file(QStringLiteral("gui"))));
    }

    void importRefusesABitmapOfAnotherSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("a kit bitmap") << QSize(512, 256);
        QTest::newRow("square") << QSize(128, 128);
        QTest::newRow("on its side") << QSize(256, 128);
    }
    void importRefusesABitmapOfAnotherSize() {
        QFETCH(QSize, size);
        const QString minikits = file(QStringLiteral("gui/kits"));
        const QByteArray original = readAll(minikits + QStringLiteral("/kits.big"));
        store_->saveSetting(demoApp, QStringLiteral("kit"), QStringLiteral("number"), QStringLiteral("2"));
        Form1 form;
        form.show();
        QCOMPARE(form.Label21->text(), QStringLiteral("Kit Number 5"));
        const QString mine = lwtest::writePlainBitmap(game() + QStringLiteral("/my kits/big.bmp"), Qt::red, size);
        dialogs_.nextFile(mine);
        QTest::mouseClick(form.Command32, Qt::LeftButton);
        const QStringList files = QDir(minikits).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        dialogs_.clear();
        QTest::mouseClick(form.Command30, Qt::LeftButton);
        QCOMPARE(dialogs_.messages(),
                 QStringList{QStringLiteral("A minikit bitmap must be 128x256 pixels; big.bmp is %1x%2.")
                                 .arg(size.width())
                                 .arg(size.height())});
        QCOMPARE(dialogs_.shown().last().icon, MsgIcon::Critical);
        QCOMPARE(QDir(minikits).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        QVERIFY(readAll(minikits + QStringLiteral("/kits.big")) == original);
        QVERIFY(form.Command30->isEnabled());
    }
};

QTEST_MAIN(MinikitWindow)
#include "minikit_window_qtest.moc"
