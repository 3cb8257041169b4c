// The small platform services: settings, scripted dialogs, web addresses and path resolution.
#include "core/settingsstore.h"
#include "frame/dialogs.h"
#include "frame/openurl.h"

#include "apptesthelpers.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Exercises small services directly, with temporary folders in place of the user's files and
// scripted answers in place of real dialogs. The settings tests write through one store and then
// look at the file itself or read it through a second store, so both the stored text and the
// reading back are pinned. The dialog tests queue answers first, make the calls, then read the
// record the calls left. The address and path tests run tables of inputs against exact expected
// strings.
TEST(Settings, TextValuesPerApplicationAndSection) {
    QTemporaryDir dir;
    lw::SettingsStore store(dir.path());
    EXPECT_EQ(store.getSetting("Loomwright 2004", "OPTIONS", "FORCE", "1"), QStringLiteral("1"));
    store.saveSetting("Loomwright 2004", "OPTIONS", "Resolution", "2");
    store.saveSetting("Loomwright DEMO 2004", "OPTION", "KITPATH", "/home/u/kit one.bmp");
    EXPECT_EQ(store.getSetting("Loomwright 2004", "OPTIONS", "Resolution", "0"), QStringLiteral("2"));
    // The default comes back because the two applications keep separate files, and the DEMO one
    // holds only KITPATH, under OPTION rather than OPTIONS.
    EXPECT_EQ(store.getSetting("Loomwright DEMO 2004", "OPTIONS", "Resolution", "0"), QStringLiteral("0"));
    // A fresh store over the same folder reads what was written; the files are per application.
    lw::SettingsStore again(dir.path());
    EXPECT_EQ(again.getSetting("Loomwright DEMO 2004", "OPTION", "KITPATH"), QStringLiteral("/home/u/kit one.bmp"));
    EXPECT_TRUE(QFile::exists(dir.filePath("Loomwright 2004.ini")));
    EXPECT_TRUE(lwtest::readAll(dir.filePath("Loomwright 2004.ini")).contains("[OPTIONS]\nResolution=2"));
}

TEST(Settings, StoringTheValueAlreadyThereLeavesTheFileAlone) {
    QTemporaryDir dir;
    lw::SettingsStore store(dir.path());
    store.saveSetting("Loomwright 2004", "OPTIONS", "Resolution", "0");
    const QString path = store.fileFor("Loomwright 2004");
    // A rewrite would stamp the file with the present time, so a date three days back shows
    // whether the next save touched it, with no need to wait between saves.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        // The inner scope closes this handle before the store saves again.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    store.saveSetting("Loomwright 2004", "OPTIONS", "Resolution", "0");
    // Whole seconds are compared because a file system may keep times more coarsely than QDateTime
    // does.
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // A new key or a changed value is written.
    store.saveSetting("Loomwright 2004", "OPTIONS", "Windowed", "0");
    store.saveSetting("Loomwright 2004", "OPTIONS", "Resolution", "1");
    EXPECT_NE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // The changed Resolution keeps its place and the new key follows it in the section.
    EXPECT_TRUE(lwtest::readAll(path).contains("[OPTIONS]\nResolution=1\nWindowed=0"));
}

