// Decoding a picture in a child process that reports how far its peak memory grew, so a test can
// see a reader refuse a file without first taking the memory the file claims.
#pragma once

#include "imagefixtures.h"
#include "images/decodedimage.h"

#include <algorithm>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nardex::test {

struct ChildDecode {
    bool refused = false;
    long grownmib = 0; // peak memory growth while decoding, in MiB (at most 125)
    bool ran = false;  // false when the child could not run or ended abnormally
};

inline ChildDecode decodeinchild(const std::string& file) {
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        decodedimage image;
        bool refused = false;
        try {
            refused = !decodeimage(image, filedata(file), file.size());
        } catch (...) {}
        ::getrusage(RUSAGE_SELF, &after);
        const long grown = (after.ru_maxrss - before.ru_maxrss) >> 10;
        ::_exit((refused ? 0 : 1) | static_cast<int>(std::min(grown, 125L)) << 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {};
    return {(WEXITSTATUS(status) & 1) == 0, WEXITSTATUS(status) >> 1, true};
}

} // namespace nardex::test
