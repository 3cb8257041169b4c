// The durable save helper: the target is replaced whole or not at all, and no temporary file stays.
#include "host/durablesave.h"

#include "faultlayer.h"
#include "otherwriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nardex::test::FaultLayer;
using nardex::test::FaultStep;

namespace {

// A file that is missing or can't be opened reads as an empty string here, so comparing with
// non-empty text also proves that the file exists.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TempFolder {
    // A folder name never used before in this process: the save clears each folder once a while.
    inline static int made = 0;
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // folders of one program apart: the second folder of process 4711 is durable-4711-2.
    fs::path path =
        fs::temp_directory_path() / ("durable-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        // Gives the owner full rights back first, since a folder without write permission would
        // keep its entries from being removed.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
    // Counts the direct children, names with a leading dot included, so a temporary file left
    // beside the target raises the number. What lies inside a subfolder isn't counted.
    std::size_t entries() const { return std::distance(fs::directory_iterator(path), {}); }
};

// The span points into the string and owns nothing. Passing a literal works because the temporary
// string lives until the end of the full expression, which covers the call that reads the span.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

// Mode 0640 differs from what a fresh file gets under the common umask 022 (0644) and from the
// 0600 that mkstemp gives, so finding it afterwards shows that the mode was carried over from the
// old file.
TEST(DurableSave, ReplacesTheTargetAndKeepsItsPermissions) {
    TempFolder dir;
    fs::path target = dir.path / "fifa.db";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    // An empty string means success throughout these functions; anything else is the message for
    // the user.
    EXPECT_EQ(durable::saveFile(target, bytes("new bytes")), "");
    EXPECT_EQ(readAll(target), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions together with the
    // setuid, setgid and sticky bits.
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
    // The message has to name the target, so a user who saves many files can tell which one
    // failed.
    EXPECT_NE(error.find("kits.big"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(DurableSave, UnfinishedSaveIsDiscarded) {
    TempFolder dir;
    fs::path target = dir.path / "fifa.fat";
    std::ofstream(target) << "old";
    {
        // The inner block ends without a commit, so the destructor of the SaveFile has to discard
        // the temporary file before the checks below look at the folder.
        durable::SaveFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(bytes("half")));
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(DurableSave, AFaultAtAnyStepLeavesTheOriginalAndReportsIt) {
    struct Case {
        FaultStep step;
        const char* reason; // what the message says
    };
    // Each row pairs the step that is made to fail with a part of the expected message. Some rows
    // expect the system's error text, others the helper's own words.
    const Case cases[] = {
        {FaultStep::createTemp, "couldn't create a temporary file in"},
        {FaultStep::write, "No space left on device"},
        {FaultStep::read, "ended early"},
        {FaultStep::fsync, "Input/output error"},
        {FaultStep::close, "Input/output error"},
        {FaultStep::rename, "couldn't replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder dir;
        const fs::path target = dir.path / "kits.big";
        const fs::path source = dir.path / "new.big";
        std::ofstream(target) << "old bytes";
        std::ofstream(source) << "new bytes, longer";
        // Set up after the two files are written, and a new one for each row, so no fault carries
        // over into the next case.
        FaultLayer layer(c.step);
        durable::ScopedFileLayer installed(layer);
        // The copy reads its source; the plain save has nothing to read.
        for (const std::string& error :
             {durable::copyFile(source, target), c.step == FaultStep::read ? durable::copyFile(source, target)
                                                                           : durable::saveFile(target, bytes("new"))}) {
            // The braced list is built before the first pass, so both saves have already run here.
            // The fault therefore has to strike both of them through one layer, and the checks
            // below see the folder as the two failures left it.
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_NE(error.find(dir.path.string()), std::string::npos) << "names the file: " << error;
            EXPECT_EQ(readAll(target), "old bytes");
            // The two entries are the target and the copy's source.
            EXPECT_EQ(dir.entries(), 2u) << "no temporary file stays";
        }
    }
}

// Callers that say a failure in their own words learn the step that failed and the system's error.
TEST(DurableSave, TheFailedStepIsToldAsAValue) {
    struct Case {
        FaultStep fault;
        durable::SaveStep step;
        int error;
    };
    // Several faults share one step: a failed flush or close is told as a failed write, because in
    // each case the new bytes can't be relied on to be on disk. The error is the errno value, or 0
    // where no system call failed.
    const Case cases[] = {
        {FaultStep::createTemp, durable::SaveStep::create, EACCES},
        {FaultStep::write, durable::SaveStep::write, ENOSPC},
        {FaultStep::read, durable::SaveStep::readSource, 0}, // the source ended early
        {FaultStep::fsync, durable::SaveStep::write, EIO},
        {FaultStep::close, durable::SaveStep::write, EIO},
        {FaultStep::rename, durable::SaveStep::replace, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        TempFolder dir;
        const fs::path source = dir.path / "new.big";
        std::ofstream(source) << "new bytes";
        // Opened directly and before the fault layer is installed, so the source is there in every
        // row and the fault can strike the save alone.
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        FaultLayer layer(c.fault);
        durable::ScopedFileLayer installed(layer);
        durable::SaveFile file(dir.path / "kits.big");
        // Before anything has gone wrong the step is none, so a caller can tell a fresh object
        // from a failed one.
        EXPECT_EQ(file.failure().step, durable::SaveStep::none);
        // The chain stops at the first call that fails, so commit is reached when the earlier
        // steps went well. The copy takes 9 bytes from offset 0, the whole of "new bytes"; a
        // smaller count ends the chain as a failure too.
        const bool saved = file.open() && file.write("head", 4) && file.copyFrom(in, 0, 9) == 9 && file.commit();
        ::close(in);
        EXPECT_FALSE(saved);
        EXPECT_EQ(file.failure().step, c.step);
        EXPECT_EQ(file.failure().error, c.error);
        // Committing after a failure must fail again without replacing the recorded step, or a
        // caller that asks late would be told the wrong cause.
        EXPECT_FALSE(file.commit()) << "a later call";
        EXPECT_EQ(file.failure().step, c.step) << "keeps the failure that closed the file";
    }
}

// Counts the flushes of the file and of its folder, and the write-outs started early.
class FlushCounter : public durable::FileLayer {
public:
    // The file's flush and the folder's flush go into one sum, so a fully flushed save counts 2:
    // one for the bytes, one for the directory entry that the rename changed.
    int flushes = 0;
    int writebacks = 0;
    // Counts and then passes the call on to the base class, as the other overrides do, so the save
    // under test still does its real work.
    int startWriteback(int fd) override {
        ++writebacks;
        return FileLayer::startWriteback(fd);
    }
    int fsync(int fd) override {
        ++flushes;
        return FileLayer::fsync(fd);
    }
    int syncFolder(const std::string& folder) override {
        ++flushes;
        return FileLayer::syncFolder(folder);
    }
};

// Only a file made new may skip the flushes, and only when its writer says so. A large file that
// will be flushed goes out to disk while it is written, so the flush at the end waits for its last
// part only.
TEST(DurableSave, FlushesEveryReplacementAndWritesLargeFilesOutEarly) {
    enum Source { small, largeCopy, largeWrite };
    struct Case {
        const char* what;
        bool targetExists;
        bool skipWhenNew;
        Source source;
        int flushes;
        bool writtenOut;
    };
    // Rows two and three differ in whether the target exists: the same request to skip gives 0
    // flushes for a new file and is overruled, with 2, for a replacement. Row two is also large
    // but unflushed, so nothing needs to go out early.
    const Case cases[] = {
        {"a new file by default", false, false, small, 2, false},
        {"a new file of a tool", false, true, largeCopy, 0, false},
        {"a replacement by a tool", true, true, small, 2, false},
        {"a large copy", true, true, largeCopy, 2, true},
        {"a large file saved from memory", false, false, largeWrite, 2, true},
    };
    // 20 MiB of zeros with a changing mark every 4093 bytes. As 4093 isn't a divisor of 4096, the
    // marks drift through the 4096-byte blocks (0, 4093, 8186), and a block that lands in the
    // wrong place changes the content.
    std::string large(20 << 20, '\0');
    for (std::size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>(i / 4093);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path source = dir.path / "kits.big";
        const fs::path target = dir.path / "k5.big";
        // The source file is made for the copy row alone, which is why the entry count at the end
        // is 2 there and 1 elsewhere.
        if (c.source == largeCopy) std::ofstream(source, std::ios::binary) << large;
        if (c.targetExists) std::ofstream(target) << "old";
        FlushCounter layer;
        durable::ScopedFileLayer installed(layer);
        durable::SaveFile file(target);
        // Asked for before open. It is a permission and no command: whether the target is new
        // still decides.
        if (c.skipWhenNew) file.skipFlushWhenNew();
        ASSERT_TRUE(file.open());
        const std::string expected = c.source == small ? "new bytes" : large;
        if (c.source == largeCopy) {
            const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(in, 0);
            EXPECT_EQ(file.copyFrom(in, 0, large.size()), large.size()) << file.error();
            ::close(in);
        } else {
            ASSERT_TRUE(file.write(bytes(expected)));
        }
        ASSERT_TRUE(file.commit()) << file.error();
        EXPECT_EQ(layer.flushes, c.flushes);
        // A large flushed file must start at least two early write-outs. The other rows must stay
        // below two, so a single one would still pass there.
        EXPECT_EQ(layer.writebacks >= 2, c.writtenOut) << layer.writebacks;
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of 20 MiB.
        EXPECT_TRUE(readAll(target) == expected);
        EXPECT_EQ(dir.entries(), c.source == largeCopy ? 2u : 1u) << "no temporary file stays";
    }
}

TEST(DurableSave, CopiesAFileAndReadsOneWhole) {
    TempFolder dir;
    std::string big(3 << 20, '\0');
    // The second term shifts the pattern by one for each 4096 bytes: byte 0 is 0 and byte 4096 is
    // 1, since 7 * 4096 is a multiple of 256. Two neighbouring blocks that change places are thus
    // noticed.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    std::ofstream(dir.path / "source.bmp", std::ios::binary) << big;
    EXPECT_EQ(durable::copyFile(dir.path / "source.bmp", dir.path / "camiseta.bmp"), "");
    EXPECT_EQ(readAll(dir.path / "camiseta.bmp"), big);
    std::vector<std::uint8_t> read;
    EXPECT_EQ(durable::readFile(dir.path / "camiseta.bmp", read), "");
    EXPECT_EQ(std::string(read.begin(), read.end()), big);
    // The target already holds the good copy when this copy fails for want of a source; the last
    // check of the test shows that it survived.
    EXPECT_NE(durable::copyFile(dir.path / "missing.bmp", dir.path / "camiseta.bmp"), "");
    EXPECT_NE(durable::readFile(dir.path.string(), read), "") << "a folder is no file";
    EXPECT_EQ(readAll(dir.path / "camiseta.bmp"), big);
}

TEST(DurableSave, StaleTemporaryFilesGoAndLiveOnesStay) {
    TempFolder dir;
    const fs::path target = dir.path / "zdata_04.big";
    std::ofstream(target) << "old";
    std::ofstream(dir.path / ".lw-save-Ab12Cd") << "left by a killed save";
    std::ofstream(dir.path / ".nardex-Xy34Zw") << "left by an older tool";
    // The prefix stands at the end of this name and not at its start, so the clearing has to match
    // the beginning of a name and not just find the text in it.
    std::ofstream(dir.path / "keep-me.lw-save-") << "not a temporary file";
    const fs::path live = dir.path / ".lw-save-Live01";
    std::ofstream(live) << "being written";
    // A flock belongs to the open file description, so this lock also holds against a second open
    // in the same process. That lets the test play the live writer without a child process.
    int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(durable::saveFile(target, bytes("new")), "");
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(fs::exists(dir.path / ".lw-save-Ab12Cd"));
    EXPECT_FALSE(fs::exists(dir.path / ".nardex-Xy34Zw"));
    EXPECT_TRUE(fs::exists(dir.path / "keep-me.lw-save-"));
    EXPECT_TRUE(fs::exists(live)) << "its writer still holds it";
    ::close(held);
}

TEST(DurableSave, AKilledWriterLeavesTheOldFileAndTheNextSaveClearsItsTemporaryFile) {
    TempFolder dir;
    const fs::path target = dir.path / "fifa.db";
    std::ofstream(target) << "old";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        durable::SaveFile file(target);
        // SIGKILL runs no destructors, so the half-written temporary file stays behind, while the
        // kernel drops whatever locks the process held. The _exit is reached when open or write
        // failed, and it keeps the child from going on with the parent's tests.
        if (file.open() && file.write(bytes("half of the new"))) ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that came to _exit was not ended by a signal, so a failed setup stops the test here
    // and isn't mistaken for a kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(dir.entries(), 2u) << "the killed writer's temporary file";
    EXPECT_EQ(durable::saveFile(target, bytes("new")), "");
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(DurableSave, AFixedTemporaryNameIsTakenOverFromAKilledWriterButNotFromALiveOne) {
    TempFolder dir;
    const fs::path target = dir.path / "teams.ini";
    const fs::path temp = dir.path / "teamsa.ini";
    std::ofstream(target) << "old";
    std::ofstream(temp) << "left by a killed editor";
    // The third argument fixes the temporary file's name. The leftover there has no lock on it, so
    // the save may take it over, and a successful save leaves nothing under that name.
    EXPECT_EQ(durable::saveFile(target, bytes("new"), temp), "");
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(fs::exists(temp));
    std::ofstream(temp) << "being written";
    int held = ::open(temp.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_NE(durable::saveFile(target, bytes("newer"), temp), "");
    EXPECT_EQ(readAll(target), "new");
    // The live writer's text is still whole, so the refused save must not have emptied the file
    // before finding it locked.
    EXPECT_EQ(readAll(temp), "being written");
    ::close(held);
}

// Folders a killed patch run left go with the next sweep, with whatever is in them (links inside
// are removed, not followed); the folder of a live run and anything reached through a link stay.
TEST(DurableSave, StalePrivateFoldersGoAndLiveOnesStay) {
    TempFolder dir;
    TempFolder outside;
    std::string live;
    // Returns a descriptor that keeps the folder locked while it is open, and puts the folder's
    // path in the second argument.
    const int held = durable::createLockedFolder(dir.path.string(), live);
    ASSERT_GE(held, 0);
    std::ofstream(fs::path(live) / "p1000.tmp") << "being written";
    std::ofstream(outside.path / "precious") << "keep";
    const fs::path stale = dir.path / ".nardex-Ab12Cd";
    fs::create_directory(stale);
    std::ofstream(stale / "m0000.tmp") << "member copy";
    fs::create_symlink(outside.path / "precious", stale / "link");
    // The name fits the pattern of a stale folder but is a link to a directory; following it would
    // delete the file in the outside folder.
    fs::create_directory_symlink(outside.path, dir.path / ".nardex-Linked");

    // The stale folder counts as one, however many entries it held. The locked folder and the link
    // are not counted.
    EXPECT_EQ(durable::removeStaleTemporaries(dir.path.string()), 1u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fs::path(live) / "p1000.tmp")) << "its run still holds it";
    EXPECT_TRUE(fs::is_symlink(dir.path / ".nardex-Linked"));
    EXPECT_EQ(readAll(outside.path / "precious"), "keep");
    ::close(held);
    // Closing the descriptor released the lock, so the folder that was spared a moment ago is now
    // stale and goes.
    EXPECT_EQ(durable::removeStaleTemporaries(dir.path.string()), 1u);
    EXPECT_FALSE(fs::exists(live));
}

// A change waits for another program's change of the same file, then reads the version that
// program put in its place (or made, where there was none).
TEST(ChangeLock, WaitsForAnotherWriterAndReadsItsVersion) {
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "file there" : "file missing");
        TempFolder dir;
        const std::string target = (dir.path / "kits.big").string();
        if (existed) std::ofstream(target) << "first";
        nardex::test::OtherWriter other(target, "second", std::chrono::milliseconds(300));
        ASSERT_TRUE(other.locked());
        durable::ChangeLock lock;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(lock.lock(target), "");
        // The limit lies below the 300 ms of the other writer because its time starts running
        // before the clock is read here.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
        EXPECT_TRUE(other.wait());
        EXPECT_EQ(readAll(target), "second");
        EXPECT_TRUE(lock.held());
        // The lock shows on the folder, not on the file, which is why it also works where the file
        // doesn't exist yet.
        EXPECT_FALSE(nardex::test::lockable(dir.path.string()));
        lock.unlock();
        EXPECT_TRUE(nardex::test::lockable(dir.path.string()));
    }
}

TEST(ChangeLock, GivesUpAfterTheWaitWithAMessage) {
    TempFolder dir;
    const std::string target = (dir.path / "fifa.db").string();
    std::ofstream(target) << "old";
    // Holds the lock for a minute, far longer than the wait set below, and writes no new version.
    nardex::test::OtherWriter other(target, std::nullopt, std::chrono::minutes(1));
    ASSERT_TRUE(other.locked());
    // The wait is a setting outside the lock object, so it is put back for the tests that follow.
    // An ASSERT between the change and the restoring line could return early and leave 200 ms in
    // force.
    const auto saved = durable::changeLockWait();
    durable::setChangeLockWait(std::chrono::milliseconds(200));
    durable::ChangeLock lock;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lock.lock(target),
              "couldn't change '" + target + "': another program's change in its folder went on for more than 0.2 s");
    durable::setChangeLockWait(saved);
    // A loose upper bound for slow machines, yet far below the minute for which the other writer
    // holds on: passing means that the lock gave up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(readAll(target), "old");
}
