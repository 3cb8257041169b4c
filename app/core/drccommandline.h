// The renderer's preview command line: the game folder, "drc.exe" and its words (window option,
// resolution, teams, kit and referee kit), and the kit class the renderer script is given.
#pragma once

#include "core/kittarget.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lw {

struct DrcChoice {
    QString resolution; // "800x600"
    bool windowed = false;
    int teamId = 0;
    std::optional<KitType> kitType; // none: no kit type selected
    bool referee = false;
    int refereeKitId = 0;
};

// "Home_kit=": 2 in referee mode, else the kit code; empty with no kit type.
QString homeKit(const DrcChoice& choice);
// The kit class for the renderer script: 3 referee (whatever the kit type), 2 goalkeeper, else 1.
int kitClassValue(const DrcChoice& choice);

// A resolution the renderer can be asked for: digits "x" digits, nothing else, neither side 0.
bool validResolution(const QString& text);

// The whole line, `gameFolder` (with its closing separator) first.
QString DrcCommandLine(const QString& gameFolder, const DrcChoice& choice);
// The words after "drc.exe", as the renderer receives them (blanks separate, runs of them too).
QStringList drcArguments(const DrcChoice& choice);

} // namespace lw
