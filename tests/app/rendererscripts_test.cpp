// The renderer script files: only the target bytes change, the length stays, short or missing
// files are refused and left as they were.
#include "core/rendererscripts.h"

#include "apptesthelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lw;
namespace rs = lw::rendererscript;

// Patches script files made up in a temporary folder and compares them byte for byte with the
// expected content. The lengths sit on the edge of what each offset table needs: 5077 bytes for
// the view table and 6422 for the kit class table are accepted, and one byte less is refused.
TEST(RendererScripts, OnlyTheTargetBytesChange) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        qsizetype length;
        std::span<const qint64> offsets;
        quint8 value;
    };
    const std::vector<Case> cases = {
        {"view file of exactly 5077 bytes", 5077, rs::viewOffsets, 159},
        {"view file longer", 9000, rs::viewOffsets, 143},
        {"kit class file", 6422, rs::kitClassOffsets, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray original(c.length, '\x5A');
        // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so
        // shifted or lost bytes would show in the comparison.
        for (qsizetype i = 0; i < c.length; ++i) original[i] = char(i * 7);
        const QString path = dir.filePath(QStringLiteral("script.bin"));
        ASSERT_TRUE(lwtest::writeAll(path, original));
        ASSERT_TRUE(rs::patchScriptFile(path, c.offsets, c.value));
        QByteArray expected = original;
        for (qint64 at : c.offsets) expected[at] = char(c.value);
        EXPECT_EQ(lwtest::readAll(path), expected);
    }
}

TEST(RendererScripts, ShortOrMissingFilesAreRefusedAndUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drcscr.bin"));
    // 5077 bytes are enough and 5076 are not, so the highest view offset is 5076.
    for (qsizetype length : {qsizetype(0), qsizetype(5076), qsizetype(5060)}) {
        SCOPED_TRACE(length);
        const QByteArray original(length, '\x11');
        ASSERT_TRUE(lwtest::writeAll(path, original));
        EXPECT_FALSE(rs::checkScriptFile(path, rs::viewOffsets));
        // The length has to be judged before the first write, or lower offsets that still fit
        // would be changed in a file that is then refused.
        EXPECT_FALSE(rs::patchScriptFile(path, rs::viewOffsets, 143));
        EXPECT_EQ(lwtest::readAll(path), original);
    }
    const QString missing = dir.filePath(QStringLiteral("drcscr.big"));
    EXPECT_FALSE(rs::patchScriptFile(missing, rs::kitClassOffsets, 1));
    EXPECT_FALSE(QFileInfo::exists(missing)); // not created
    // The same path now holds a file one byte too short, then one just long enough.
    ASSERT_TRUE(lwtest::writeAll(missing, QByteArray(6421, '\0')));
    EXPECT_FALSE(rs::checkScriptFile(missing, rs::kitClassOffsets));
    ASSERT_TRUE(lwtest::writeAll(missing, QByteArray(6422, '\0')));
    EXPECT_TRUE(rs::checkScriptFile(missing, rs::kitClassOffsets));
}
