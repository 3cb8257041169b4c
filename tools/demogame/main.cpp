// demogame DIR [--archive-mib N] [--kit-table-last]: writes the demo game under DIR and prints its
// data folder.
#include "gamefolder.h"
#include "tools/toolmain.h"

#include "host/host.h"

#include <QGuiApplication>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// The pack writer's progress lines are not the demo generator's output.
class QuietConsole : public nardex::Console {
public:
    void write(std::string_view) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return kittools::runToolBody("demogame", [&] {
        demogame::Options options;
        std::string parent;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--archive-mib") == 0 && i + 1 < argc) {
                const char* text = argv[++i];
                const auto [end, error] = std::from_chars(text, text + std::strlen(text), options.archivemib);
                if (error != std::errc() || *end || options.archivemib > 3000)
                    throw kittools::ToolError{std::string("not a size in MiB: '") + text + "'"};
            } else if (std::strcmp(argv[i], "--kit-table-last") == 0) {
                options.kittablelast = true;
            } else if (parent.empty() && argv[i][0] != '-') {
                parent = argv[i];
            } else {
                throw kittools::ToolError{"usage: demogame DIR [--archive-mib N] [--kit-table-last]"};
            }
        }
        if (parent.empty()) throw kittools::ToolError{"usage: demogame DIR [--archive-mib N] [--kit-table-last]"};
        QuietConsole quiet;
        nardex::ScopedHost host(nullptr, &quiet);
        std::printf("%s\n", demogame::writeDemoGame(parent, options).c_str());
        return 0;
    });
}
