// Kit picture layout of a team's picture collection.
#include "core/minikitpictures.h"

#include <QtEndian>

#include <cstring>

namespace lw::minikit {

namespace {

bool isCollection(const QByteArray& bytes) {
    return bytes.size() >= firstOffsetAt + 4 && bytes.startsWith("SHPI");
}

quint32 word32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Whether the whole record of picture n (1-based) lies inside the file.
bool holdsPicture(qsizetype size, qsizetype first, int n) {
    return size - first >= (n - 1) * pictureStride + pictureRecordSize;
}

KitPictures unusable(const char* why) {
    return {0, 0, QString::fromLatin1(why)};
}

} // namespace

KitPictures findKitPictures(const QByteArray& teamFsh) {
    if (!isCollection(teamFsh)) return unusable("is not a picture collection");
    const quint32 first = word32(teamFsh, firstOffsetAt);
    if (first >= quint32(teamFsh.size())) return unusable("names a first picture outside the file");
    const qsizetype at = qsizetype(first);
    if (!holdsPicture(teamFsh.size(), at, 2)) return unusable("is too short for its kit pictures");
    const bool third = holdsPicture(teamFsh.size(), at, 3);
    if (!third && word32(teamFsh, entryCountAt) >= 3) return unusable("is too short for its kit pictures");
    return {at, third ? 3 : 2, QString()};
}

QString checkMinikitTemplate(const QByteArray& minikitTemplate) {
    if (!isCollection(minikitTemplate)) return QStringLiteral("is not a picture collection");
    if (minikitTemplate.size() < templateMinimumSize) return QStringLiteral("is too short for a kit picture");
    return QString();
}

QByteArray withKitPicture(QByteArray minikitTemplate, const QByteArray& teamFsh, const KitPictures& pictures, int n) {
    const qsizetype from = pictures.first + (n - 1) * pictureStride;
    if (n < 1 || n > pictures.count || from < 0 || !holdsPicture(teamFsh.size(), pictures.first, n) ||
        minikitTemplate.size() < templateMinimumSize)
        return QByteArray();
    std::memcpy(minikitTemplate.data() + templateRecordAt, teamFsh.constData() + from, pictureRecordSize);
    return minikitTemplate;
}

} // namespace lw::minikit
