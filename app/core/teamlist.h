// The team list as the windows use it: read from teams.ini in the program folder, kept in one
// case-insensitive, locale-aware order for every list, and edited by rewriting the file
// through teamsa.ini.
#pragma once

#include "gameformats/result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace lw {

struct Team {
    QString name;
    qint32 id = 0;
};

// The order of every sorted list (team lists, referee kit list): case-insensitive, locale-aware.
bool listTextLess(const QString& a, const QString& b);
// Sorts stably by listTextLess.
void sortTeams(QList<Team>& teams);

// The largest teams.ini that is read. A game's team list takes a few KB; a larger file is refused
// by its size before a byte of it is read.
inline constexpr qint64 maxTeamsFileBytes = 1024 * 1024;

// Why a team list gave no teams although the file is there.
enum class TeamListFailure {
    Unreadable, // it cannot be opened or read
    TooLarge,   // it is larger than maxTeamsFileBytes
};
struct TeamListError {
    TeamListFailure reason;
    QString message; // for the user: names the file, and its size when it is too large
};

// teams.ini of the program folder (found without regard to case).
QString teamsPath();
// teams.ini of the program folder, sorted: the one way every window reads it. No teams when the
// file is missing; the failure when it is there but cannot be read or is too large.
[[nodiscard]] Result<QList<Team>, TeamListError> loadTeams();
// The same from a given file.
[[nodiscard]] Result<QList<Team>, TeamListError> loadTeamsFrom(const QString& path);
// The teams of a loaded list, none when it failed.
QList<Team> teamsOrNone(const Result<QList<Team>, TeamListError>& loaded);

// The record named exactly "Referee Kit" (case counts) stands for the referees' kits, not a team.
bool isRefereeRecord(const QString& name);
// The teams without that record: the minikit importer's list.
QList<Team> withoutRefereeRecord(QList<Team> teams);

// The check of a new team: fails with "Not a valid number" when the id text has five or more
// characters, "Not a valid name" when the name is empty or holds a double quote.
[[nodiscard]] Result<void, QString> validateNewTeam(const QString& name, const QString& idText);

// Appends a record (id = leading number of idText, 0 when none) to teams.ini of the program
// folder: writes teamsa.ini and renames it over teams.ini (a missing teams.ini counts as empty).
// Another program's change of teams.ini ends before it is read. Fails with the error text; the
// validation texts above come first.
[[nodiscard]] Result<void, QString> addTeam(const QString& name, const QString& idText);
// Removes every record whose name equals `name` exactly, the same way.
[[nodiscard]] Result<void, QString> deleteTeam(const QString& name);

} // namespace lw
