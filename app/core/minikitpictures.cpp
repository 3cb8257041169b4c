// Kit picture layout of a team's picture collection.
#include "core/minikitpictures.h"

#include "gameformats/fshlayout.h"
#include "shpi/shpifile.h"

#include <cstring>
#include <optional>

namespace lw::minikit {

namespace {

using nardex::ShpiDirEntry;
using nardex::ShpiFileHeader;

// The header's numbers are those of the SHPI records and the minikit layout.
static_assert(entryCountAt == ShpiFileHeader::countat);
// Checked at compile time, so the plain numbers in the header cannot drift from the record
// definitions.
static_assert(firstOffsetAt == ShpiDirEntry::at(0) + ShpiDirEntry::offsetat);
// Offset 24 is where a second directory entry would start, so in a template with a single entry
// the record follows the directory directly.
static_assert(templateRecordAt == ShpiDirEntry::at(1));
static_assert(pictureWidth == kittools::fsh::minikitwidth && pictureHeight == kittools::fsh::minikitheight);
static_assert(pictureStride == kittools::fsh::minikitstride);
static_assert(pictureRecordSize == kittools::fsh::minikitrecordsize);

// The reader points into the array and copies nothing; the array must stay alive and unchanged
// while it is used.
nardex::ByteReader bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

bool isCollection(const QByteArray& bytes) {
    // The length check must come first: it makes sure that the header and one directory entry are
    // there to read. entryCount and firstOffset make no check of their own and rely on this one.
    return bytesOf(bytes).has(0, ShpiDirEntry::at(1)) && ShpiFileHeader::read(bytesOf(bytes)).magic == "SHPI";
}

quint32 entryCount(const QByteArray& bytes) {
    return ShpiFileHeader::read(bytesOf(bytes)).count;
}
quint32 firstOffset(const QByteArray& bytes) {
    return ShpiDirEntry::read(bytesOf(bytes).from(ShpiDirEntry::at(0))).offset;
}

// Whether the whole record of picture n (1-based) lies inside the file.
bool holdsPicture(qsizetype size, qsizetype first, int n) {
    // The last picture needs only its record, not a full stride: from `first` on, two pictures
    // take 131200 + 131088 = 262288 bytes and three take 393488.
    return size - first >= (n - 1) * pictureStride + pictureRecordSize;
}

Result<KitPictures, QString> unusable(const char* why) {
    return fail(QString::fromLatin1(why));
}

} // namespace

Result<KitPictures, QString> findKitPictures(const QByteArray& teamFsh) {
    if (!isCollection(teamFsh)) return unusable("is not a picture collection");
    const quint32 first = firstOffset(teamFsh);
    // Compared before the offset is used as a position, so the subtraction in holdsPicture stays
    // positive.
    if (first >= quint32(teamFsh.size())) return unusable("names a first picture outside the file");
    const qsizetype at = qsizetype(first);
    if (!holdsPicture(teamFsh.size(), at, 2)) return unusable("is too short for its kit pictures");
    // The bytes decide, not the directory: a collection that lists two entries but has room for a
    // third record counts three pictures. The next check refuses the opposite case, three listed
    // and the third cut short.
    const bool third = holdsPicture(teamFsh.size(), at, 3);
    if (!third && entryCount(teamFsh) >= 3) return unusable("is too short for its kit pictures");
    return KitPictures{at, third ? 3 : 2};
}

Result<void, QString> verifyMinikitTemplate(const QByteArray& minikitTemplate) {
    if (!isCollection(minikitTemplate)) return fail(QStringLiteral("is not a picture collection"));
    // The minimum is 24 + 131088 = 131112 bytes, just what withKitPicture overwrites up to.
    if (minikitTemplate.size() < templateMinimumSize) return fail(QStringLiteral("is too short for a kit picture"));
    return {};
}

QByteArray withKitPicture(QByteArray minikitTemplate, const QByteArray& teamFsh, const KitPictures& pictures, int n) {
    // Picture 2 starts 131200 bytes after `first`. The position is used only once the checks below
    // have passed.
    const qsizetype from = pictures.first + (n - 1) * pictureStride;
    if (n < 1 || n > pictures.count || from < 0 || !holdsPicture(teamFsh.size(), pictures.first, n) ||
        minikitTemplate.size() < templateMinimumSize)
        return QByteArray();
    // The template came in by value, so the caller's copy keeps its own record.
    std::memcpy(minikitTemplate.data() + templateRecordAt, teamFsh.constData() + from, pictureRecordSize);
    return minikitTemplate;
}

QByteArray withTeamPicture(QByteArray kitFsh, const QByteArray& name, const QByteArray& teamFsh,
                           const KitPictures& pictures, int n) {
    if (n < 1 || n > pictures.count || !holdsPicture(teamFsh.size(), pictures.first, n) || !isCollection(kitFsh))
        return QByteArray();
    // This reader must not be used after kitFsh.data() below, which may move the bytes to a new
    // buffer.
    const nardex::ByteReader bytes = bytesOf(kitFsh);
    const quint64 size = quint64(kitFsh.size());
    // The image's record runs to the nearest record after it, or to the end of the file.
    std::optional<quint64> at;
    quint64 end = size;
    const quint64 count = entryCount(kitFsh);
    // The walk also ends at the first entry that does not fit in the file, so too large a count
    // does no harm. When a name occurs twice, the first entry wins.
    for (quint64 i = 0; i < count && bytes.has(ShpiDirEntry::at(i), ShpiDirEntry::size); ++i) {
        const ShpiDirEntry entry = ShpiDirEntry::read(bytes.from(ShpiDirEntry::at(i)));
        if (entry.name == name.toStdString() && !at) at = entry.offset;
    }
    if (!at || *at >= size) return QByteArray();
    // A second pass is needed because records may lie in another order than their entries. With
    // offsets 500, 100 and 300, the image at 100 ends at 300. Offsets past the end of the file
    // leave `end` as it is.
    for (quint64 i = 0; i < count && bytes.has(ShpiDirEntry::at(i), ShpiDirEntry::size); ++i) {
        const quint64 offset = ShpiDirEntry::read(bytes.from(ShpiDirEntry::at(i))).offset;
        if (offset > *at && offset < end) end = offset;
    }
    const qsizetype from = pictures.first + (n - 1) * pictureStride;
    // Bytes between the record and the next one are copied too, up to 131200 - 131088 = 112 of
    // them, but never any of the team's next picture.
    const qsizetype room = qMin(qsizetype(end - *at), qMin(pictureStride, teamFsh.size() - from));
    // The team's side was checked above, so only the image's room in kit.fsh can fall short here.
    if (room < pictureRecordSize) return QByteArray();
    std::memcpy(kitFsh.data() + *at, teamFsh.constData() + from, std::size_t(room));
    return kitFsh;
}

} // namespace lw::minikit
