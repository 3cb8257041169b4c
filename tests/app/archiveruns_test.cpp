// The archive tool's command lines and the extraction run that tells whether an archive holds an
// entry, with the real nardex1 in a temporary program folder.
#include "apptesthelpers.h"
#include "core/archivetool.h"
#include "frame/archiveruns.h"

#include "gameformats/bigfiles.h"

#include <gtest/gtest.h>

using namespace lw;

namespace {

QByteArray bytesOf(const kittools::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

class ArchiveRuns : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(NARDEX1_EXE), folder_.file(QStringLiteral("nardex1"))));
        const kittools::Bytes kit = {'k', 'i', 't', 0, 1, 2};
        ASSERT_TRUE(lwtest::writeAll(folder_.file(QStringLiteral("ZDATA_04.BIG")),
                                     bytesOf(kittools::bigBytes({kittools::bigMember("kit0.fsh", kit)}))));
    }
    lwtest::ProgramFolderFixture folder_;
};

} // namespace

TEST(ArchiveTool, CommandLines) {
    struct Case {
        ToolCommand command;
        QStringList arguments;
    };
    const std::vector<Case> cases = {
        {archiveExtractCommand("/p", "zdata_04.big", "a.fsh", "a.fsh"), {"/e", "zdata_04.big", "a.fsh", "a.fsh"}},
        {archiveInsertCommand("/p", "zdata_05.big", "b.fsh", "c.fsh"), {"/i", "zdata_05.big", "b.fsh", "c.fsh", "/c"}},
        {archiveRebuildCommand("/p", "zdata_05.big"), {"/r", "zdata_05.big"}},
        {archiveExtractCommand("/p/gui/kits", "kits.big", "data/gui/kits/k12.big", "k12.big"),
         {"/e", "kits.big", "data/gui/kits/k12.big", "k12.big"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.command.program, QString("nardex1"));
        EXPECT_EQ(c.command.arguments, c.arguments);
        EXPECT_TRUE(c.command.workingFolder.startsWith("/p"));
    }
}

TEST_F(ArchiveRuns, AnEntryTheArchiveHoldsAppearsWithItsBytes) {
    const ExtractResult r = extractFromArchive(folder_.program(), "zdata_04.big", "KIT0.fsh", "kit0.fsh");
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_TRUE(r.present);
    EXPECT_EQ(lwtest::readAll(r.file), QByteArray("kit\0\1\2", 6));
}

TEST_F(ArchiveRuns, AStaleCopyOfAMissingEntryIsGoneAfterwards) {
    ASSERT_TRUE(lwtest::writeAll(folder_.file("Kit9.FSH"), "stale"));
    const ExtractResult r = extractFromArchive(folder_.program(), "zdata_04.big", "kit9.fsh", "kit9.fsh");
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_FALSE(r.present);
    EXPECT_FALSE(QFile::exists(folder_.file("Kit9.FSH")));
    EXPECT_FALSE(QFile::exists(folder_.file("kit9.fsh")));
}

TEST_F(ArchiveRuns, AMissingArchiveOrToolIsAnErrorNotAnAbsentEntry) {
    ExtractResult r = extractFromArchive(folder_.program(), "zdata_05.big", "kit0.fsh", "kit0.fsh");
    EXPECT_FALSE(r.present);
    EXPECT_TRUE(r.error.contains("zdata_05.big"));

    ASSERT_TRUE(QFile::remove(folder_.file("nardex1")));
    r = extractFromArchive(folder_.program(), "zdata_04.big", "kit0.fsh", "kit0.fsh");
    EXPECT_FALSE(r.present);
    EXPECT_TRUE(r.error.contains("nardex1"));
}

TEST_F(ArchiveRuns, ACutArchiveIsUnreadableWithTheToolsReasonNotAnAbsentEntry) {
    const QByteArray whole = lwtest::readAll(folder_.file("ZDATA_04.BIG"));
    ASSERT_TRUE(lwtest::writeAll(folder_.file("ZDATA_04.BIG"), whole.left(whole.size() / 2)));
    const ExtractResult r = extractFromArchive(folder_.program(), "zdata_04.big", "kit0.fsh", "kit0.fsh");
    EXPECT_FALSE(r.present);
    EXPECT_TRUE(r.unreadable);
    EXPECT_TRUE(r.error.startsWith("zdata_04.big cannot be read: couldn't")) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(folder_.file("kit0.fsh")));
}

// The tool's exit status is the answer, whatever file it leaves: a stand-in that writes the file
// and ends with each status.
TEST_F(ArchiveRuns, TheExitStatusDecidesNotTheFile) {
    struct Case {
        int status;
        bool present;
        bool unreadable;
        const char* error; // start of the error; empty for none
    };
    const std::vector<Case> cases = {
        {0, true, false, ""},
        {3, false, false, ""},
        {4, false, true, "zdata_04.big cannot be read: the reason"},
        {1, false, false, "nardex1 ended with status 1 (the reason)"},
    };
    for (const Case& c : cases) {
        const QString tool = folder_.file("nardex1");
        QFile::remove(tool);
        ASSERT_TRUE(lwtest::writeAll(
            tool, QStringLiteral("#!/bin/sh\necho; echo 'the reason'; echo; printf x > \"$4\"; exit %1\n")
                      .arg(c.status)
                      .toUtf8()));
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const ExtractResult r = extractFromArchive(folder_.program(), "zdata_04.big", "kit0.fsh", "kit0.fsh");
        EXPECT_EQ(r.present, c.present) << c.status;
        EXPECT_EQ(r.unreadable, c.unreadable) << c.status;
        EXPECT_TRUE(QLatin1String(c.error).isEmpty() ? r.error.isEmpty() : r.error.startsWith(QLatin1String(c.error)))
            << c.status << ": " << r.error.toStdString();
    }
}
