// Runs a libFuzzer target over files and folders of inputs without libFuzzer, so the
// ordinary build replays the committed corpus as a regression test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static void runfile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Every argument must exist and every folder must hold at least one input: a missing or
// misnamed corpus fails rather than passing on nothing.
int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        int found = 0;
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    runfile(entry.path());
                    ++found;
                }
            }
        } else if (std::filesystem::is_regular_file(arg, error)) {
            runfile(arg);
            ++found;
        }
        if (found == 0) {
            std::fprintf(stderr, "no inputs in '%s'\n", argv[i]);
            return 1;
        }
        count += found;
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs given\n");
        return 1;
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
