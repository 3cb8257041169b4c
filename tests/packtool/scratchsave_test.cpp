// Saves into a job's scratch folder, named in the environment: written whole and checked, but never
// flushed to disk; every other save is flushed as before.
#include "host/durablesave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the flushes of files and folders, passing every call on.
class FlushCount : public durable::FileLayer {
public:
    // Both counts start at zero in a new object, so one object per save gives that save's own
    // flushes.
    int files = 0;
    int folders = 0;
    int fsync(int fd) override {
        ++files;
        return FileLayer::fsync(fd);
    }
    int syncFolder(const std::string& folder) override {
        ++folders;
        return FileLayer::syncFolder(folder);
    }
};

// Members are initialised in declaration order, so root must stay before pack, and pack before
// work. The process id keeps test programs running at once out of each other's folders.
struct Folders {
    fs::path root = fs::temp_directory_path() / ("scratch-save-" + std::to_string(::getpid()));
    fs::path pack = root / "GUI" / "KITS";
    fs::path work = pack / "minikit.work";
    Folders() {
        fs::create_directories(work / "deeper");
        // This name begins with the scratch folder's full name, so a plain text prefix test would
        // wrongly take it for scratch.
        fs::create_directories(root / "GUI" / "KITS" / "minikit.workshop");
    }
    // Also runs when an expectation fails, so neither the variable nor the files reach the next
    // test.
    ~Folders() {
        ::unsetenv(durable::scratchFolderVariable);
        fs::remove_all(root);
    }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that can't be opened reads as an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(ScratchSave, OnlyTargetsInsideTheNamedFolderGoUnflushed) {
    Folders f;
    struct Case {
        const char* what;
        fs::path target;
        bool replacing;
        // The answer expected while the variable is set; with it unset, every case expects a
        // flushed save.
        bool scratch;
    };
    const std::vector<Case> cases = {
        {"a new file in the scratch folder", f.work / "k5.big", false, true},
        {"a file replaced in the scratch folder", f.work / "kit.fsh", true, true},
        {"a file in a folder below it", f.work / "deeper" / "0000.bmp", true, true},
        {"the archive beside it", f.pack / "kits.big", true, false},
        {"a folder whose name only starts the same", f.root / "GUI" / "KITS" / "minikit.workshop" / "a.big", true,
         false},
    };
    const std::string content = "new bytes";
    // The span only borrows the bytes, so content must outlive the saves.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    for (const char* named : {"", "set"}) {
        if (*named)
            ::setenv(durable::scratchFolderVariable, f.work.c_str(), 1);
        else
            ::unsetenv(durable::scratchFolderVariable);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (*named ? ", scratch folder named" : ", none named"));
            // Both rounds use the same targets, so the first round's file has to go before a "new
            // file" case is new again.
            fs::remove(c.target);
            // The temporary stream closes at the end of this statement, so "old" is in the file
            // before the save starts.
            if (c.replacing) std::ofstream(c.target) << "old";
            const bool scratch = *named && c.scratch;
            EXPECT_EQ(durable::scratchTarget(c.target), scratch);
            FlushCount flushes;
            {
                // The counting layer is in place for this block alone.
                const durable::ScopedFileLayer layer(flushes);
                EXPECT_EQ(durable::saveFile(c.target, data), "");
            }
            EXPECT_EQ(readAll(c.target), content);
            EXPECT_EQ(flushes.files, scratch ? 0 : 1);
            EXPECT_EQ(flushes.folders, scratch ? 0 : 1);
        }
    }
}

// A target named relative to the working folder is judged by where it lies.
TEST(ScratchSave, ARelativeTargetIsJudgedByItsFolder) {
    Folders f;
    ::setenv(durable::scratchFolderVariable, (f.pack / "." / "minikit.work").c_str(), 1);
    // The working folder belongs to the whole process. It is put back before the expectations and
    // before f removes the folders.
    const fs::path before = fs::current_path();
    fs::current_path(f.work);
    const bool inside = durable::scratchTarget("kit.fsh");
    fs::current_path(f.pack);
    const bool beside = durable::scratchTarget("kits.big");
    fs::current_path(before);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(beside);
}
