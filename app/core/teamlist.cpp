// The team list for the windows: one sort order, loading from teams.ini, and the editor's rewrite
// through teamsa.ini.
#include "core/teamlist.h"

#include "core/folders.h"
#include "core/wholefile.h"
#include "gameformats/teamsfile.h"
#include "host/durablesave.h"

#include <QCollator>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace lw {

namespace {
// Reads the team file into records, turns them into a sorted list for display, and rewrites the
// file when a team is added or deleted. Loading runs from readRecords through the conversion to
// Team and on to sortTeams. The two edits take the change lock, read the records afresh, change
// them in file order and pass them to rewriteTeams, so the display order never reaches the file. A
// file that cannot be read or is too large stops an edit before anything is written.
const QCollator& collator() {
    static const QCollator sorter = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return sorter;
}

Failure<TeamListError> unreadable(const QString& path) {
    return fail(TeamListError{TeamListFailure::Unreadable, QStringLiteral("Could not read ") + path});
}

Failure<TeamListError> tooLarge(const QString& path, qint64 size) {
    return fail(TeamListError{
        TeamListFailure::TooLarge,
        QStringLiteral("The team list %1 is %2 bytes, more than a team list may have (%3 bytes, 1 MiB): it was not "
                       "read, and the team lists stay empty.")
            .arg(QDir::toNativeSeparators(path))
            .arg(size)
            .arg(maxTeamsFileBytes)});
}

// The records of a team file: none when it is missing. Its size is asked first and at most one
// byte past the bound is read, so neither a huge file nor one that grows (or a device) is read whole.
Result<std::vector<TeamRecord>, TeamListError> readRecords(const QString& path) {
    QFile file(path);
    // A missing file is an empty list and not a failure, which lets addTeam create the file with
    // its first record; deleteTeam makes its own test for this case.
    if (!file.exists()) return std::vector<TeamRecord>{};
    if (!file.open(QIODevice::ReadOnly)) return unreadable(path);
    if (file.size() > maxTeamsFileBytes) return tooLarge(path, file.size());
    const QByteArray bytes = file.read(maxTeamsFileBytes + 1);
    if (file.error() != QFileDevice::NoError) return unreadable(path);
    // The larger figure is reported because size() may lag behind what was read: a device that
    // gives its size as 0 would otherwise be called too large at 0 bytes.
    if (bytes.size() > maxTeamsFileBytes) return tooLarge(path, std::max<qint64>(file.size(), bytes.size()));
    return parseTeams(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Writes the records to teamsa.ini and renames it over teams.ini through the durable save: the old
// list stays whole until the new one is on disk.
Result<void, QString> rewriteTeams(const std::vector<TeamRecord>& records) {
    const QString target = teamsPath();
    const QString temp = programPath(QStringLiteral("\\teamsa.ini"));
    const std::string bytes = formatTeams(records);
    const std::string error =
        durable::saveFile(QFile::encodeName(target).toStdString(),
                          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                          QFile::encodeName(temp).toStdString());
    // An empty text means the file was replaced; on failure the user sees only which file it was,
    // not the text from the save.
    if (!error.empty()) return fail(QStringLiteral("Could not replace ") + target);
    return {};
}
} // namespace

QString teamsPath() {
    return programPath(QStringLiteral("\\teams.ini"));
}

bool listTextLess(const QString& a, const QString& b) {
    return collator().compare(a, b) < 0;
}

void sortTeams(QList<Team>& teams) {
    // Names that differ only in case, such as "Roma" and "ROMA", compare as equal; the stable sort
    // keeps them in file order, so repeated loads list them alike.
    std::stable_sort(teams.begin(), teams.end(),
                     [](const Team& a, const Team& b) { return listTextLess(a.name, b.name); });
}

Result<QList<Team>, TeamListError> loadTeamsFrom(const QString& path) {
    Result<std::vector<TeamRecord>, TeamListError> records = readRecords(path);
    if (!records) return fail(records.error());
    QList<Team> teams;
    teams.reserve(qsizetype(records->size()));
    for (const TeamRecord& record : *records) teams.append({QString::fromStdString(record.name), record.id});
    sortTeams(teams);
    return teams;
}

Result<QList<Team>, TeamListError> loadTeams() {
    return loadTeamsFrom(teamsPath());
}

// The failure's reason and message are lost here, so a caller that wants to show them has to look
// at `loaded` itself.
QList<Team> teamsOrNone(const Result<QList<Team>, TeamListError>& loaded) {
    return loaded ? *loaded : QList<Team>();
}

bool isRefereeRecord(const QString& name) {
    return name == QLatin1String("Referee Kit");
}

QList<Team> withoutRefereeRecord(QList<Team> teams) {
    teams.removeIf([](const Team& team) { return isRefereeRecord(team.name); });
    return teams;
}

Result<void, QString> validateNewTeam(const QString& name, const QString& idText) {
    // Only the length is tested: "12ab" passes and addTeam stores 12, its leading number. As this
    // test comes first, a bad id is reported even when the name is bad too.
    if (idText.size() >= 5) return fail(QStringLiteral("Not a valid number"));
    if (name.isEmpty() || name.contains(QLatin1Char('"'))) return fail(QStringLiteral("Not a valid name"));
    return {};
}

Result<void, QString> addTeam(const QString& name, const QString& idText) {
    if (auto valid = validateNewTeam(name, idText); !valid) return valid;
    durable::ChangeLock lock;
    // Locking before the read keeps the rewrite from dropping a record that another holder of the
    // lock added in between. The lock object lives until the function returns, so it also spans
    // the rewrite.
    if (auto locked = lockForChange(lock, teamsPath()); !locked) return locked;
    Result<std::vector<TeamRecord>, TeamListError> records = readRecords(teamsPath());
    if (!records) return fail(records.error().message);
    // The list is not searched for the same name or id, so adding a name twice gives two records,
    // and deleteTeam later removes both.
    records->push_back({name.toStdString(), leadingNumber(idText.toStdString())});
    return rewriteTeams(*records);
}

Result<void, QString> deleteTeam(const QString& name) {
    durable::ChangeLock lock;
    if (auto locked = lockForChange(lock, teamsPath()); !locked) return locked;
    Result<std::vector<TeamRecord>, TeamListError> records = readRecords(teamsPath());
    if (!records) return fail(records.error().message);
    // readRecords gives no records for a missing file; without this test, deleting from it would
    // create a teams.ini and report success.
    if (!QFile::exists(teamsPath())) return fail(QStringLiteral("Could not read ") + teamsPath());
    const std::string doomed = name.toStdString();
    // The comparison is exact, unlike the case-insensitive sort: deleting "roma" leaves "Roma" in
    // place. A name that matches no record is no error; the file is rewritten with the same
    // records.
    std::erase_if(*records, [&](const TeamRecord& record) { return record.name == doomed; });
    return rewriteTeams(*records);
}

} // namespace lw
