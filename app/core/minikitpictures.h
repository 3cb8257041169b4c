// Where a team's kit pictures lie in its picture collection k<id>.fsh, the one-picture template
// minikit.fsh with one of those pictures copied in, so nardex can write it as a bitmap, and the
// rebuilt kit.fsh with a picture's record put back as the team's collection holds it. Pure
// functions over the file bytes.
#pragma once

#include "gameformats/result.h"

#include <QByteArray>
#include <QString>

namespace lw::minikit {

constexpr int pictureWidth = 128; // every kit picture, and so the user's bitmap, is 128x256
constexpr int pictureHeight = 256;
constexpr qsizetype entryCountAt = 8;           // SHPI header: number of directory entries
constexpr qsizetype firstOffsetAt = 20;         // first directory entry: offset of its record
constexpr qsizetype pictureStride = 131200;     // the team's records follow each other this far apart
constexpr qsizetype pictureRecordSize = 131088; // record header and 128x256 pixels of 32 bits
constexpr qsizetype templateRecordAt = 24;      // the record of the template's single entry "0000"
constexpr qsizetype templateMinimumSize = templateRecordAt + pictureRecordSize;

struct KitPictures {
    qsizetype first = 0; // where the record of kit picture 1 starts
    int count = 0;       // 2 or 3 in a collection that can be used
};

// Pictures 1 and 2 must be whole; picture 3 is taken when its whole record is present. A
// collection whose directory claims three or more pictures must hold the third whole too. Why
// the collection cannot be used (to follow the file's name in a message) when it cannot.
Result<KitPictures, QString> findKitPictures(const QByteArray& teamFsh);

// Whether the template can take a picture; why not (to follow its name in a message) when not.
[[nodiscard]] Result<void, QString> verifyMinikitTemplate(const QByteArray& minikitTemplate);

// The template with its record (bytes 24 to 131111) replaced by the whole record of kit picture
// n (1..3) of `pictures`; every other byte and the length stay. Empty when `pictures` (from
// findKitPictures(teamFsh)) has no picture n or the template is too short.
QByteArray withKitPicture(QByteArray minikitTemplate, const QByteArray& teamFsh, const KitPictures& pictures, int n);

// `kitFsh` with the record of its image `name` replaced by the bytes of kit picture n (1..3) of
// `pictures` in `teamFsh`, over the room both records have (up to the next record or the end of
// either file), which must hold a whole picture record; every other byte and the length stay.
// Empty when kit.fsh has no such image or either record is too short.
QByteArray withTeamPicture(QByteArray kitFsh, const QByteArray& name, const QByteArray& teamFsh,
                           const KitPictures& pictures, int n);

} // namespace lw::minikit
