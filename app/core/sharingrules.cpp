// The plain rules of "Send Your Kits": listing reader, upload pause, selection limits,
// recipients, command texts and remote paths.
#include "core/sharingrules.h"

#include <QTimeZone>
#include <QUrl>

#include <limits>

namespace lw::sharing {

namespace {
// Works on texts, numbers and times passed in as arguments and keeps no state between calls, so
// the functions can be used in any order. Some form pairs: uploadPaused reads what uploadTimeText
// wrote, splitRecipients takes apart what recipientList joined, and parseFtpCommand reads the form
// that ftpCommandText builds. Remote folders go through remotePath, which brings them to one
// normal form. The two parsers answer unfit input with an empty optional and leave any message to
// the caller.
constexpr QChar quote = QLatin1Char('"');

bool blanksOnly(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' ')) return false;
    }
    return true;
}

} // namespace

// For example, "a", CR, LF, two blanks, CR, "b", CR gives two entries: "a", and "b" with the two
// blanks in front, because the blank line is not cleared at its carriage return.
QStringList readListing(const QString& reply) {
    QStringList entries;
    QString line;
    for (QChar c : reply) {
        if (c == QLatin1Char('\r')) {
            // An empty line counts as blank too, so carriage returns in a row add no empty
            // entries.
            if (!blanksOnly(line)) {
                entries << line;
                line.clear();
            }
        } else if (c != QLatin1Char('\n')) {
            line += c;
        }
    }
    return entries;
}

QString uploadTimeText(const QDateTime& when) {
    // The UTC text ends in "Z", so it is read back as the same moment even if the computer's time
    // zone has changed since.
    return when.toUTC().toString(Qt::ISODate);
}

namespace {

// A time of day alone, as older versions stored it ("14:03:12", also "2:03:12 PM").
QTime timeOfDay(const QString& text) {
    for (const char* format : {"H:mm:ss", "h:mm:ss AP", "h:mm:ss ap"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid()) return time;
    }
    return QTime();
}

} // namespace

bool uploadPaused(const QString& stored, const QDateTime& now) {
    const QString text = stored.trimmed();
    QDateTime last = QDateTime::fromString(text, Qt::ISODate);
    // "2004-05-06T14:03:12" has 19 characters. A shorter ISO text, such as one without seconds,
    // goes on to timeOfDay, which finds no valid time in it, and so does not block.
    if (!last.isValid() || text.size() < 19) {
        // A time of day without a date is taken as today's, in local time: a later time of day
        // never blocks.
        const QTime time = timeOfDay(text);
        if (!time.isValid()) return false;
        last = QDateTime(now.toLocalTime().date(), time);
    }
    const qint64 since = last.secsTo(now);
    return since >= 0 && since < uploadPauseSeconds;
}

TickVerdict judgeTick(int tickedAfter, qint64 bytes) {
    // The count includes the file being ticked: the fourth tick passes and the fifth is refused.
    // In the same way a file of exactly 1500000 bytes is still accepted below.
    if (tickedAfter > maxTickedKits) return TickVerdict::TooMany;
    if (bytes > maxKitBytes) return TickVerdict::TooLarge;
    return TickVerdict::Accept;
}

QString recipientList(bool kitBox, bool fanBox, const MailAddresses& addresses) {
    if (kitBox && fanBox) return addresses.kit + QLatin1Char(';') + addresses.fanSecond;
    if (kitBox) return addresses.kit;
    if (fanBox) return addresses.fan;
    return QString();
}

QStringList splitRecipients(const QString& list) {
    QStringList addresses;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString address = part.trimmed();
        if (!address.isEmpty()) addresses << address;
    }
    return addresses;
}

bool safeLine(const QString& text) {
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

bool headerSafe(const QString& text) {
    for (QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

QString masked(QString text, const QString& secret) {
    // An empty search text matches at every position, so the replacement would put the mask
    // between all the characters.
    if (secret.isEmpty()) return text;
    const QString mask = QStringLiteral("********");
    text.replace(secret, mask);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    // A secret "a/b" is also looked for as "a%2Fb"; the hex digits may come in either case, hence
    // the case-insensitive search. A secret that needs no encoding was fully handled by the first
    // replacement.
    if (encoded != secret) text.replace(encoded, mask, Qt::CaseInsensitive);
    return text;
}

// The text RENAME "a"b" "c" gives the words a"b and c: the quote after a is followed by b and is
// passed over, the next one stands before a blank and a quote and ends the word. A verb alone is
// valid and has no words; a text that starts with a blank has an empty verb and is refused.
std::optional<FtpCommand> parseFtpCommand(const QString& text) {
    FtpCommand command;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    command.verb = (blank < 0 ? text : text.left(blank)).toUpper();
    if (command.verb.isEmpty()) return std::nullopt;
    if (blank < 0) return command;
    qsizetype pos = blank + 1;
    while (pos < text.size()) {
        if (text[pos] == QLatin1Char(' ')) {
            ++pos;
            continue;
        }
        if (text[pos] != quote) return std::nullopt;
        // A word ends at the quote that ends the text or stands before the next quoted word,
        // so a name may itself hold a quote.
        qsizetype end = -1;
        for (qsizetype i = pos + 1; i < text.size(); ++i) {
            if (text[i] != quote) continue;
            // Exactly one blank has to separate two words; with two blanks this test fails and the
            // search runs on into the next word.
            if (i + 1 == text.size() || text.mid(i + 1, 2) == QStringLiteral(" \"")) {
                end = i;
                break;
            }
        }
        if (end < 0) return std::nullopt;
        command.words << text.mid(pos + 1, end - pos - 1);
        pos = end + 1;
    }
    return command;
}

QString ftpCommandText(const QString& verb, const QStringList& words) {
    QString text = verb;
    for (const QString& word : words) text += QLatin1Char(' ') + quote + word + quote;
    return text;
}

std::optional<qint64> sizeReply(const QString& number) {
    if (number.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tested before the multiplication, because signed overflow is undefined. The largest
        // value is 9223372036854775807, so 922337203685477580 may still take the digit 7 but not
        // 8.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// For example, folder "/kits/a" with name "../b" is joined to "/kits/a/../b"; ".." removes "a" and
// the result is "/kits/b". Skipping empty parts also folds double slashes and drops a trailing
// one.
QString remotePath(const QString& folder, const QString& name) {
    const QString joined = name.startsWith(QLatin1Char('/')) ? name : folder + QLatin1Char('/') + name;
    QStringList parts;
    for (const QString& part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString remoteParent(const QString& folder) {
    // For the root this gives "/" again, as there is no part left to remove.
    return remotePath(folder, QStringLiteral(".."));
}

} // namespace lw::sharing
