// The main window while another program changes the game folder: a job that waits for another
// program's change of a game file, or for another program's kit job, keeps the window live, says
// what it waits for in the busy notice, and goes on once the other program is done; past the wait
// it is refused. At start-up the window comes up without waiting long for fifa.fat.
#include "makekittesthelpers.h"
#include "otherkitjob.h"
#include "otherwriter.h"
#include "workshop/busy_notice.h"

#include <QElapsedTimer>
#include <QLabel>

#include <optional>

using namespace lw;

class OtherPrograms : public QObject, public lwtest::MakeKitGame {
    Q_OBJECT

private:
    QStringList labels_;      // busy notice texts seen during the click
    qint64 longestPause_ = 0; // the event loop's longest pause during the click, in ms

    void clickWatched(Form5& form, QWidget* button) {
        dialogs_.clear();
        labels_.clear();
        longestPause_ = 0;
        QElapsedTimer since;
        since.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            longestPause_ = std::max(longestPause_, since.restart());
            if (auto* notice = form.findChild<Form7*>(); notice && notice->isVisible())
                if (!labels_.contains(notice->Label1->text())) labels_.append(notice->Label1->text());
        });
        watch.start(5);
        QTest::mouseClick(button, Qt::LeftButton);
        watch.stop();
    }

private slots:
    void init() { setUpGame(); }
    void cleanup() {
        durable::setChangeLockWait(std::chrono::seconds(30));
        tearDownGame();
    }

    // A loose kit's record waits for another program's change in cmn.
    void aJobWaitingForAnotherProgramsChangeKeepsTheWindowLive() {
        auto form = start();
        choose(*form, 7, 3); // a training kit: loose, with a record in cmn/fifa.db
        pickBitmap(*form, bitmap(512, 256));
        nardex::test::OtherWriter other(file(QStringLiteral("cmn/fifa.db")).toStdString(), std::nullopt,
                                        std::chrono::milliseconds(2500));
        QVERIFY(other.locked());

        clickWatched(*form, form->Command30);

        QCOMPARE(dialogs_.messages().last(), QStringLiteral("Kit Ready! Enjoy!"));
        const QString waiting =
            QStringLiteral("Waiting for another program's change in '%1'").arg(file(QStringLiteral("cmn")));
        QVERIFY2(labels_.contains(waiting), qPrintable(labels_.join(QLatin1Char('|'))));
        QVERIFY2(longestPause_ < 1000, qPrintable(QString::number(longestPause_)));
        QVERIFY(!form->findChild<Form7*>());
    }

    // One kit job at a time per game folder: the second waits for the first, saying so.
    void aKitJobWaitsForAnotherProgramsKitJob() {
        auto form = start();
        choose(*form, 1, 0);
        pickBitmap(*form, bitmap(512, 256));
        lwtest::OtherKitJob other(1.5);
        QVERIFY(lwtest::OtherKitJob::held());

        clickWatched(*form, form->Command30);

        QCOMPARE(dialogs_.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        const QString waiting = QStringLiteral("Waiting for another program's kit job in '%1'").arg(program());
        QVERIFY2(labels_.contains(waiting), qPrintable(labels_.join(QLatin1Char('|'))));
        QVERIFY2(longestPause_ < 1000, qPrintable(QString::number(longestPause_)));
    }

    // The outcome stays up until the user closes it; another program's kit job need not wait for
    // that: the game folder's lock is free while it is shown (and held while the job asks).
    void theGameFolderIsFreeWhileTheOutcomeIsShown() {
        struct LockWatchingDialogs : ScriptedDialogs {
            QList<bool> held; // at each message box
            MsgAnswer MsgBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& title) override {
                held.append(lwtest::OtherKitJob::held());
                return ScriptedDialogs::MsgBox(parent, text, buttons, icon, title);
            }
        } watching;
        auto form = start();
        choose(*form, 1, 0);
        pickBitmap(*form, bitmap(512, 256));
        setDialogs(&watching);
        QTest::mouseClick(form->Command30, Qt::LeftButton);
        setDialogs(&dialogs_);
        QCOMPARE(watching.messages(), QStringList({"Are you sure you want to make this kit?", "Kit Ready! Enjoy!"}));
        QCOMPARE(watching.held, QList<bool>({true, false}));
    }

    void anotherProgramsKitJobPastTheWaitIsRefused_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("MAKE A KIT") << "Command30";
        QTest::newRow("export") << "Command31";
        QTest::newRow("preview") << "Command2";
    }
    void anotherProgramsKitJobPastTheWaitIsRefused() {
        QFETCH(QString, button);
        auto form = start();
        choose(*form, 1, 0);
        pickBitmap(*form, bitmap(512, 256));
        const QMap<QString, QByteArray> before = gameFiles();
        durable::setChangeLockWait(std::chrono::milliseconds(300));
        lwtest::OtherKitJob other(60);
        QVERIFY(lwtest::OtherKitJob::held());

        clickWatched(*form, form->findChild<QWidget*>(button));

        QCOMPARE(dialogs_.messages(),
                 QStringList({"Another program's kit job in this game folder went on for more than 0.3 s: nothing "
                              "was changed. Try again once it has ended."}));
        QCOMPARE(toolLog(), QStringList());
        QCOMPARE(lwtest::changed(before, gameFiles()), QStringList());
        for (QWidget* control : form->jobControls()) QVERIFY(control->isEnabled());
        QVERIFY(!form->findChild<Form7*>());
    }

    // Another program's change in the data folder that goes on: the window comes up within a
    // moment, and the unpatched fifa.fat is told once with its reason.
    void theStartUpDoesNotWaitLongForAnotherProgramsChange() {
        nardex::test::OtherWriter other(file(QStringLiteral("fifa.fat")).toStdString(), std::nullopt,
                                        std::chrono::minutes(1));
        QVERIFY(other.locked());
        const QByteArray table = lwtest::readAll(file(QStringLiteral("fifa.fat")));
        QElapsedTimer clock;
        clock.start();
        auto form = start();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(dialogs_.messages().size(), 1);
        QVERIFY(dialogs_.messages().first().startsWith(
            QStringLiteral("The game's file table fifa.fat could not be patched: couldn't change '%1': another "
                           "program's change in its folder went on for more than 1 s")
                .arg(file(QStringLiteral("fifa.fat")))));
        QCOMPARE(lwtest::readAll(file(QStringLiteral("fifa.fat"))), table);
    }
};

QTEST_MAIN(OtherPrograms)
#include "otherprograms_qtest.moc"
