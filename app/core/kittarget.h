// Kit target: which game archive holds (or is to hold) a kit texture and the texture's name, from
// the main window's choice of team, kit type and referee kit. Plain logic, no window.
#pragma once

#include "gameformats/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace lw {

// Kit types in the order of the kit type list.
enum class KitType { Home = 0, Away = 1, Third = 2, Training = 3, Goalkeeper = 4 };

// The one-digit code of a kit type inside the texture name (not the list index).
int KitCode(KitType type);
constexpr int RefereeKitCode = 5;

// "playerkittexobj.texobj463104248046875__texture23__" + code + "_0_" + id + ".fsh"
QString KitTextureName(int code, int id);

// Who asks: the export takes every referee kit from "zdata_05.big".
enum class KitCaller { MakeKit, Preview, Export };

// The main window's current choice; empty optionals stand for lists with nothing selected.
struct KitChoice {
    std::optional<int> teamId;
    std::optional<KitType> kitType;
    bool referee = false;
    std::optional<int> refereeKitId;
};

struct KitTarget {
    QString bigFile;     // "zdata_04.big" or "zdata_05.big"
    QString textureFile; // entry name in the archive and loose file name in the game folder
};

// Whether an archive of the data folder holds a texture; asked only for team 30, which lies in
// neither archive range.
using ArchiveHolds = std::function<bool(const QString& bigFile, const QString& textureFile)>;

// Why a choice names no kit target: what it lacks.
enum class KitChoiceLacks { Team, RefereeKit, KitType };

struct KitTargetRefusal {
    KitChoiceLacks lacks;
    QString message; // to show: "Select a team first"
};

// Team ids above 30 live in "zdata_05.big", below 30 in "zdata_04.big" (but the away kit of team
// 29 in "zdata_05.big", also in referee mode); team 30 takes the archive that holds its texture,
// "zdata_04.big" first and when neither does. Referee mode names the referee kit; the archive
// still follows the team and kit type, except for the export. Refuses, with what is missing and
// the message to show, when the choice lacks a team, a kit type or a referee kit.
Result<KitTarget, KitTargetRefusal> SelectKitTarget(const KitChoice& choice, KitCaller caller,
                                                    const ArchiveHolds& holds);

} // namespace lw
