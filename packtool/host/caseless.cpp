// Names without regard to case: the fold and the lookup of real files through it.
#include "host/caseless.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace nardex {

namespace {

namespace fs = std::filesystem;

unsigned char fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The entry of `folder` whose name is `name` without regard to case, as spelled in the folder.
// The exact spelling is looked at first (a link counts even when it leads nowhere), so the folder
// is listed only when the spelling differs.
std::optional<std::string> findentry(const std::string& folder, const std::string& name) {
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / name, ec))) return name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (samename(entry, name)) return entry;
    }
    return std::nullopt;
}

} // namespace

int comparenames(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool samename(std::string_view a, std::string_view b) {
    return a.size() == b.size() && comparenames(a, b) == 0;
}

std::optional<std::string> findcaseless(const std::string& base, const std::string& relative) {
    std::string path = base;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        const std::optional<std::string> found = findentry(path, part);
        if (!found) return std::nullopt;
        if (!path.empty() && path.back() != '/') path += '/';
        path += *found;
    }
    return path;
}

} // namespace nardex
