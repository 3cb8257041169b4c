// The plain rules of "Send Your Kits": listing reader, upload pause, tick rules, recipients,
// command texts, remote paths and server listings.
#include "apptesthelpers.h"
#include "core/ftplisting.h"
#include "core/sharingrules.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace lw::sharing;

TEST(SharingListing, ReadsEntriesEndedByCarriageReturns) {
    struct Case {
        const char* reply;
        QStringList entries;
    } cases[] = {
        {"a.zip\r\nkits/\r\n", {"a.zip", "kits/"}},
        {"a.zip\r\nlast", {"a.zip"}},     // a last line without CR is dropped
        {"  \r\nb.zip\r\n", {"  b.zip"}}, // blanks only: kept in front of the next line
        {"\r\n\r\nc.zip\r", {"c.zip"}},
        {" d e.zip \r\n", {" d e.zip "}}, // entries untrimmed
        {"a\nb\r\n", {"ab"}},             // line feeds skipped
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readListing(QString::fromLatin1(c.reply)), c.entries) << c.reply;
}

TEST(SharingPause, RefusesOnlyWithinTenMinutesAfterTheStoredTime) {
    const QDateTime last(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC);
    const QString stored = uploadTimeText(last);
    struct Case {
        QString stored;
        QDateTime now;
        bool paused;
    } cases[] = {
        {stored, last, true},
        {stored, last.addSecs(599), true},
        {stored, last.addSecs(600), false},
        {stored, last.addSecs(-1), false},             // a clock set back
        {stored, last.addDays(1).addSecs(300), false}, // next day, 5 minutes later by the clock
        {uploadTimeText(QDateTime(QDate(2026, 3, 1), QTime(23, 55), Qt::UTC)),
         QDateTime(QDate(2026, 3, 2), QTime(0, 2), Qt::UTC), true}, // across midnight, 7 minutes
        {uploadTimeText(QDateTime(QDate(2026, 3, 1), QTime(23, 50), Qt::UTC)),
         QDateTime(QDate(2026, 3, 2), QTime(0, 2), Qt::UTC), false}, // across midnight, 12 minutes
        {QString(), last, false},                                    // first use
        // A time of day alone is today's, local time.
        {QStringLiteral("10:00:00"), QDateTime(QDate(2026, 3, 1), QTime(10, 9, 59)), true},
        {QStringLiteral("10:00:00"), QDateTime(QDate(2026, 3, 1), QTime(10, 10, 0)), false},
        {QStringLiteral("10:00:00"), QDateTime(QDate(2026, 3, 1), QTime(9, 59, 59)), false},
        {QStringLiteral("23:55:00"), QDateTime(QDate(2026, 3, 2), QTime(0, 2)), false},
        {QStringLiteral("2:03:12 PM"), QDateTime(QDate(2026, 3, 1), QTime(14, 5, 0)), true},
        {QStringLiteral("garbage"), last, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uploadPaused(c.stored, c.now), c.paused)
            << c.stored.toStdString() << " " << c.now.toString(Qt::ISODate).toStdString();
}

TEST(SharingTicks, CountRuleBeforeSizeRule) {
    struct Case {
        int tickedAfter;
        qint64 bytes;
        TickVerdict verdict;
    } cases[] = {
        {1, 1500000, TickVerdict::Accept}, {1, 1500001, TickVerdict::TooLarge}, {4, 0, TickVerdict::Accept},
        {5, 10, TickVerdict::TooMany},     {5, 1500001, TickVerdict::TooMany},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judgeTick(c.tickedAfter, c.bytes), c.verdict) << c.tickedAfter << " " << c.bytes;
    EXPECT_TRUE(withinSizeLimit(1500000));
    EXPECT_FALSE(withinSizeLimit(1500001));
}

TEST(SharingRecipients, FromTheTwoBoxes) {
    const MailAddresses a{QStringLiteral("kits@site"), QStringLiteral("fans@zeb"), QStringLiteral("editor@zeb")};
    EXPECT_EQ(recipientList(true, false, a), QStringLiteral("kits@site"));
    EXPECT_EQ(recipientList(false, true, a), QStringLiteral("fans@zeb"));
    EXPECT_EQ(recipientList(true, true, a), QStringLiteral("kits@site;editor@zeb"));
    EXPECT_EQ(recipientList(false, false, a), QString());
    EXPECT_EQ(splitRecipients(QStringLiteral(" kits@site ; editor@zeb;;")),
              (QStringList{QStringLiteral("kits@site"), QStringLiteral("editor@zeb")}));
}

TEST(SharingCommands, ParsesTheWindowsCommandTexts) {
    struct Case {
        const char* text;
        const char* verb;
        QStringList words;
    } cases[] = {
        {"DIR", "DIR", {}},
        {"CD \"/public_html\"", "CD", {"/public_html"}},
        {"MKDIR \"\"", "MKDIR", {""}},
        {"RMDIR \"old/\"", "RMDIR", {"old/"}},
        {"RENAME \"a b.zip\" \" c.zip \"", "RENAME", {"a b.zip", " c.zip "}},
        {"PUT \"/home/u/my kits/a.zip\" \"a.zip\"", "PUT", {"/home/u/my kits/a.zip", "a.zip"}},
        {"DELETE \"say \"hi\".zip\"", "DELETE", {"say \"hi\".zip"}},
    };
    for (const Case& c : cases) {
        const auto command = parseFtpCommand(QString::fromLatin1(c.text));
        ASSERT_TRUE(command) << c.text;
        EXPECT_EQ(command->verb, QLatin1String(c.verb));
        EXPECT_EQ(command->words, c.words) << c.text;
    }
    EXPECT_FALSE(parseFtpCommand(QStringLiteral("MKDIR \"open")));
    EXPECT_FALSE(parseFtpCommand(QStringLiteral("MKDIR bare")));
    EXPECT_EQ(ftpCommandText(QStringLiteral("RENAME"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("RENAME \"a\" \"b\""));
    EXPECT_FALSE(safeLine(QStringLiteral("a\r\nDELE x")));
    EXPECT_FALSE(safeLine(QStringLiteral("a") + QChar(0)));
    EXPECT_TRUE(safeLine(QStringLiteral("a b")));
}

TEST(SharingHeaders, RefuseEveryControlCharacter) {
    for (const char16_t c : {u'\r', u'\n', u'\t', u'\x1b', u'\0', u'\x7f', u'\x85', u'\x9b', u'\x2028', u'\x2029'})
        EXPECT_FALSE(headerSafe(QStringLiteral("kit") + QChar(c) + QStringLiteral(".zip"))) << int(c);
    EXPECT_TRUE(headerSafe(QStringLiteral("Équipe \"ü\" kit.zip")));
}

TEST(SharingMasks, HideThePasswordWhereverAReplyEchoesIt) {
    const QString secret = QStringLiteral("hunter 2");
    EXPECT_EQ(masked(QStringLiteral("530 Login incorrect for hunter 2, hunter 2"), secret),
              QStringLiteral("530 Login incorrect for ********, ********"));
    EXPECT_EQ(masked(QStringLiteral("ftp://u:hunter%202@host"), secret), QStringLiteral("ftp://u:********@host"));
    EXPECT_EQ(masked(QStringLiteral("530 no"), QString()), QStringLiteral("530 no"));
}

TEST(SharingPaths, ResolvedUnderTheRoot) {
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/", "kits", "/kits"},
        {"/a", "b", "/a/b"},
        {"/a/b", "..", "/a"},
        {"/", "..", "/"},
        {"/a", "/public_html", "/public_html"},
        {"/a", "../../x", "/x"},
        {"/a", "./b/", "/a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remotePath(QLatin1String(c.folder), QLatin1String(c.name)), QLatin1String(c.path))
            << c.folder << " " << c.name;
    EXPECT_EQ(remoteParent(QStringLiteral("/a/b")), QStringLiteral("/a"));
}

TEST(SharingServerListings, BecomeTheWindowsListingForm) {
    using namespace lw::ftplisting;
    EXPECT_EQ(fromMlsd("type=cdir;perm=el; .\r\ntype=pdir; ..\r\ntype=dir;modify=1; kits\r\n"
                       "type=file;size=3; my kit.zip\r\ntype=file; bad/name\r\nType=DIR; Upper\nno-blank\r\n"),
              "kits/\r\nmy kit.zip\r\nUpper/\r\n");
    static const char withNul[] = "type=file; a\0b\r\ntype=file; ok";
    EXPECT_EQ(fromMlsd(std::string_view(withNul, sizeof withNul - 1)), "ok\r\n");
    // A lone CR, and bytes that are not UTF-8, in either form: the name is left out.
    EXPECT_EQ(fromMlsd("type=file; cr\rinside.zip\r\ntype=file; bad\xff.zip\r\ntype=file; over\xc0\xaflong.zip\r\n"
                       "type=file; cut\xc3\r\ntype=file; surrogate\xed\xa0\x80.zip\r\ntype=file; caf\xc3\xa9.zip\r\n"),
              "caf\xc3\xa9.zip\r\n");
    EXPECT_EQ(fromList("-rw-r--r-- 1 u g 3 Jan 01 10:00 cr\rinside.zip\r\n"
                       "-rw-r--r-- 1 u g 3 Jan 01 10:00 bad\xfe.zip\r\n"
                       "-rw-r--r-- 1 u g 3 Jan 01 10:00 \xf0\x9f\x98\x80.zip\r\n"),
              "\xf0\x9f\x98\x80.zip\r\n");
    // Names that show as other names: controls (a tab, DEL, a C1 control), a line separator, and
    // every mark that turns the text around; a plain accent or emoji stays.
    EXPECT_EQ(fromMlsd("type=file; tab\tname.zip\r\ntype=file; del\x7f.zip\r\ntype=file; c1\xc2\x85.zip\r\n"
                       "type=file; line\xe2\x80\xa8.zip\r\ntype=file; \xe2\x80\xae"
                       "evil\xe2\x80\xacpiz.exe\r\n"
                       "type=file; \xe2\x80\xaa"
                       "a\r\ntype=file; \xe2\x80\xab"
                       "b\r\ntype=file; \xe2\x80\xad"
                       "c\r\n"
                       "type=file; \xe2\x81\xa6"
                       "d\r\ntype=file; \xe2\x81\xa7"
                       "e\r\ntype=file; \xe2\x81\xa8"
                       "f\r\n"
                       "type=file; g\xe2\x81\xa9\r\ntype=file; rlm\xe2\x80\x8f.zip\r\ntype=file; alm\xd8\x9c.zip\r\n"
                       "type=file; ni\xc3\xb1o \xf0\x9f\x98\x80.zip\r\n"),
              "ni\xc3\xb1o \xf0\x9f\x98\x80.zip\r\n");
    EXPECT_EQ(fromList("total 8\r\ndrwxr-xr-x 2 u g 4096 Jan 01 10:00 kits\r\n"
                       "-rw-r--r-- 1 u g 3 Jan 01 10:00 my  kit.zip\r\n"
                       "lrwxrwxrwx 1 u g 3 Jan 01 10:00 link -> kits\r\n"
                       "-rw-r--r-- 1 u g 3 Jan 01\r\n"),
              "kits/\r\nmy  kit.zip\r\nlink\r\n");
}

TEST(SharingSizeReplies, OnlyDigitsThatFitIn63Bits) {
    const struct {
        const char* reply;
        qint64 size; // -1: not a size
    } cases[] = {
        {"5", 5},
        {"0", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", -1},
        {"18446744073709551617", -1},
        {"-1", -1},
        {"+5", -1},
        {"", -1},
        {"5 ", -1},
        {"5\rDELE x", -1},
        {"0x10", -1},
        {"\xd9\xa5", -1}, // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        const std::optional<qint64> size = lw::sharing::sizeReply(QString::fromUtf8(c.reply));
        if (c.size < 0)
            EXPECT_FALSE(size) << c.reply;
        else
            EXPECT_EQ(size, c.size) << c.reply;
    }
}
