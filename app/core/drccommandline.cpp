// The renderer's preview command line.
#include "core/drccommandline.h"

#include <QRegularExpression>

namespace lw {

namespace {

// From "drc.exe" on; the blanks inside the literals are the renderer's own.
QString drcLine(const DrcChoice& c) {
    return QStringLiteral("drc.exe -skip_fe=1 REF_HEAD_OVERRIDE=104 NOLOSSFOCUS=1 ") +
           (c.windowed ? QStringLiteral("windowed ") : QStringLiteral(" ")) + QStringLiteral("RESOLUTION=") +
           c.resolution + QStringLiteral("x32 AUDIO=0 SGR_DISABLE_PERFORMANCE_STATS = 1 RENDER_QUALITY =2 home_team=") +
           QString::number(c.teamId) + QStringLiteral(" away_team=") + QString::number(c.teamId) +
           QStringLiteral(" STADIUM_MODEL=89 Home_kit=") + homeKit(c) + QStringLiteral(" REF_KIT_OVERRIDE=") +
           QString::number(c.refereeKitId);
}

} // namespace

QString homeKit(const DrcChoice& choice) {
    if (choice.referee) return QStringLiteral("2");
    if (!choice.kitType) return QString();
    return QString::number(KitCode(*choice.kitType));
}

int kitClassValue(const DrcChoice& choice) {
    if (choice.referee) return 3;
    return choice.kitType == KitType::Goalkeeper ? 2 : 1;
}

bool validResolution(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]+)x([0-9]+)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return false;
    // A screen has pixels both ways; a number past 32 bits is no size either.
    for (int side = 1; side <= 2; ++side) {
        bool fits = false;
        if (match.captured(side).toInt(&fits) <= 0 || !fits) return false;
    }
    return true;
}

QString DrcCommandLine(const QString& gameFolder, const DrcChoice& choice) {
    return gameFolder + drcLine(choice);
}

QStringList drcArguments(const DrcChoice& choice) {
    QStringList words = drcLine(choice).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeFirst(); // "drc.exe"
    return words;
}

} // namespace lw
