// The team list: one sort order, the combo fill, and the editor's rewrite of teams.ini.
#include "core/teamlist.h"
#include "frame/sortedcombo.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QSignalSpy>

namespace {
QStringList names(const QList<lw::Team>& teams) {
    QStringList out;
    for (const lw::Team& team : teams) out << team.name + QLatin1Char('=') + QString::number(team.id);
    return out;
}
} // namespace

TEST(TeamList, SortsWithoutRegardToCaseAndKeepsIds) {
    QList<lw::Team> teams = {{QStringLiteral("bologna"), 3},
                             {QStringLiteral("Arsenal"), 1},
                             {QStringLiteral("Referee Kit"), 9},
                             {QStringLiteral("AC Milan"), 2},
                             {QStringLiteral("Bari"), 4}};
    lw::sortTeams(teams);
    EXPECT_EQ(names(teams), (QStringList{"AC Milan=2", "Arsenal=1", "Bari=4", "bologna=3", "Referee Kit=9"}));
}

TEST(TeamList, FillsAComboSortedWithoutSelectionOrSignals) {
    QComboBox combo;
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    lw::fillSortedCombo(&combo, {{QStringLiteral("Calcio 1"), 6000}, {QStringLiteral("Bundesliga"), 6008}});
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Bundesliga"));
    EXPECT_EQ(combo.itemData(0).toInt(), 6008);
}

TEST(TeamList, LoadsTheProgramFoldersFileWhateverItsCase) {
    lwtest::ProgramFolderFixture folder;
    ASSERT_TRUE(lwtest::writeAll(folder.file(QStringLiteral("TEAMS.INI")), "\"Zeta\",7\r\n\"alpha\",8\r\n"));
    EXPECT_EQ(names(lw::teamsOrNone(lw::loadTeams())), (QStringList{"alpha=8", "Zeta=7"}));
}

// A team list is read up to its bound; past it the file is refused by its size, with the file and
// the size named, without being read (a file of 3 GiB would not fit the test's time or memory).
TEST(TeamList, AListPastItsBoundIsRefusedUnread) {
    lwtest::ProgramFolderFixture folder;
    const QString teams = folder.file(QStringLiteral("teams.ini"));
    const qint64 bound = lw::maxTeamsFileBytes;
    // Whole records of 16 bytes, the last one's id padded with blanks to the exact size.
    const auto records = [](qint64 size) {
        QByteArray bytes;
        for (int i = 0; bytes.size() + 16 <= size; ++i)
            bytes += QStringLiteral("\"T%1\",%2\r\n")
                         .arg(i % 1000000, 6, 10, QLatin1Char('0'))
                         .arg(i % 10000, 4, 10, QLatin1Char('0'))
                         .toLatin1();
        return bytes + QByteArray(size - bytes.size(), ' ');
    };
    const struct {
        const char* name;
        qint64 size;
        bool sparse; // a file of that size with nothing written
    } rows[] = {
        {"at the bound", bound, false},
        {"a byte past it", bound + 1, false},
        {"100 MB", 100'000'000, true},
        {"3 GiB", 3LL << 30, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(teams);
        if (row.sparse) {
            QFile file(teams);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(row.size));
        } else {
            ASSERT_TRUE(lwtest::writeAll(teams, records(row.size)));
        }
        const auto loaded = lw::loadTeams();
        if (row.size <= bound) {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->size(), bound / 16);
            continue;
        }
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().reason, lw::TeamListFailure::TooLarge);
        EXPECT_EQ(loaded.error().message,
                  QStringLiteral("The team list %1 is %2 bytes, more than a team list may have (1048576 bytes, 1 MiB): "
                                 "it was not read, and the team lists stay empty.")
                      .arg(teams)
                      .arg(row.size));
        // The editor refuses to rewrite it for the same reason.
        EXPECT_EQ(lw::errorText(lw::addTeam(QStringLiteral("New"), QStringLiteral("1"))), loaded.error().message);
        EXPECT_EQ(QFileInfo(teams).size(), row.size);
    }
}

