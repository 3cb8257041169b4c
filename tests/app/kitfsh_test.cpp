// The kit texture built from a DDS and a template: where the DXT1 data and the digits land, what
// stays the template's, and which DDS files count as patcher's.
#include "core/kitfsh.h"

#include "gameformats/dds.h"

#include <gtest/gtest.h>

using namespace lw;

namespace {

// Bytes that are never zero and differ from their neighbours, so a misplaced copy shows.
QByteArray pattern(qint64 size, int seed) {
    QByteArray bytes(size, '\0');
    // Values stay within 1 to 251. Seeds 3 (DDS) and 11 (template) also stay distinct under the
    // 80-byte shift between the formats: at FSH index 0 the shifted DDS pattern would give 1 + 563
    // % 251 = 62, the template 12.
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(1 + (i * 7 + seed) % 251);
    return bytes;
}

// The header overwrites the start of the pattern byte for byte, so the file keeps the exact length
// its class demands.
QByteArray ddsOf(KitClass kitClass) {
    const KitClassLayout& layout = kitClassLayout(kitClass);
    const kittools::Bytes header = kittools::makeDxt1Header(layout.bitmap.width(), layout.bitmap.height());
    QByteArray dds = pattern(layout.ddsLength, 3);
    dds.replace(0, qsizetype(header.size()),
                QByteArray(reinterpret_cast<const char*>(header.data()), qsizetype(header.size())));
    return dds;
}

// Each returned function holds its own values and position, so separate builds start at the first
// value. It wraps around at the end; an empty list is not allowed, because the index is taken
// modulo its size.
std::function<double()> sequence(std::vector<double> values) {
    return [values, i = std::size_t(0)]() mutable { return values[i++ % values.size()]; };
}

} // namespace

TEST(KitFsh, DataDigitsAndTemplateBytesLandInPlace) {
    struct Case {
        KitClass kitClass;
        // All are byte offsets or lengths in the FSH; lastData is inclusive, and zeroAt follows it
        // directly.
        qint64 templateLength, fshLength, lastData, zeroAt, digitsAt;
    };
    // The third row has a template longer than the texture: the result is still 87873 bytes, with
    // the surplus dropped.
    for (const Case& c : std::vector<Case>{{KitClass::Normal, 87873, 87873, 87447, 87448, 87856},
                                           {KitClass::Big, 350052, 350052, 349591, 349592, 350032},
                                           {KitClass::Normal, 90000, 87873, 87447, 87448, 87856}}) {
        SCOPED_TRACE(c.templateLength);
        const QByteArray dds = ddsOf(c.kitClass);
        const QByteArray templ = pattern(c.templateLength, 11);
        // Eight draws give eight digits in order, each ten times the value rounded down: 0.15
        // becomes 1, and 0.999 becomes 9 where rounding to nearest would overflow to 10.
        const Result<QByteArray, QString> built =
            BuildKitFsh(c.kitClass, dds, templ, sequence({0.0, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.999}));
        ASSERT_TRUE(built.ok());
        const QByteArray& fsh = *built;
        ASSERT_EQ(fsh.size(), c.fshLength);
        // For the normal class this compares 87447 - 48 + 1 = 87400 bytes, everything after the
        // 128-byte DDS header.
        EXPECT_EQ(fsh.mid(48, c.lastData - 48 + 1), dds.mid(128));
        // The template pattern has no zero bytes, so this one must have been written by the build.
        EXPECT_EQ(fsh[c.zeroAt], '\0');
        EXPECT_EQ(fsh.mid(c.digitsAt, 8), QByteArray("01234569"));
        EXPECT_EQ(fsh.left(48), templ.left(48));
        EXPECT_EQ(fsh.mid(c.zeroAt + 1, c.digitsAt - c.zeroAt - 1), templ.mid(c.zeroAt + 1, c.digitsAt - c.zeroAt - 1));
        EXPECT_EQ(fsh.mid(c.digitsAt + 8), templ.mid(c.digitsAt + 8, c.fshLength - c.digitsAt - 8));
    }
}

TEST(KitFsh, TwoBuildsDifferOnlyInTheDigits) {
    const QByteArray dds = ddsOf(KitClass::Normal);
    const QByteArray templ = pattern(87873, 5);
    // A single value repeats for all eight digits: 0.05 gives only '0' and 0.95 only '9'.
    const Result<QByteArray, QString> builtA = BuildKitFsh(KitClass::Normal, dds, templ, sequence({0.05}));
    const Result<QByteArray, QString> builtB = BuildKitFsh(KitClass::Normal, dds, templ, sequence({0.95}));
    ASSERT_TRUE(builtA.ok());
    ASSERT_TRUE(builtB.ok());
    const QByteArray& a = *builtA;
    const QByteArray& b = *builtB;
    ASSERT_EQ(a.size(), b.size());
    for (qint64 i = 0; i < a.size(); ++i) {
        if (i >= 87856 && i < 87864) {
            EXPECT_EQ(a[i], '0');
            EXPECT_EQ(b[i], '9');
        } else if (a[i] != b[i]) {
            // FAIL leaves the test at the first stray byte instead of reporting thousands.
            FAIL() << "byte " << i << " differs";
        }
    }
}

