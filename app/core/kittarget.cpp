// Kit target selection.
#include "core/kittarget.h"

#include "gameformats/kitnames.h"

namespace lw {

// The codes do not follow the list order: Third is 2 in the list but 3 here, Training 3 but 6,
// Goalkeeper 4 but 2. Code 5 is left out because RefereeKitCode uses it.
int KitCode(KitType type) {
    switch (type) {
    case KitType::Home: return 0;
    case KitType::Away: return 1;
    case KitType::Third: return 3;
    case KitType::Training: return 6;
    case KitType::Goalkeeper: return 2;
    }
    // Reached only by a value outside the enumerators; it gets the code of Home.
    return 0;
}

QString KitTextureName(int code, int id) {
    return QString::fromStdString(kittools::kitTextureName(code, id));
}

namespace {

const QString kArchive04 = QStringLiteral("zdata_04.big");
const QString kArchive05 = QStringLiteral("zdata_05.big");

Result<KitTarget, KitTargetRefusal> refuse(KitChoiceLacks lacks, const char* message) {
    return fail(KitTargetRefusal{lacks, QString::fromLatin1(message)});
}

} // namespace

Result<KitTarget, KitTargetRefusal> SelectKitTarget(const KitChoice& choice, KitCaller caller,
                                                    const ArchiveHolds& holds) {
    // These checks guard the optionals dereferenced below. Only the export of a referee kit does
    // without a team, and it returns before teamId is read. When several choices are missing, the
    // team is reported first.
    const bool teamNeeded = !(choice.referee && caller == KitCaller::Export);
    if (teamNeeded && !choice.teamId) return refuse(KitChoiceLacks::Team, "Select a team first");
    if (choice.referee && !choice.refereeKitId) return refuse(KitChoiceLacks::RefereeKit, "Select a referee kit first");
    if (!choice.referee && !choice.kitType) return refuse(KitChoiceLacks::KitType, "Select a kit type first");

    KitTarget target;
    // The id in the name is the referee kit's in referee mode and the team's otherwise.
    target.textureFile = choice.referee ? KitTextureName(RefereeKitCode, *choice.refereeKitId)
                                        : KitTextureName(KitCode(*choice.kitType), *choice.teamId);
    if (choice.referee && caller == KitCaller::Export) {
        target.bigFile = kArchive05;
        return target;
    }
    const int team = *choice.teamId;
    if (team > 30) {
        target.bigFile = kArchive05;
    } else if (team < 30) {
        // The kit type list decides this in referee mode too.
        const bool awayOf29 = team == 29 && choice.kitType == KitType::Away;
        // An empty kit type, possible in referee mode, compares unequal to Away, so team 29 then
        // stays in kArchive04.
        target.bigFile = awayOf29 ? kArchive05 : kArchive04;
    } else if (holds && !holds(kArchive04, target.textureFile) && holds(kArchive05, target.textureFile)) {
        // Team 30 only, and only when the texture is missing from the first archive and found in
        // the second. Without a `holds` function the first archive is taken.
        target.bigFile = kArchive05;
    } else {
        target.bigFile = kArchive04;
    }
    return target;
}

} // namespace lw
