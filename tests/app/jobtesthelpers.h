// The fixture of the windowless kit job tests: a generated demo game whose program folder holds
// the shipped data files and the real nardex1, patcher and patcher2, installed as ProgramFolder;
// the game's files read back by name. The tool recorder and the kit helpers come with it.
#pragma once

#include "apptesthelpers.h"
#include "core/folders.h"
#include "host/durablesave.h"
#include "makekittesthelpers.h"
#include "recordingrunner.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lwtest {

class DemoGameJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QProcess::execute(QStringLiteral(DEMOGAME_EXE),
                                    {root_.path(), QStringLiteral("--archive-mib"), QStringLiteral("0")}),
                  0);
        saved_ = lw::programFolder();
        lw::setProgramFolder(program());
        const QDir data(QStringLiteral(DATA_FILES_DIR));
        for (const QString& name : data.entryList(QDir::Files)) QFile::copy(data.filePath(name), file(name));
        for (const auto& [name, exe] : {std::pair{"nardex1", NARDEX1_EXE}, std::pair{"patcher", PATCHER_EXE},
                                        std::pair{"patcher2", PATCHER2_EXE}})
            ASSERT_TRUE(QFile::copy(QLatin1String(exe), file(QLatin1String(name))));
    }
    void TearDown() override { lw::setProgramFolder(saved_); }

    QString game() const { return root_.filePath(QStringLiteral("Demo Game")); }
    QString program() const { return game() + QStringLiteral("/data"); }
    QString file(const QString& name) const { return program() + QLatin1Char('/') + name; }

    // The game's files a kit job may change, by name relative to the game folder.
    QMap<QString, QByteArray> gameFiles() const { return kitGameFiles(game(), program()); }
    // Temporary files of the durable save helper left in the folders the jobs write to.
    QStringList leftTemporaries() const {
        QStringList left;
        for (const QString& folder : {program(), game(), file(QStringLiteral("cmn"))})
            left += QDir(folder).entryList({QLatin1String(durable::tempPrefix) + QLatin1Char('*')},
                                           QDir::Files | QDir::Hidden);
        return left;
    }

private:
    QTemporaryDir root_;
    QString saved_;
};

} // namespace lwtest

// The kit job tests name the tool recorder, its runs and the kit texture prefix unqualified.
using lwtest::exited;
using lwtest::kitPrefix;
using lwtest::readAll;
using lwtest::Recorder;
using lwtest::ToolRun;
