// The program folder's working files: the kit bitmap's copy and the textures left in tempwork.
#include "core/kitbitmap.h"
#include "core/tempwork.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

TEST(KitBitmap, ReplacesTheWorkingCopyWhateverItsCase) {
    lwtest::ProgramFolderFixture folder;
    ASSERT_TRUE(lwtest::writeAll(folder.file(QStringLiteral("CAMISETA.BMP")), "old"));
    ASSERT_TRUE(lwtest::writeAll(folder.game() + QStringLiteral("/mine.bmp"), "picked"));
    EXPECT_TRUE(lw::replaceKitBitmap(folder.game() + QStringLiteral("/mine.bmp")));
    EXPECT_EQ(QDir(folder.program()).entryList(QDir::Files), QStringList{"CAMISETA.BMP"});
    EXPECT_EQ(lwtest::readAll(folder.file(QStringLiteral("CAMISETA.BMP"))), QByteArray("picked"));
    // Picking the working copy itself keeps it.
    EXPECT_TRUE(lw::replaceKitBitmap(lw::kitBitmapFile()));
    EXPECT_EQ(lwtest::readAll(lw::kitBitmapFile()), QByteArray("picked"));
    // A pick that cannot be read is reported and leaves the copy.
    EXPECT_FALSE(lw::replaceKitBitmap(folder.game() + QStringLiteral("/gone.bmp")));
    EXPECT_EQ(lwtest::readAll(lw::kitBitmapFile()), QByteArray("picked"));
}

TEST(Tempwork, ClearsOnlyKitTexturesAndNamesTheLast) {
    lwtest::ProgramFolderFixture folder;
    EXPECT_EQ(lw::clearTempwork(), QString()); // no tempwork folder at all
    for (const char* name : {"tempwork/a.fsh", "tempwork/B.FSH", "tempwork/keep.big", "tempwork/sub.fsh/x.fsh"})
        ASSERT_TRUE(lwtest::writeAll(folder.file(QString::fromUtf8(name)), "x"));
    EXPECT_EQ(lw::clearTempwork(), QStringLiteral("B.FSH"));
    EXPECT_EQ(QDir(folder.file(QStringLiteral("tempwork"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"keep.big", "sub.fsh"}));
}