// A settings file past its bound is neither read nor rewritten, and is named once; a value past its
// bound reads as unset and is not stored.
TEST(Settings, FilesAndValuesPastTheirBoundsAreNotRead) {
    QTemporaryDir dir;
    lw::SettingsStore store(dir.path());
    const QString app = QStringLiteral("Loomwright 2004");
    const QString path = store.fileFor(app);
    const qint64 bound = lw::SettingsStore::maxFileBytes;
    const qsizetype longest = lw::SettingsStore::maxValueChars;
    const struct {
        const char* name;
        qint64 fileBytes;     // the file padded to this size with a long comment line
        qsizetype valueChars; // the length of the value of Resolution
        bool read;
    } rows[] = {
        {"file at its bound", bound, 1, true},
        {"file a byte past it", bound + 1, 1, false},
        {"file of 8 MiB", 8 << 20, 1, false},
        {"value at its bound", 0, longest, true},
        {"value a character past it", 0, longest + 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray ini = "[OPTIONS]\nResolution=" + QByteArray(row.valueChars, '7') + "\n";
        // The 2 stands for the semicolon and the final newline, which makes the total exact. With
        // a one-character value the text before it is 23 bytes, so the 8 MiB row gets 8388608 - 23
        // - 2 = 8388583 filler characters.
        if (row.fileBytes > 0) ini += ';' + QByteArray(row.fileBytes - ini.size() - 2, 'x') + '\n';
        ASSERT_TRUE(lwtest::writeAll(path, ini));
        // A new store starts with no refused files, so the count below belongs to this row alone.
        lw::SettingsStore fresh(dir.path());
        const QString expected = row.read ? QString(row.valueChars, QLatin1Char('7')) : QStringLiteral("0");
        EXPECT_EQ(fresh.getSetting(app, "OPTIONS", "Resolution", "0"), expected);
        // This save meets the same file a second time after the read above, and a refused file
        // must still be listed just once.
        fresh.saveSetting(app, "OPTIONS", "Windowed", "1");
        const bool fileRefused = row.fileBytes > bound;
        // Only the size of the file blocks writing. In the row with the overlong value the read
        // falls back to the default, yet Windowed is still saved and the bytes change.
        EXPECT_EQ(lwtest::readAll(path) == ini, fileRefused) << "a refused file is left as it is, else written";
        EXPECT_EQ(fresh.refusedFiles().size(), fileRefused ? 1 : 0);
        if (fileRefused) {
            EXPECT_EQ(fresh.refusedFiles().first().path, path);
            EXPECT_EQ(fresh.refusedFiles().first().size, row.fileBytes);
        }
    }
    // A value too long to be read back is not stored either.
    QFile::remove(path);
    store.saveSetting(app, "OPTIONS", "KITPATH", QString(longest + 1, QLatin1Char('p')));
    EXPECT_EQ(store.getSetting(app, "OPTIONS", "KITPATH", "none"), QStringLiteral("none"));
    EXPECT_FALSE(lwtest::readAll(path).contains("KITPATH"));
}

TEST(Dialogs, ScriptedAnswersAndRecords) {
    lw::ScriptedDialogs dialogs;
    dialogs.nextAnswer(lw::MsgAnswer::No);
    dialogs.nextFile("/tmp/kit.bmp");
    // The queued No is used up here. The two boxes after it find no queued answer and get one that
    // fits their buttons: Ok for Ok, Retry for RetryCancel.
    EXPECT_EQ(dialogs.MsgBox(nullptr, "Are you sure?", lw::MsgButtons::YesNo, lw::MsgIcon::Question, {}),
              lw::MsgAnswer::No);
    EXPECT_EQ(dialogs.MsgBox(nullptr, "Done", lw::MsgButtons::Ok, lw::MsgIcon::None, {}), lw::MsgAnswer::Ok);
    EXPECT_EQ(dialogs.MsgBox(nullptr, "Again?", lw::MsgButtons::RetryCancel, lw::MsgIcon::None, {}),
              lw::MsgAnswer::Retry);
    EXPECT_EQ(dialogs.OpenFileName(nullptr, "bmp files (.bmp)|*.bmp", {}, {}), QStringLiteral("/tmp/kit.bmp"));
    // The queued file name served one call, so this one returns an empty name.
    EXPECT_EQ(dialogs.OpenFileName(nullptr, "bmp files (.bmp)|*.bmp", {}, {}), QString());
    EXPECT_EQ(dialogs.InputBox(nullptr, "Name?", {}, {}), QString());
    EXPECT_EQ(dialogs.messages(), (QStringList{"Are you sure?", "Done", "Again?"}));
    EXPECT_EQ(dialogs.shown()[0].buttons, lw::MsgButtons::YesNo);
    // The record runs across kinds of dialog in call order: three message boxes take 0 to 2, so
    // the first file dialog is at 3 with its filter as the text. The list from messages() holds
    // the message boxes alone.
    EXPECT_EQ(dialogs.shown()[3].text, QStringLiteral("bmp files (.bmp)|*.bmp"));
}

TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
    EXPECT_EQ(lw::qtFilter("bmp files (.bmp)|*.bmp"), QStringLiteral("bmp files (.bmp) (*.bmp)"));
    // The Windows form alternates label and patterns between bars. Semicolons inside a pattern
    // list become spaces, and the pairs are joined with two semicolons.
    EXPECT_EQ(lw::qtFilter("Pictures|*.bmp;*.tga|All|*.*"), QStringLiteral("Pictures (*.bmp *.tga);;All (*.*)"));
}

TEST(OpenUrl, OnlyWebAddressesAreOpened) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"www.example.org", "http://www.example.org"},
        {"HTTP://www.example.org", "HTTP://www.example.org"},
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"Https://example.org", "Https://example.org"},
        {"example.org:8080/x", "http://example.org:8080/x"},
        {"  example.org ", "http://example.org"},
        {"mailto:someone@example.org", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.org", ""},
        {"", ""},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(lw::webAddress(QString::fromUtf8(address)), QString::fromUtf8(expected)) << address;
    }
    EXPECT_FALSE(lw::OpenUrl(nullptr, QStringLiteral("file:///etc/passwd")));
}

TEST(Folders, WindowsPathsResolveWithoutRegardToCase) {
    lwtest::ProgramFolderFixture folder;
    ASSERT_TRUE(lwtest::writeAll(folder.file("CMN/Be/DrcScr.BIN"), "x"));
    ASSERT_TRUE(lwtest::writeAll(folder.file("CMN/fifa.db"), "x"));
    ASSERT_TRUE(lwtest::writeAll(folder.game() + "/drc.exe", "x"));
    // Parts that exist take their spelling from the disk, and a part that does not exist keeps the
    // spelling given: new.tmp lands in CMN/Be although the folder was asked for as cmn\be.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"\\cmn\\be\\drcscr.bin", "CMN/Be/DrcScr.BIN"},
        {"cmn/FIFA.DB", "CMN/fifa.db"},
        {"\\cmn\\be\\new.tmp", "CMN/Be/new.tmp"},
        {"\\Tempwork\\Kit.fsh", "Tempwork/Kit.fsh"},
        {"\\", ""},
    };
    for (const auto& [windowsPath, found] : cases) {
        // cleanPath removes the slash that would otherwise end the expected path for a lone
        // backslash.
        const QString expected = QString(folder.program() + "/" + QString::fromUtf8(found));
        EXPECT_EQ(lw::programPath(QString::fromUtf8(windowsPath)), QDir::cleanPath(expected)) << windowsPath;
    }
    EXPECT_EQ(lw::gameFolder(), QDir(folder.game()).absolutePath());
    EXPECT_EQ(lw::gamePath("DRC.EXE"), QDir(folder.game()).absolutePath() + "/drc.exe");
    // A bare name is joined to the program folder, while an absolute path passes through
    // unchanged.
    EXPECT_EQ(lw::programFile("nardex"), folder.program() + "/nardex");
    EXPECT_EQ(lw::programFile("/usr/bin/true"), QStringLiteral("/usr/bin/true"));
}
