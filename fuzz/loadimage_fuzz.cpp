// Fuzzes image loading the way extraction runs it: the input is an SHPI file (or a pack holding
// one), scanned from disk, and every image entry is loaded into the image buffer in one run.
#include "containers/loadimage.h"
#include "containers/scanners.h"
#include "host/host.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

using namespace nardex;

namespace {
class QuietConsole : public Console {
public:
    void write(std::string_view) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = "/tmp/loadimage-fuzz-" + std::to_string(getpid()) + ".fsh";
    installsys();
    QuietConsole console;
    ScopedHost host(nullptr, &console);
    if (!savefile(file, data, size)) return 0;
    try {
        auto pack = openpack(file, 0);
        if (pack) {
            ImageContext context;
            for (listentry& e : pack->dir->entries) {
                if (e.kind == EntryKind::plain) continue;
                if (std::int64_t(e.width) * e.height > (1 << 16)) continue; // keep runs fast
                imagebuf image;
                loadimage(context, e, image);
                closelist(e, false);
            }
        }
    } catch (const std::exception&) {}
    std::remove(file.c_str()); // nothing stays in the temporary folder
    return 0;
}
