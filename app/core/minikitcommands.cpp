// The minikit import's command lines.
#include "core/minikitcommands.h"

namespace lw::minikit {

namespace {
const QString nardexProgram = QStringLiteral("nardex");

// The pack has the same name inside kits.big and as a working file: for team 12, k12.big.
QString teamPack(int teamId) {
    return teamStem(teamId) + QStringLiteral(".big");
}
} // namespace

QString teamStem(int teamId) {
    return QStringLiteral("k") + QString::number(teamId);
}

QString teamPackEntry(int teamId) {
    return QStringLiteral("data/gui/kits/") + teamPack(teamId);
}

QString kitPictureBitmap(int n) {
    return QStringLiteral("camiseta%1.bmp").arg(n);
}

QString kitPictureName(int n) {
    // The blanks belong to the names and must stay: withTeamPicture compares a name as a whole.
    static const char* const names[kitPictureCount] = {"1   ", "4   ", "7   "};
    // n counts from 1 and must lie in 1 to 3, since it indexes the table unchecked: n = 2 reads
    // names[1], "4   ".
    return QString::fromLatin1(names[n - 1]);
}

ToolCommand extractTeamPack(const QString& folder, const QString& kitsBig, int teamId) {
    // The entry is named by its full path in kits.big, the file by its bare name: for team 12,
    // data/gui/kits/k12.big becomes k12.big.
    return archiveExtractCommand(folder, kitsBig, teamPackEntry(teamId), teamPack(teamId));
}

ToolCommand insertTeamPack(const QString& folder, const QString& kitsBig, int teamId) {
    return archiveInsertCommand(folder, kitsBig, teamPackEntry(teamId), teamPack(teamId));
}

ToolCommand extractTeamPictures(const QString& work, int teamId) {
    const QString fsh = teamStem(teamId) + QStringLiteral(".fsh");
    // The pack must already be in `work`; the collection comes out under the name it has in the
    // pack.
    return archiveExtractCommand(work, teamPack(teamId), fsh, fsh);
}

ToolCommand updateTeamPack(const QString& work, int teamId, const QString& extension) {
    // `extension` brings its own dot, as the stem is joined to it directly: team 12 with ".fsh"
    // names k12.fsh.
    return {nardexProgram, {QStringLiteral("-p"), teamPack(teamId), teamStem(teamId) + extension}, work};
}

ToolCommand minikitToBitmap(const QString& work) {
    return {nardexProgram,
            {QStringLiteral("-ebmp"), QStringLiteral("minikit.fsh"), QStringLiteral("camiseta.bmp"),
             QStringLiteral("0000")},
            work};
}

ToolCommand replaceKitPicture(const QString& work, int n) {
    // The image name is passed as a single argument, so its blanks need no quoting here.
    return {
        nardexProgram, {QStringLiteral("-r"), QStringLiteral("kit.fsh"), kitPictureBitmap(n), kitPictureName(n)}, work};
}

} // namespace lw::minikit