TEST(KitFsh, AShortTemplateIsRefused) {
    // One byte less than the 350052 the big class needs. The DDS is valid, so the error has to
    // concern the template.
    const Result<QByteArray, QString> built =
        BuildKitFsh(KitClass::Big, ddsOf(KitClass::Big), pattern(350051, 1), sequence({0.5}));
    ASSERT_FALSE(built.ok());
    EXPECT_TRUE(built.error().contains("template1.fsh"));
}

TEST(KitFsh, OnlyPatchersTextureOfTheClassPasses) {
    // Offset 84 holds the FourCC in a DDS header. Replacing four bytes with four keeps the length
    // right, so only the format can cause the refusal.
    QByteArray dxt5 = ddsOf(KitClass::Normal);
    dxt5.replace(84, 4, "DXT5");
    struct Case {
        const char* what;
        QByteArray dds;
        KitClass kitClass;
        bool passes;
    };
    // Each refused row except the empty one starts from a valid normal DDS and spoils one
    // property; the 88000-byte row keeps its header intact and only pads the end.
    for (const Case& c : std::vector<Case>{
             {"normal", ddsOf(KitClass::Normal), KitClass::Normal, true},
             {"big", ddsOf(KitClass::Big), KitClass::Big, true},
             {"other class", ddsOf(KitClass::Normal), KitClass::Big, false},
             {"one byte short", ddsOf(KitClass::Normal).chopped(1), KitClass::Normal, false},
             {"88000 bytes", ddsOf(KitClass::Normal).leftJustified(88000, 'x'), KitClass::Normal, false},
             {"not DXT1", dxt5, KitClass::Normal, false},
             {"empty", QByteArray(), KitClass::Normal, false},
         }) {
        EXPECT_EQ(checkKitDds(c.dds, c.kitClass).ok(), c.passes) << c.what;
    }
}

TEST(KitFsh, BitmapSizesOfTheTwoClasses) {
    EXPECT_EQ(kitClassOfBitmap({512, 256}), KitClass::Normal);
    EXPECT_EQ(kitClassOfBitmap({1024, 512}), KitClass::Big);
    // Width and height must match as a pair: swapped sides, or the big width with the normal
    // height, give no class.
    for (QSize other : {QSize(256, 512), QSize(512, 512), QSize(1024, 256), QSize(0, 0)})
        EXPECT_FALSE(kitClassOfBitmap(other)) << other.width() << "x" << other.height();
}

// The old texture's length and the new kit's class decide the rebuild; "Force rebuild" always
// rebuilds. Lengths one byte off the game's, or of a kit made here before, never do.
TEST(KitFsh, ArchiveRebuildOnAClassChangeOrWhenForced) {
    struct Case {
        qint64 originalKitSize;
        KitClass newClass;
        bool rebuildUnforced;
    };
    // Only 87888 and 350052 count as a known old class. A big kit built by BuildKitFsh is also
    // 350052 bytes, so putting a normal one in its place does rebuild, while a built normal kit of
    // 87873 bytes does not trigger it.
    for (const Case& c : std::vector<Case>{
             {87888, KitClass::Big, true},
             {87888, KitClass::Normal, false},
             {350052, KitClass::Normal, true},
             {350052, KitClass::Big, false},
             {87873, KitClass::Big, false}, // a normal kit made here before
             {87873, KitClass::Normal, false},
             {87887, KitClass::Big, false},
             {87889, KitClass::Big, false},
             {350051, KitClass::Normal, false},
             {350053, KitClass::Normal, false},
             {349672, KitClass::Normal, false}, // a big DDS's length, not a texture's
             {0, KitClass::Big, false},
             {0, KitClass::Normal, false},
         }) {
        // Every row runs twice, as forcing must override even unknown lengths and 0.
        for (bool force : {false, true}) {
            EXPECT_EQ(archiveNeedsRebuild(c.originalKitSize, c.newClass, force), c.rebuildUnforced || force)
                << c.originalKitSize << " bytes, class " << int(c.newClass) << (force ? ", forced" : "");
        }
    }
}