// A team list that never ends (a device) is read only to one byte past the bound.
TEST(TeamList, AListWithoutEndIsReadOnlyToItsBound) {
    lwtest::ProgramFolderFixture folder;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.file(QStringLiteral("teams.ini"))));
    const auto loaded = lw::loadTeams();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().reason, lw::TeamListFailure::TooLarge);
}

TEST(TeamList, ValidatesNewTeams) {
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"New Team", "1234", ""},
        {"New Team", "12345", "Not a valid number"},
        {"New Team", "abc", ""},
        {"", "12", "Not a valid name"},
        {"Say \"hi\"", "12", "Not a valid name"},
        {"", "123456", "Not a valid number"},
    };
    for (const auto& [name, id, message] : cases) {
        EXPECT_EQ(lw::errorText(lw::validateNewTeam(QString::fromUtf8(name), QString::fromUtf8(id))),
                  QString::fromUtf8(message))
            << name << " / " << id;
    }
}

TEST(TeamList, AddAndDeleteRewriteThroughTeamsa) {
    lwtest::ProgramFolderFixture folder;
    const QString teams = folder.file(QStringLiteral("teams.ini"));
    ASSERT_TRUE(lwtest::writeAll(teams, "\"Caf\xe9\" , 5\r\n\"Twin\",1\r\n\"Twin\",2\r\n\"twin\",3\r\n"));
    EXPECT_EQ(lw::errorText(lw::addTeam(QStringLiteral("New"), QStringLiteral("12x"))), QString());
    EXPECT_EQ(lw::errorText(lw::addTeam(QStringLiteral("Zero"), QStringLiteral("abc"))), QString());
    EXPECT_EQ(lw::errorText(lw::addTeam(QStringLiteral("Bad"), QStringLiteral("12345"))),
              QStringLiteral("Not a valid number"));
    EXPECT_EQ(lwtest::readAll(teams),
              "\"Caf\xe9\",5\r\n\"Twin\",1\r\n\"Twin\",2\r\n\"twin\",3\r\n\"New\",12\r\n\"Zero\",0\r\n");
    // Every record of exactly that name goes, case included.
    EXPECT_EQ(lw::errorText(lw::deleteTeam(QStringLiteral("Twin"))), QString());
    EXPECT_EQ(lwtest::readAll(teams), "\"Caf\xe9\",5\r\n\"twin\",3\r\n\"New\",12\r\n\"Zero\",0\r\n");
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("teamsa.ini"))));
}

TEST(TeamList, AFailedRewriteKeepsTheTeamList) {
    lwtest::ProgramFolderFixture folder;
    const QString teams = folder.file(QStringLiteral("teams.ini"));
    ASSERT_TRUE(lwtest::writeAll(teams, "\"A\",1\r\n"));
    // teamsa.ini cannot be created: a folder stands in its place.
    ASSERT_TRUE(QDir(folder.program()).mkdir(QStringLiteral("teamsa.ini")));
    EXPECT_NE(lw::errorText(lw::addTeam(QStringLiteral("B"), QStringLiteral("2"))), QString());
    EXPECT_EQ(lwtest::readAll(teams), "\"A\",1\r\n");
    // A missing list: adding starts one, deleting reports it.
    ASSERT_TRUE(QFile::remove(teams));
    ASSERT_TRUE(QDir(folder.program()).rmdir(QStringLiteral("teamsa.ini")));
    EXPECT_NE(lw::errorText(lw::deleteTeam(QStringLiteral("A"))), QString());
    EXPECT_EQ(lw::errorText(lw::addTeam(QStringLiteral("B"), QStringLiteral("2"))), QString());
    EXPECT_EQ(lwtest::readAll(teams), "\"B\",2\r\n");
}
