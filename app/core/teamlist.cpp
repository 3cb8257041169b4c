// The team list for the windows: one sort order, loading from teams.ini, and the editor's rewrite
// through teamsa.ini.
#include "core/teamlist.h"

#include "core/folders.h"
#include "core/wholefile.h"
#include "gameformats/teamsfile.h"
#include "host/durablesave.h"

#include <QCollator>
#include <QFile>

#include <algorithm>
#include <optional>

namespace lw {

namespace {
const QCollator& collator() {
    static const QCollator sorter = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return sorter;
}

// The records of a team file: none when it is missing, nullopt when it exists but cannot be read.
std::optional<std::vector<TeamRecord>> readRecords(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::vector<TeamRecord>{};
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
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
    std::stable_sort(teams.begin(), teams.end(),
                     [](const Team& a, const Team& b) { return listTextLess(a.name, b.name); });
}

QList<Team> loadTeamsFrom(const QString& path) {
    QList<Team> teams;
    for (const TeamRecord& record : readRecords(path).value_or(std::vector<TeamRecord>{})) {
        teams.append({QString::fromStdString(record.name), record.id});
    }
    sortTeams(teams);
    return teams;
}

QList<Team> loadTeams() {
    return loadTeamsFrom(teamsPath());
}

bool isRefereeRecord(const QString& name) {
    return name == QLatin1String("Referee Kit");
}

QList<Team> withoutRefereeRecord(QList<Team> teams) {
    teams.removeIf([](const Team& team) { return isRefereeRecord(team.name); });
    return teams;
}

Result<void, QString> validateNewTeam(const QString& name, const QString& idText) {
    if (idText.size() >= 5) return fail(QStringLiteral("Not a valid number"));
    if (name.isEmpty() || name.contains(QLatin1Char('"'))) return fail(QStringLiteral("Not a valid name"));
    return {};
}

Result<void, QString> addTeam(const QString& name, const QString& idText) {
    if (auto valid = validateNewTeam(name, idText); !valid) return valid;
    durable::ChangeLock lock;
    if (auto locked = lockForChange(lock, teamsPath()); !locked) return locked;
    std::optional<std::vector<TeamRecord>> records = readRecords(teamsPath());
    if (!records) return fail(QStringLiteral("Could not read ") + teamsPath());
    records->push_back({name.toStdString(), leadingNumber(idText.toStdString())});
    return rewriteTeams(*records);
}

Result<void, QString> deleteTeam(const QString& name) {
    durable::ChangeLock lock;
    if (auto locked = lockForChange(lock, teamsPath()); !locked) return locked;
    std::optional<std::vector<TeamRecord>> records = readRecords(teamsPath());
    if (!records || !QFile::exists(teamsPath())) return fail(QStringLiteral("Could not read ") + teamsPath());
    const std::string doomed = name.toStdString();
    std::erase_if(*records, [&](const TeamRecord& record) { return record.name == doomed; });
    return rewriteTeams(*records);
}

} // namespace lw
