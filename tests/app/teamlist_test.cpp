// The team list: one sort order, the combo fill, and the editor's rewrite of teams.ini.
#include "core/teamlist.h"
#include "frame/sortedcombo.h"

#include "apptesthelpers.h"

#include <gtest/gtest.h>

#include <QComboBox>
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
    EXPECT_EQ(names(lw::loadTeams()), (QStringList{"alpha=8", "Zeta=7"}));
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
