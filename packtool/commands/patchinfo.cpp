// Reading the patch-infofile: lines, comments and the "!message" block.
#include "commands/patchinfo.h"

#include "host/host.h"

#include <strings.h>

namespace nardex {

namespace {

bool linebreak(char c) {
    return c == '\r' || c == '\n';
}

bool ismessageline(const std::string& line) {
    return strcasecmp(line.c_str(), "!message") == 0;
}

} // namespace

std::optional<std::string> readinfoline(const std::string& text, std::size_t& cursor) {
    while (cursor < text.size()) {
        std::size_t end = cursor;
        while (end < text.size() && !linebreak(text[end])) ++end;
        std::string line = text.substr(cursor, end - cursor);
        while (end < text.size() && linebreak(text[end])) ++end;
        cursor = end;
        if (line.empty() || (line[0] != ';' && line[0] != '#')) return line;
    }
    return std::nullopt;
}

PatchInfo readpatchinfo(const std::string& text) {
    std::size_t cursor = 0;
    // Lines before the first "!message" are ignored; the block ends at the next one.
    auto nextline = [&] {
        std::optional<std::string> line = readinfoline(text, cursor);
        if (!line) fatalerror("patch-infofile syntax error");
        return *line;
    };
    while (!ismessageline(nextline())) {}
    PatchInfo info;
    for (std::string line = nextline(); !ismessageline(line); line = nextline()) info.message += line;
    while (std::optional<std::string> line = readinfoline(text, cursor)) info.packs.push_back(*line);
    return info;
}

} // namespace nardex
