// Fuzz target: any bytes as a container (named ".qpp" so every scanner can be reached), scanned,
// every entry sized and loaded, and nested containers scanned one level further.
#include "containers/scanners.h"
#include "host/host.h"

#include <cstdint>

namespace {

class QuietConsole : public nardex::Console {
public:
    void write(std::string_view) override {}
};

void visit(nardex::listentry& container, int depth) {
    nardex::ListDir* dir = nardex::loaddir(container, 0);
    if (!dir) return;
    for (nardex::listentry& e : dir->entries) {
        (void)nardex::listsize(e);
        if (auto data = nardex::loadlist(e); data && data->size() != e.size && !e.decompressed) __builtin_trap();
        if (depth < 2) visit(e, depth + 1);
        nardex::closelist(e, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietConsole console;
    nardex::ScopedHost host(nullptr, &console);
    auto root = nardex::makeroot("fuzz.qpp", size);
    root->state = std::make_unique<nardex::liststate>();
    root->state->data.assign(data, data + size);
    root->state->size = size;
    try {
        visit(*root, 0);
    } catch (const nardex::FatalError&) {}
    return 0;
}
