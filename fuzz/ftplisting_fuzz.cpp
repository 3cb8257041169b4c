// FTP listings come from the server: any bytes must give a listing of whole lines, each one
// name (a folder's with one trailing '/') that holds no line break, NUL or other '/'.
#include "core/ftplisting.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(const std::string& listing) {
    std::string_view rest(listing);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos || end == 0) std::abort();
        std::string_view name = rest.substr(0, end);
        if (name.back() == '/') name.remove_suffix(1);
        if (name.empty() || name == "." || name == "..") std::abort();
        if (name.find_first_of(std::string_view("\r\n\0/", 4)) != std::string_view::npos) std::abort();
        rest.remove_prefix(end + 2);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    check(lw::ftplisting::fromMlsd(reply));
    check(lw::ftplisting::fromList(reply));
    return 0;
}
