// One place where the stand-in programs turn failures into their message and exit status.
#include "tools/toolmain.h"

#include "host/host.h"

#include <cstdio>
#include <exception>

namespace kittools {

int runToolBody(const char* name, const std::function<int()>& body) {
    nardex::installsys();
    try {
        return body();
    } catch (const ToolError& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
    }
    return 1;
}

std::vector<std::string> toolWords(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '\0') words.emplace_back(argv[i]);
    return words;
}

void saveWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    nardex::ReplacementFile out(path);
    out.write(bytes);
    out.commit();
}

std::vector<std::uint8_t> loadWholeFile(const std::string& path) {
    nardex::Buffer data;
    if (!nardex::loadfile(path, data)) throw ToolError{"cannot read '" + path + "'"};
    return data;
}

} // namespace kittools
