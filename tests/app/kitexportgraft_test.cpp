// The export's graft of FSH pixels into the DDS templates, for both size classes and the cases
// that build nothing.
#include "core/kitexportgraft.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

using namespace lw;
namespace ke = lw::kitexport;

namespace {
// Each value is i * step + 1 cut to eight bits. With an odd step it repeats only after 256 bytes,
// so data copied from an offset 80 bytes off shows as a mismatch.
QByteArray counting(qsizetype length, int step) {
    QByteArray bytes(length, '\0');
    for (qsizetype i = 0; i < length; ++i) bytes[i] = char(i * step + 1);
    return bytes;
}
} // namespace

TEST(KitExport, SizeClasses) {
    struct Case {
        qint64 fshLength;
        const char* ddsTemplate; // nullptr: none
        qint64 ddsLength;
    };
    // In these rows lengths below 88000 take the small template and lengths above it the large
    // one. 88000 itself has no class, which is why both neighbours are listed.
    for (const Case& c : std::vector<Case>{{87873, "conversion.dds", 87529},
                                           {87888, "conversion.dds", 87529},
                                           {87999, "conversion.dds", 87529},
                                           {88000, nullptr, 0},
                                           {88001, "conversion2GK.dds", 349673},
                                           {350052, "conversion2GK.dds", 349673}}) {
        SCOPED_TRACE(c.fshLength);
        const auto sizeClass = ke::sizeClassOf(c.fshLength);
        ASSERT_EQ(sizeClass.has_value(), c.ddsTemplate != nullptr);
        if (!sizeClass) continue;
        EXPECT_STREQ(sizeClass->ddsTemplate, c.ddsTemplate);
        EXPECT_EQ(sizeClass->ddsLength, c.ddsLength);
    }
}

TEST(KitExport, GraftKeepsTheHeaderAndShiftsThePixelsBy80) {
    for (qint64 fshLength : {qint64(87888), qint64(350052)}) {
        SCOPED_TRACE(fshLength);
        const auto sizeClass = *ke::sizeClassOf(fshLength);
        // The two steps keep the sources apart: DDS byte 128 must be FSH byte 48, 3 * 48 + 1 =
        // 145, while the template holds 5 * 128 + 1 there, which wraps to 129.
        const QByteArray fsh = counting(fshLength, 3);
        // A template one byte shorter than the buffer: the last byte comes from the FSH anyway.
        const QByteArray ddsTemplate = counting(sizeClass.ddsLength - 1, 5);
        const lw::Result<QByteArray, QString> graft = ke::graftDds(fsh, ddsTemplate, sizeClass);
        ASSERT_TRUE(graft.ok()) << graft.error().toStdString();
        const QByteArray& dds = *graft;
        ASSERT_EQ(dds.size(), sizeClass.ddsLength);
        EXPECT_EQ(dds.left(128), ddsTemplate.left(128));
        EXPECT_EQ(dds[128], fsh[48]);
        // For the small class the last DDS index, 87528, maps to FSH index 87448.
        EXPECT_EQ(dds.back(), fsh[sizeClass.ddsLength - 1 - 80]);
        EXPECT_EQ(dds.mid(128), fsh.mid(48, sizeClass.ddsLength - 128));
    }
}

TEST(KitExport, ShortInputsBuildNothing) {
    const auto small = *ke::sizeClassOf(87000);
    const QByteArray header(128, 'D');
    // Since 87448 is the highest FSH index needed, 87449 bytes are the least that can fill the
    // small DDS. The template only has to supply its 128 header bytes.
    EXPECT_FALSE(ke::graftDds(QByteArray(87448, 'F'), header, small).ok());
    EXPECT_TRUE(ke::graftDds(QByteArray(87449, 'F'), header, small).ok());
    EXPECT_FALSE(ke::graftDds(QByteArray(87449, 'F'), QByteArray(127, 'D'), small).ok());
    const auto large = *ke::sizeClassOf(90000);
    // 90000 bytes select the large class, yet its DDS needs 349673 - 80 = 349593 bytes of FSH.
    const lw::Result<QByteArray, QString> graft = ke::graftDds(QByteArray(90000, 'F'), header, large);
    ASSERT_FALSE(graft.ok());
    EXPECT_NE(graft.error(), QString());
}
