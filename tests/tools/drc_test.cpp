// drc.exe started as the preview starts it: in the game folder with the main program's command
// line, on the offscreen platform. It finds the kit (or says it cannot) and ends cleanly when ended.
#include "gameformats/kitnames.h"
#include "toolstest.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The preview command line's words, windowed or not, for a team and a kit.
QStringList previewline(int team, const QString& homekit, bool windowed) {
    QStringList words = {"-skip_fe=1", "REF_HEAD_OVERRIDE=104", "NOLOSSFOCUS=1"};
    if (windowed) words << "windowed";
    words << "RESOLUTION=640x480x32"
          << "AUDIO=0"
          << "SGR_DISABLE_PERFORMANCE_STATS"
          << "="
          << "1"
          << "RENDER_QUALITY"
          << "=2" << QString("home_team=%1").arg(team) << QString("away_team=%1").arg(team) << "STADIUM_MODEL=89"
          << "Home_kit=" + homekit << "REF_KIT_OVERRIDE=6008";
    return words;
}

struct Case {
    int team;
    const char* homekit;
    bool windowed;
    const char* expect; // first words of its report line
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.team << "/" << c.homekit;
}

class Renderer : public testing::TestWithParam<Case> {};

TEST_P(Renderer, FindsTheKitAndEndsCleanlyWhenEnded) {
    const Case& c = GetParam();
    QProcess drc;
    drc.setWorkingDirectory(QString::fromStdString(demodatafolder() + "/.."));
    drc.setProcessChannelMode(QProcess::SeparateChannels);
    drc.start(DRC_EXE_EXE, previewline(c.team, c.homekit, c.windowed));
    ASSERT_TRUE(drc.waitForStarted());
    std::string line;
    while (line.find('\n') == std::string::npos && drc.waitForReadyRead(20000))
        line += drc.readAllStandardOutput().toStdString();
    EXPECT_EQ(line.rfind(c.expect, 0), 0u) << line;
    EXPECT_EQ(drc.state(), QProcess::Running); // it runs until it is ended
    drc.terminate();
    ASSERT_TRUE(drc.waitForFinished(20000));
    EXPECT_EQ(drc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(drc.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Preview, Renderer,
                         testing::Values(Case{29, "1", true, "drc.exe: showing playerkittexobj"},
                                         Case{31, "2", false, "drc.exe: showing playerkittexobj"},
                                         Case{7, "0", true, "drc.exe: Kit not found"},
                                         Case{12, "", false, "drc.exe: showing playerkittexobj"}));

} // namespace
