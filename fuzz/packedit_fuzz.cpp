// Fuzz target: any bytes as a pack file for editing: its directory read, one member deleted and
// one added, the pack written anew and read back.
#include "containers/packedit.h"
#include "host/host.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class QuietConsole : public nardex::Console {
public:
    void write(std::string_view) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietConsole console;
    static const std::string path = "/tmp/packedit-fuzz-" + std::to_string(::getpid()) + ".big";
    nardex::ScopedHost host(nullptr, &console);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        if (auto pack = nardex::PackEdit::open(path)) {
            if (!pack->entries().empty()) pack->entries().front().deleted = true;
            pack->add("fuzz.add", nardex::Buffer{1, 2, 3});
            pack->rewrite();
            // An FST pack of fewer than two members no longer passes its own header test.
            auto again = nardex::PackEdit::open(path);
            if (!again && pack->kind() != nardex::packkind::fst) __builtin_trap();
        }
    } catch (const nardex::FatalError&) {}
    ::unlink(path.c_str());
    return 0;
}
