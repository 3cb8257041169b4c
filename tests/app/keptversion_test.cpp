// A file's version kept under a second name while a later step may fail, and put back.
#include "core/keptversion.h"

#include "apptesthelpers.h"
#include "core/wholefile.h"
#include "host/durablesave.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace lw;

namespace {
QStringList filesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

TEST(KeptVersion, PutBackUndoesTheReplacementAndNothingStaysBeside) {
    struct Case {
        const char* what;
        bool replaced;
        bool putBack;
        const char* after;
    };
    for (const Case& c : std::vector<Case>{
             {"replaced, put back", true, true, "before"},
             {"replaced, not put back", true, false, "after"},
             // Still one file under both names: a rename between them changes nothing.
             {"not replaced, put back", false, true, "before"},
             {"not replaced, not put back", false, false, "before"},
         }) {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("zdata_04.big"));
        ASSERT_TRUE(lwtest::writeAll(archive, "before"));
        {
            KeptVersion kept(archive);
            ASSERT_TRUE(kept.kept()) << c.what;
            // The archive tool replaces the archive through the durable save, whose clean-up of
            // the folder's temporary files must pass the kept version by.
            EXPECT_EQ(durable::removeStaleTemporaries(dir.path().toStdString()), 0u) << c.what;
            if (c.replaced) {
                ASSERT_TRUE(replaceWhole(archive, "after")) << c.what;
            }
            if (c.putBack) {
                EXPECT_EQ(errorText(kept.restore()), QString()) << c.what;
            }
        }
        EXPECT_EQ(lwtest::readAll(archive), QByteArray(c.after)) << c.what;
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("zdata_04.big")}) << c.what;
    }
}

TEST(KeptVersion, NothingIsKeptWhenTheLinkFails) {
    QTemporaryDir dir;
    KeptVersion kept(dir.filePath(QStringLiteral("missing.big")));
    EXPECT_FALSE(kept.kept());
    EXPECT_FALSE(kept.restore());
    EXPECT_EQ(filesIn(dir), QStringList());
}

TEST(KeptVersion, AFailedPutBackIsReportedAndTheKeptVersionStillGoes) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("zdata_04.big"));
    ASSERT_TRUE(lwtest::writeAll(archive, "before"));
    {
        KeptVersion kept(archive);
        ASSERT_TRUE(kept.kept());
        // Nothing can be renamed over a folder that holds a file.
        ASSERT_TRUE(QFile::remove(archive));
        ASSERT_TRUE(lwtest::writeAll(archive + QStringLiteral("/inside"), "x"));
        EXPECT_FALSE(kept.restore());
    }
    EXPECT_EQ(filesIn(dir), QStringList());
}
