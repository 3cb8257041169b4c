// One place where the stand-in programs turn failures into their message and exit status.
#include "tools/toolmain.h"

#include "host/host.h"

#include <cstdio>
#include <exception>
#include <string_view>

namespace kittools {

namespace {

// The reason is the last line the program prints, whatever line end its text brings.
void sayfailure(const char* name, std::string_view message) {
    while (message.ends_with('\n')) message.remove_suffix(1);
    std::fprintf(stderr, "%s: %.*s\n", name, static_cast<int>(message.size()), message.data());
}

} // namespace

int runToolBody(const char* name, const std::function<int()>& body) {
    nardex::installsys();
    try {
        return body();
    } catch (const ToolError& e) {
        sayfailure(name, e.message);
    } catch (const std::exception& e) {
        sayfailure(name, e.what());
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
