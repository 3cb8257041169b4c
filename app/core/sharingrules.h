// The rules of "Send Your Kits" that need no window: reading a remote listing, the upload pause,
// the selection limits, the e-mail recipients, and the FTP command texts the window sends.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace lw::sharing {

constexpr qint64 maxKitBytes = 1500000; // 1.5 million bytes, not 1.5 MiB
constexpr int maxTickedKits = 4;
constexpr qint64 uploadPauseSeconds = 600;

// A completed reply read as a listing: one entry per line ended by a carriage return (line
// feeds skipped). A line of blanks only is kept in front of the next line's text; a last line
// without its carriage return is dropped.
QStringList readListing(const QString& reply);

// The upload time as stored: a full date and time in UTC.
QString uploadTimeText(const QDateTime& when);
// True while a stored upload time lies 0 to 599 seconds before `now`. A time of day without a
// date (the older form) counts as today's in local time; nothing stored, or any other text,
// never blocks.
bool uploadPaused(const QString& stored, const QDateTime& now);

// What becomes of a tick in the local file list: the count rule goes before the size rule.
enum class TickVerdict { Accept, TooMany, TooLarge };
// `tickedAfter`: the number of ticked files counting this one; `bytes`: its size.
TickVerdict judgeTick(int tickedAfter, qint64 bytes);
// Whether a file of `bytes` may be uploaded.
inline bool withinSizeLimit(qint64 bytes) {
    return bytes >= 0 && bytes <= maxKitBytes;
}

// The two e-mail boxes give the recipient list (';' between addresses when both are ticked).
struct MailAddresses {
    QString kit;       // the sharing site's kit-submission address
    QString fan;       // the fan community's address
    QString fanSecond; // the fan community's second address, used with the kit address
};
QString recipientList(bool kitBox, bool fanBox, const MailAddresses& addresses);
// The addresses of a recipient list, blanks trimmed, empty parts left out.
QStringList splitRecipients(const QString& list);

// Text that may go onto a control channel or into a mail header: no CR, LF or NUL.
bool safeLine(const QString& text);
// Text that may stand in a mail header: no control character of any kind (CR, LF, TAB, ESC,
// DEL, C1 controls, line and paragraph separators).
bool headerSafe(const QString& text);
// `text` with every occurrence of `secret` (as it is, and as a URL carries it) masked; a server's
// reply may echo the password it was given.
QString masked(QString text, const QString& secret);

// A command text of the window ("MKDIR \"name\"", "RENAME \"a\" \"b\""): its verb in capitals and
// its quoted words. None when the quotes do not pair up.
struct FtpCommand {
    QString verb;
    QStringList words;
};
std::optional<FtpCommand> parseFtpCommand(const QString& text);
// The text of a command with quoted words (q: the double-quote character).
QString ftpCommandText(const QString& verb, const QStringList& words);

// The number of a reply to SIZE ("213 " and this): ASCII digits only, fitting in 63 bits. None
// for anything else (a sign, blanks, other characters, a number too large).
std::optional<qint64> sizeReply(const QString& number);

// Remote folders are absolute paths without a trailing '/' ("/" for the root). `name` is
// absolute or relative to `folder`; "." and ".." are resolved, never above the root.
QString remotePath(const QString& folder, const QString& name);
QString remoteParent(const QString& folder);

} // namespace lw::sharing
