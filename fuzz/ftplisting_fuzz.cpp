// FTP listings come from the server: any bytes must give a listing of whole lines, each one
// name (a folder's with one trailing '/') that holds no control character, no other '/' and none
// of the marks that turn text around.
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
        if (name.find('/') != std::string_view::npos) std::abort();
        for (const unsigned char c : name) {
            if (c < 0x20 || c == 0x7F) std::abort();
        }
        // U+202A to U+202E and U+2066 to U+2069 in UTF-8.
        for (const std::string_view mark :
             {"\xe2\x80\xaa", "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae", "\xe2\x81\xa6",
              "\xe2\x81\xa7", "\xe2\x81\xa8", "\xe2\x81\xa9"}) {
            if (name.find(mark) != std::string_view::npos) std::abort();
        }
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
