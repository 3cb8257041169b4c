// The fixture of the windowless kit job tests: a generated demo game whose program folder holds
// the shipped data files and the real nardex1, patcher and patcher2, installed as ProgramFolder;
// the game's files read back by name.
#pragma once

#include "apptesthelpers.h"
#include "core/folders.h"
#include "host/durablesave.h"

#include <QDir>
#include <QDirIterator>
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

    // The game's files a kit job may change, by name relative to the game folder: the files of
    // the game folder, the kit archives, the database folder and probando.dat.
    QMap<QString, QByteArray> gameFiles() const {
        QMap<QString, QByteArray> files;
        const auto add = [&](const QString& path) { files.insert(QDir(game()).relativeFilePath(path), readAll(path)); };
        for (QDirIterator it(game(), QDir::Files | QDir::Hidden); it.hasNext();) add(it.next());
        for (QDirIterator it(file(QStringLiteral("cmn")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            add(it.next());
        for (const char* name : {"zdata_04.big", "zdata_05.big", "probando.dat"})
            if (QFile::exists(file(QLatin1String(name)))) add(file(QLatin1String(name)));
        return files;
    }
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
