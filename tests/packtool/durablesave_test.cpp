// The durable save helper: the target is replaced whole or not at all, and no temporary file stays.
#include "host/durablesave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("durable-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
    std::size_t entries() const { return std::distance(fs::directory_iterator(path), {}); }
};

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

TEST(DurableSave, ReplacesTheTargetAndKeepsItsPermissions) {
    TempFolder dir;
    fs::path target = dir.path / "fifa.db";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    EXPECT_EQ(durable::saveFile(target, bytes("new bytes")), "");
    EXPECT_EQ(readAll(target), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(DurableSave, CreatesAMissingTarget) {
    TempFolder dir;
    EXPECT_EQ(durable::saveFile(dir.path / "new.big", bytes("x")), "");
    EXPECT_EQ(readAll(dir.path / "new.big"), "x");
}

TEST(DurableSave, FailureLeavesTheOriginalAndNoTemporaryFile) {
    TempFolder dir;
    fs::path target = dir.path / "kits.big";
    fs::create_directories(target / "inside"); // a non-empty folder cannot be replaced by a file
    std::string error = durable::saveFile(target, bytes("new"));
    EXPECT_NE(error.find("kits.big"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(DurableSave, UnfinishedSaveIsDiscarded) {
    TempFolder dir;
    fs::path target = dir.path / "fifa.fat";
    std::ofstream(target) << "old";
    {
        durable::SaveFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(bytes("half")));
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(dir.entries(), 1u);
}
