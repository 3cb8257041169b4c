// The set-up every window test shares: a temporary root holding a game folder "Demo Game" and its
// program folder "data" (empty, or the generated demo game), installed as ProgramFolder; a
// settings store in the root; the scripted dialogs and a fake key state installed; no renderer of
// another test's ever listed for the windows; and the main window started with its timers held.
#pragma once

#include "apptesthelpers.h"
#include "core/folders.h"
#include "core/processsource.h"
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/keystate.h"
#include "workshop/main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace lwtest {

class WindowFixture {
protected:
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<lw::SettingsStore> store_;
    lw::ScriptedDialogs dialogs_;
    lw::FakeKeyState keys_;

    // An empty program folder, or, with `demoGameArchiveMib` at 0 or more, the generated demo game
    // with archives of that many MiB. A failure fails the running test.
    void setUpWindows(int demoGameArchiveMib = -1) {
        root_ = std::make_unique<QTemporaryDir>();
        if (demoGameArchiveMib < 0) {
            QVERIFY(QDir(root_->path()).mkpath(QStringLiteral("Demo Game/data")));
        } else {
            QProcess demo;
            demo.start(QStringLiteral(DEMOGAME_EXE),
                       {root_->path(), QStringLiteral("--archive-mib"), QString::number(demoGameArchiveMib)});
            QVERIFY(demo.waitForFinished(120000));
            QCOMPARE(demo.exitCode(), 0);
        }
        lw::setProgramFolder(program());
        store_ = std::make_unique<lw::SettingsStore>(root(QStringLiteral("settings")));
        lw::setSettingsStore(store_.get());
        dialogs_.clear();
        lw::setDialogs(&dialogs_);
        keys_ = lw::FakeKeyState();
        lw::setKeyState(&keys_);
        // The windows see no renderer unless the test lists its own, so End Program never ends
        // one that another test runs.
        lw::setWindowProcessSource([] { return QList<lw::ProcessEntry>(); });
    }

    void tearDownWindows() {
        lw::setWindowProcessSource({});
        lw::setKeyState(nullptr);
        lw::setDialogs(nullptr);
        lw::setSettingsStore(nullptr);
        store_.reset();
        root_.reset();
    }

    QString root(const QString& relative) const { return root_->filePath(relative); }
    QString game() const { return root(QStringLiteral("Demo Game")); }
    QString program() const { return root(QStringLiteral("Demo Game/data")); }
    QString file(const QString& relative) const { return program() + QLatin1Char('/') + relative; }

    // Copies the shipped data files matching `patterns` (all when empty) into the program folder,
    // leaving those it already holds.
    void installShippedFiles(const QStringList& patterns = {}) {
        const QDir data(QStringLiteral(DATA_FILES_DIR));
        for (const QString& name : data.entryList(patterns, QDir::Files))
            if (!QFileInfo::exists(file(name))) QVERIFY(QFile::copy(data.filePath(name), file(name)));
    }

    // The main window, built and loaded, its timers stopped (the tests tick them themselves), not
    // shown yet.
    std::unique_ptr<lw::Form5> startMainWindow() {
        auto form = std::make_unique<lw::Form5>();
        form->Timer1->stop();
        form->Timer2->stop();
        return form;
    }
};

} // namespace lwtest
