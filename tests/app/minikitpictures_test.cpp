// The kit picture layout of a team's picture collection and the copy of one picture into the
// minikit template, over generated buffers.
#include "core/minikitpictures.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace lw::minikit;

namespace {

// An SHPI collection of `size` bytes whose first record starts at `first`; every byte of the
// pictures' area carries its position, so a copy from the wrong place shows.
QByteArray teamCollection(qsizetype size, quint32 first, quint32 claimed) {
    QByteArray bytes(size, '\0');
    // The first term alone repeats after 256 bytes; the second moves the pattern on by one every
    // 251 bytes. Byte 0 holds 0 and byte 256 holds (1792 + 1) & 0xff = 1, so places a multiple of
    // 256 apart can still be told apart.
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xff);
    // The header goes in after the pattern, which would otherwise overwrite it. `first` and
    // `claimed` are stored unchecked, so a caller can make a header that contradicts the size;
    // `size` itself must cover the header fields, as the writes below have no bounds check.
    bytes.replace(0, 4, "SHPI");
    qToLittleEndian<quint32>(quint32(size), bytes.data() + 4);
    qToLittleEndian<quint32>(claimed, bytes.data() + entryCountAt);
    qToLittleEndian<quint32>(first, bytes.data() + firstOffsetAt);
    return bytes;
}

QByteArray minikitTemplate(qsizetype size) {
    QByteArray bytes(size, '\xee');
    bytes.replace(0, 4, "SHPI");
    return bytes;
}

// The last picture needs only its record, not a full stride: n pictures end at first + (n - 1) *
// pictureStride + pictureRecordSize. One byte less cuts the last one short.
constexpr qsizetype twoWhole = 48 + pictureStride + pictureRecordSize;
constexpr qsizetype threeWhole = 48 + 2 * pictureStride + pictureRecordSize;

} // namespace

