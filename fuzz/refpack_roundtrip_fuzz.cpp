// Compresses arbitrary bytes with the real encoder (which decodes its own result as a
// self-test) and with the stored form, and checks that both decode to the input, and that the
// real encoder's search writes the same bytes with and without its longer chains. Inputs are
// cut to 2 KiB: long enough for every command form but the farthest copies, short enough for many runs.
#include "codecs/compression.h"
#include "host/host.h"

#include <algorithm>
#include <cstdlib>

namespace {
class SilentConsole : public nardex::Console {
public:
    void write(std::string_view) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    size = std::min<std::size_t>(size, 2048);
    SilentConsole console;
    nardex::ScopedHost host(nullptr, &console);
    for (bool real : {false, true}) {
        nardex::hostdata().realcompression = real;
        nardex::Buffer packed = nardex::compressdata(data, size);
        auto back = nardex::decompressdata(packed.data(), packed.size());
        if (!back || back->size() != size || (size && !std::equal(back->begin(), back->end(), data))) std::abort();
    }
    // The longer chains never change a byte, whether the search always or never follows them.
    nardex::Buffer bytes[2];
    for (int longer : {0, 1}) {
        nardex::RefpackThreading threading;
        threading.threads = 1;
        threading.longer = longer;
        bytes[longer] = nardex::refpackencode(data, size, threading);
    }
    if (bytes[0] != bytes[1]) std::abort();
    return 0;
}
