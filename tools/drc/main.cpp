// drc.exe: the game renderer's place on a machine without the game. Shows the kit texture its
// command line names, titled with the view and kit class from the renderer script files, until it
// is ended (window closed, or SIGTERM/SIGINT, which end it cleanly). Unknown arguments are ignored.
#include "gameformats/fshlayout.h"
#include "gameformats/kitlookup.h"
#include "gameformats/rendererrequest.h"
#include "kitart/kitart.h"
#include "kitwindow.h"

#include "host/caseless.h"
#include "host/host.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int signalpipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalpipe[1], &c, 1);
}

// A script byte of the data folder's "cmn/be" file, or the fallback when it cannot be read.
int scriptValue(const std::optional<std::string>& datafolder, const char* file, std::size_t at, int fallback) {
    if (!datafolder) return fallback;
    const auto path = nardex::findcaseless(*datafolder, std::string("cmn/be/") + file);
    nardex::Buffer bytes;
    if (!path || !nardex::loadfile(*path, bytes)) return fallback;
    return kittools::scriptByte(bytes, at).value_or(fallback);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Being ended is the normal way out: the signal only wakes the event loop, which then quits.
    if (::pipe(signalpipe) == 0) {
        auto* notifier = new QSocketNotifier(signalpipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    nardex::installsys();
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    const kittools::RendererRequest request = kittools::parseRendererArgs(words);

    const std::string gamefolder = QDir::currentPath().toStdString();
    const auto datafolder = kittools::findDataFolder(gamefolder);
    namespace script = kittools::drcscript;
    const int view = scriptValue(datafolder, "drcscr.bin", script::viewat, script::front);
    const int kitclass = scriptValue(datafolder, "drcscr.big", script::kitclassat, script::normalkit);

    QImage texture;
    QString message;
    const auto name = kittools::requestedTexture(request, kitclass);
    if (!name) {
        message = "No kit was asked for.";
    } else if (const auto found = kittools::findKitTexture(gamefolder, datafolder, *name)) {
        if (const lw::Result<kittools::RgbaImage> picture = kittools::decodeKitTexture(found->bytes)) {
            texture = kittools::fromRgba(*picture);
            std::printf("drc.exe: showing %s from %s\n", name->c_str(), found->source.c_str());
        } else {
            message = QString("Kit %1 cannot be shown: %2")
                          .arg(QString::fromStdString(*name), QString::fromStdString(picture.error()));
        }
    } else {
        message = QString("Kit not found:\n%1").arg(QString::fromStdString(*name));
    }
    if (!message.isEmpty()) std::printf("drc.exe: %s\n", message.simplified().toLocal8Bit().constData());
    std::fflush(stdout);

    static const char* classes[] = {"", "normal kit", "goalkeeper kit", "referee kit"};
    const QString who =
        kitclass == script::refereekit
            ? QString("referee kit %1").arg(request.refereekit.value_or(0))
            : QString("team %1, kit code %2").arg(request.hometeam.value_or(0)).arg(request.homekit.value_or(0));
    const QString caption =
        QString("%1 \u2013 %2 view, %3")
            .arg(who, kittools::viewName(view), kitclass >= 1 && kitclass <= 3 ? classes[kitclass] : "kit");
    KitWindow window(texture, caption, message);
    window.resize(request.width, request.height);
    window.show();

    return app.exec();
}