TEST(MinikitPictures, HowManyPicturesACollectionGives) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int count;
        qsizetype first;
    };
    QByteArray notShpi = teamCollection(threeWhole, 48, 3);
    notShpi[0] = 'X';
    // A count of 0 marks a collection that must be refused. The same cut buffer gives two pictures
    // when two are claimed but is refused when three are, so a false claim isn't lowered to what
    // fits. 0x01000030 and 0x130 both have the low byte 0x30 = 48, a usable start, so reading less
    // than the whole offset would show.
    const std::vector<Case> cases = {
        {"empty file (pack without pictures)", QByteArray(), 0, 0},
        {"not a collection", notShpi, 0, 0},
        {"first offset beyond the end", teamCollection(threeWhole, quint32(threeWhole), 3), 0, 0},
        {"first offset far beyond (high bytes set)", teamCollection(threeWhole, 0x01000030, 3), 0, 0},
        {"second picture one byte short", teamCollection(twoWhole - 1, 48, 2), 0, 0},
        {"two whole pictures", teamCollection(twoWhole, 48, 2), 2, 48},
        {"x + 262400 bytes", teamCollection(48 + 2 * pictureStride, 48, 2), 2, 48},
        {"third picture one byte short", teamCollection(threeWhole - 1, 48, 2), 2, 48},
        {"third claimed but cut short", teamCollection(threeWhole - 1, 48, 3), 0, 0},
        {"three whole pictures", teamCollection(threeWhole, 48, 3), 3, 48},
        {"first offset above 255 is used whole",
         teamCollection(0x130 + 2 * pictureStride + pictureRecordSize, 0x130, 3), 3, 0x130},
    };
    for (const Case& c : cases) {
        const lw::Result<KitPictures, QString> found = findKitPictures(c.bytes);
        EXPECT_EQ(found.ok(), c.count > 0) << c.what;
        // A refusal must carry a message, and a failed result has no value for the checks below to
        // read.
        if (!found) {
            EXPECT_FALSE(found.error().isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(found->count, c.count) << c.what;
        EXPECT_EQ(found->first, c.first) << c.what;
    }
}

TEST(MinikitPictures, EachPictureIsCopiedWholeIntoTheTemplate) {
    // A start other than 48 shows up a copy that assumes the pictures begin there.
    const qsizetype first = 0x130;
    const QByteArray team = teamCollection(first + 2 * pictureStride + pictureRecordSize, quint32(first), 3);
    const lw::Result<KitPictures, QString> found = findKitPictures(team);
    ASSERT_TRUE(found.ok());
    const KitPictures& pictures = *found;
    ASSERT_EQ(pictures.count, 3);
    // The 40 extra bytes give the template a tail whose survival can be checked.
    const QByteArray original = minikitTemplate(templateMinimumSize + 40);
    ASSERT_TRUE(verifyMinikitTemplate(original));
    for (int n = 1; n <= 3; ++n) {
        const QByteArray result = withKitPicture(original, team, pictures, n);
        // A refused copy comes back empty, so the size is asserted before first() is used, which
        // needs that many bytes.
        ASSERT_EQ(result.size(), original.size()) << n;
        EXPECT_EQ(result.first(templateRecordAt), original.first(templateRecordAt)) << n;
        // Picture numbers count from 1: picture 3 starts two strides after `first`.
        EXPECT_EQ(result.mid(templateRecordAt, pictureRecordSize),
                  team.mid(first + (n - 1) * pictureStride, pictureRecordSize))
            << n;
        EXPECT_EQ(result.mid(templateMinimumSize), original.mid(templateMinimumSize)) << n;
    }
}

TEST(MinikitPictures, ThereIsNoPictureToCopyWhereNoneWasFound) {
    const QByteArray team = teamCollection(twoWhole, 48, 2);
    const lw::Result<KitPictures, QString> found = findKitPictures(team);
    ASSERT_TRUE(found.ok());
    const KitPictures& pictures = *found;
    ASSERT_EQ(pictures.count, 2);
    // The template is valid here, so only the picture number can cause the empty result; in the
    // next line the picture exists and the template is one byte short.
    EXPECT_TRUE(withKitPicture(minikitTemplate(templateMinimumSize), team, pictures, 3).isEmpty());
    EXPECT_TRUE(withKitPicture(minikitTemplate(templateMinimumSize - 1), team, pictures, 1).isEmpty());
}

TEST(MinikitPictures, TemplateMustHoldOneWholeRecord) {
    EXPECT_TRUE(verifyMinikitTemplate(minikitTemplate(templateMinimumSize)));
    EXPECT_FALSE(verifyMinikitTemplate(minikitTemplate(templateMinimumSize - 1)));
    QByteArray other = minikitTemplate(templateMinimumSize);
    other[1] = 'X';
    EXPECT_FALSE(verifyMinikitTemplate(other));
    EXPECT_FALSE(verifyMinikitTemplate(QByteArray()));
}

namespace {

// A rebuilt kit.fsh: images "1   ", "4   ", "7   " at 48 and `stride` apart, filled with 0xcc.
QByteArray kitCollection(qsizetype stride, qsizetype size) {
    QByteArray bytes(size, '\xcc');
    bytes.replace(0, 4, "SHPI");
    qToLittleEndian<quint32>(3, bytes.data() + entryCountAt);
    const char* names[] = {"1   ", "4   ", "7   "};
    for (int i = 0; i < 3; ++i) {
        // Each directory entry takes 8 bytes from offset 16, a four-character name and then the
        // image's offset. The third has its name at 32 and its offset at 36, ending at 40, before
        // the first image at 48.
        bytes.replace(16 + 8 * i, 4, names[i]);
        qToLittleEndian<quint32>(quint32(48 + i * stride), bytes.data() + 20 + 8 * i);
    }
    return bytes;
}

} // namespace

TEST(MinikitPictures, ATeamPictureGoesBackOverItsImageOnly) {
    const QByteArray team = teamCollection(48 + 3 * pictureStride, 48, 3);
    const lw::Result<KitPictures, QString> found = findKitPictures(team);
    ASSERT_TRUE(found.ok());
    const KitPictures& pictures = *found;
    const QByteArray kit = kitCollection(pictureStride, 48 + 3 * pictureStride);
    for (int n = 1; n <= 3; ++n) {
        // Picture 1 goes to image "1   ", 2 to "4   " and 3 to "7   ".
        const QByteArray name = QByteArray("147").mid(n - 1, 1) + "   ";
        const QByteArray out = withTeamPicture(kit, name, team, pictures, n);
        const qsizetype at = 48 + (n - 1) * pictureStride;
        ASSERT_EQ(out.size(), kit.size()) << n;
        // The whole stride is replaced, including what follows the record. Both collections start
        // at 48 with the same stride, so `at` serves for both.
        EXPECT_TRUE(out.mid(at, pictureStride) == team.mid(at, pictureStride)) << n;
        EXPECT_TRUE(out.left(at) == kit.left(at)) << n;
        EXPECT_TRUE(out.mid(at + pictureStride) == kit.mid(at + pictureStride)) << n;
    }

    struct Case {
        const char* what;
        QByteArray kit;
        QByteArray name;
        int n;
    };
    // Team and pictures stay valid throughout, so each refusal comes from the kit, the name or the
    // number. In the third row the next image starts one byte too early for a full record; "7   "
    // is the last image, so there the end of the file sets the limit.
    const std::vector<Case> refused = {
        {"no such image", kit, "9   ", 1},
        {"no such picture in the team's collection", kit, "7   ", 4},
        {"image record shorter than a picture", kitCollection(pictureRecordSize - 1, 48 + 3 * pictureStride), "1   ",
         1},
        {"image cut by the end of the file", kit.left(48 + 2 * pictureStride + pictureRecordSize - 1), "7   ", 3},
        {"not a collection", QByteArray("SHPX") + kit.mid(4), "1   ", 1},
    };
    for (const Case& c : refused) EXPECT_TRUE(withTeamPicture(c.kit, c.name, team, pictures, c.n).isEmpty()) << c.what;
}
