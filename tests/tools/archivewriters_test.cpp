// Archive writers as separate programs meet them: two changes of one archive started together
// both land, a change that cannot get the archive in time writes nothing, a change through a link
// as another user leaves the linked file alone, and a killed patch run leaves no folder for good.
#include "gameformats/bigarchivetool.h"
#include "gameformats/bigfiles.h"
#include "otherwriter.h"
#include "testhost.h"
#include "tools/toolmain.h"
#include "toolstest.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kittools;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<QProcess> start(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder) {
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(QString::fromStdString(folder));
    process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList words;
    for (const auto& a : args) words << QString::fromStdString(a);
    process->start(QString::fromStdString(program), words);
    return process;
}

int finish(QProcess& process) {
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}

// The members of a BIG archive by name, read back with nardex -l.
std::string listing(const std::string& folder, const std::string& archive) {
    return runprogram(NARDEX_EXE, {"-l", archive}, folder).output;
}

Bytes filler(std::size_t size, int seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(i * 13 + seed);
    return b;
}

std::size_t entriesof(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), {}));
}

// Two writers of different members started together, many times over: each change is made on
// the archive the other left, so both members are there every time.
TEST(ArchiveWriters, TwoChangesStartedTogetherBothLand) {
    struct Writer {
        std::string program;
        std::vector<std::string> args;
    };
    struct Pair {
        const char* what;
        Writer first, second;
        std::vector<std::string> present, absent;
    };
    const std::vector<Pair> pairs = {
        {"nardex1 /i twice",
         {NARDEX1_EXE, {"/i", "a.big", "one.fsh", "one.fsh", "/c"}},
         {NARDEX1_EXE, {"/i", "a.big", "two.fsh", "two.fsh", "/c"}},
         {"one.fsh", "two.fsh", "old.o"},
         {}},
        {"nardex -p twice",
         {NARDEX_EXE, {"-p", "a.big", "one.fsh"}},
         {NARDEX_EXE, {"-p", "a.big", "two.fsh"}},
         {"one.fsh", "two.fsh", "old.o"},
         {}},
        {"nardex -d beside nardex1 /i",
         {NARDEX_EXE, {"-d", "a.big", "old.o"}},
         {NARDEX1_EXE, {"/i", "a.big", "two.fsh", "two.fsh", "/c"}},
         {"two.fsh", "big.bin"},
         {"old.o"}},
    };
    nardex::test::ScratchDir dir;
    const std::string folder = dir.path().string();
    writefile(dir.file("one.fsh"), filler(3000, 1));
    writefile(dir.file("two.fsh"), filler(5000, 2));
    // A large member makes each rewrite last long enough for the two to overlap.
    const Bytes archive = bigBytes({bigMember("big.bin", filler(4 << 20, 3)), bigMember("old.o", filler(10, 4))});
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        for (int round = 0; round < 20; ++round) {
            writefile(dir.file("a.big"), archive);
            auto a = start(pair.first.program, pair.first.args, folder);
            auto b = start(pair.second.program, pair.second.args, folder);
            ASSERT_EQ(finish(*a), 0) << a->readAll().toStdString();
            ASSERT_EQ(finish(*b), 0) << b->readAll().toStdString();
            const std::string list = listing(folder, "a.big");
            for (const std::string& name : pair.present)
                ASSERT_NE(list.find(" " + name + "\n"), std::string::npos) << "round " << round << ":\n" << list;
            for (const std::string& name : pair.absent)
                ASSERT_EQ(list.find(" " + name + "\n"), std::string::npos) << "round " << round << ":\n" << list;
        }
    }
    EXPECT_EQ(entriesof(dir.path()), 3u) << "no temporary file stays";
}

// Another program that keeps the archive past the wait: the insertion fails with a message and
// writes nothing.
TEST(ArchiveWriters, AnArchiveLockedPastTheWaitIsLeftAsItWas) {
    nardex::test::ScratchDir dir;
    const std::string archive = dir.file("zdata_04.big");
    writefile(archive, bigBytes({bigMember("kit.fsh", filler(100, 1))}));
    writefile(dir.file("new.fsh"), filler(200, 2));
    const Bytes before = readfile(archive);
    nardex::test::OtherWriter other(archive, std::nullopt, std::chrono::minutes(1));
    ASSERT_TRUE(other.locked());
    const auto saved = durable::changeLockWait();
    durable::setChangeLockWait(std::chrono::milliseconds(300));
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"/i", archive, "kit.fsh", dir.file("new.fsh")},
                                               {"/i", archive, "new.fsh", dir.file("new.fsh"), "/c"},
                                               {"/r", archive}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(runToolBody("nardex1", [&] { return nardex1(words); }), 1) << words[0];
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "nardex1: couldn't change '" + archive +
                            "': another program's change in its folder went on for more than 0.3 s\n");
        EXPECT_EQ(readfile(archive), before);
        EXPECT_EQ(entriesof(dir.path()), 2u) << "no temporary file";
    }
    durable::setChangeLockWait(saved);
}

// How a child program runs: as the user `nobody` (when given), and with files it writes limited to
// a size (where the disk fills up, for it).
struct ChildLimits {
    const passwd* user = nullptr;
    std::optional<rlim_t> filesize;
};

// Runs a program in `folder` under these limits; gives its exit status and output.
RunResult runlimited(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                     const ChildLimits& limits) {
    RunResult result;
    const uid_t uid = limits.user ? limits.user->pw_uid : ::getuid();
    const gid_t gid = limits.user ? limits.user->pw_gid : ::getgid();
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string output = folder + "/.output";
    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
        if (limits.user && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
        if (limits.filesize) {
            // A write past the limit then fails with EFBIG instead of ending the program.
            const rlimit size{*limits.filesize, *limits.filesize};
            if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(126);
        }
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    const Bytes said = readfile(output);
    result.output.assign(said.begin(), said.end());
    fs::remove(output);
    return result;
}

RunResult runasnobody(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return {};
    return runlimited(program, args, folder, {nobody, std::nullopt});
}

// The last line with text: the line the main program shows as the tool's reason.
std::string lastline(const std::string& output) {
    std::size_t end = output.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    const std::size_t start = output.find_last_of('\n', end);
    return output.substr(start == std::string::npos ? 0 : start + 1,
                         end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// A change that cannot be written says why on its last line, the system's reason included: a folder
// the user may not write in, a disk that fills up.
TEST(ArchiveWriters, AFailedChangeSaysWhyOnItsLastLine) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "this machine has no user 'nobody' to run the tools as";
    const ChildLimits readonlyfolder{nobody, std::nullopt};
    const ChildLimits fulldisk{nullptr, rlim_t(64) << 10};
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        ChildLimits limits;
        std::string last;
    };
    const Case cases[] = {
        {"nardex1 /i, a folder not to be written",
         NARDEX1_EXE,
         {"/i", "a.big", "new.fsh", "new.fsh", "/c"},
         readonlyfolder,
         "nardex1: couldn't open 'a.big' for writing: Permission denied"},
        {"nardex -p, a folder not to be written",
         NARDEX_EXE,
         {"-p", "a.big", "new.fsh"},
         readonlyfolder,
         "-- couldn't open 'a.big' for writing: Permission denied"},
        {"nardex1 /i, the disk full",
         NARDEX1_EXE,
         {"/i", "a.big", "new.fsh", "new.fsh", "/c"},
         fulldisk,
         "nardex1: write error while writing to packfile (disk full?): File too large"},
        {"nardex1 /r, the disk full",
         NARDEX1_EXE,
         {"/r", "a.big"},
         fulldisk,
         "nardex1: write error while writing to packfile (disk full?): File too large"},
        {"nardex -p, the disk full",
         NARDEX_EXE,
         {"-p", "a.big", "new.fsh"},
         fulldisk,
         "-- write error while writing to packfile (disk full?): File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nardex::test::ScratchDir dir;
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        // Slack after the members: the rebuild has to write.
        Bytes archive = bigBytes({bigMember("big.bin", filler(256 << 10, 1)), bigMember("old.o", filler(10, 2))});
        archive.insert(archive.end(), 64, 0);
        writefile(dir.file("a.big"), archive);
        writefile(dir.file("new.fsh"), filler(3000, 3));
        const RunResult r = runlimited(c.program, c.args, dir.path().string(), c.limits);
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_EQ(lastline(r.output), c.last) << r.output;
        EXPECT_EQ(readfile(dir.file("a.big")), archive);
        EXPECT_EQ(entriesof(dir.path()), 2u) << "no temporary file stays";
    }
}

// With g/a.big a link to a read-only archive elsewhere, a change of g/a.big replaces the link by the
// new archive; the file it led to keeps its bytes and its mode. Run as a user without root's
// rights, who owns both.
TEST(ArchiveWriters, AChangeThroughALinkLeavesTheLinkedFileAlone) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "this machine has no user 'nobody' to run the tools as";
    struct Case {
        std::string program;
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{NARDEX1_EXE, {"/i", "g/a.big", "new.fsh", "new.fsh", "/c"}},
                          Case{NARDEX_EXE, {"-p", "g/a.big", "new.fsh"}}}) {
        SCOPED_TRACE(c.args[0]);
        nardex::test::ScratchDir dir;
        fs::create_directories(dir.path() / "g");
        fs::create_directories(dir.path() / "outside");
        const Bytes original = bigBytes({bigMember("kit.fsh", filler(100, 1))});
        writefile(dir.file("outside/a.big"), original);
        writefile(dir.file("new.fsh"), filler(200, 2));
        fs::create_symlink("../outside/a.big", dir.path() / "g/a.big");
        for (const char* owned : {"", "g", "outside", "outside/a.big", "new.fsh"})
            ASSERT_EQ(::lchown(dir.file(owned).c_str(), nobody->pw_uid, nobody->pw_gid), 0) << owned;
        ASSERT_EQ(::chmod(dir.file("outside/a.big").c_str(), 0444), 0);

        const RunResult r = runasnobody(c.program, c.args, dir.path().string());
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("removed read-only flag"), std::string::npos) << r.output;
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("outside/a.big").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << "the linked file's mode";
        EXPECT_EQ(readfile(dir.file("outside/a.big")), original);
        ASSERT_EQ(::lstat(dir.file("g/a.big").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself was replaced";
        EXPECT_NE(listing(dir.path().string(), "g/a.big").find(" new.fsh\n"), std::string::npos);
    }
}

std::vector<fs::path> patchfolders(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(".nardex-")) found.push_back(e.path());
    return found;
}

// A patch run killed while it works leaves its private folder; the next run that ends well removes
// it, and leaves no folder of its own.
TEST(ArchiveWriters, AKilledPatchRunsFolderGoesWithTheNextRun) {
    nardex::test::ScratchDir dir;
    const std::string folder = dir.path().string();
    fs::create_directories(dir.path() / "ref");
    std::vector<nardex::packentry> current, reference;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "m" + std::to_string(i) + ".bin";
        current.push_back(bigMember(name, filler(40000, i)));
        reference.push_back(bigMember(name, filler(40000, i + 1)));
    }
    writefile(dir.file("kits.big"), bigBytes(current));
    writefile(dir.file("ref/kits.big"), bigBytes(reference));
    const std::string info = "!message\nkits\n!message\nkits.big\n";
    writefile(dir.file("info.txt"), Bytes(info.begin(), info.end()));

    // Killed once its folder is there.
    auto run = start(NARDEX_EXE, {"-makepatch", "info.txt", "patch.big", "ref/"}, folder);
    ASSERT_TRUE(run->waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (patchfolders(dir.path()).empty() && run->state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(run->state(), QProcess::Running) << "the run ended before it could be killed";
    ::kill(pid_t(run->processId()), SIGKILL);
    run->waitForFinished(10000);
    ASSERT_EQ(patchfolders(dir.path()).size(), 1u);

    const RunResult next = runprogram(NARDEX_EXE, {"-makepatch", "info.txt", "patch.big", "ref/"}, folder);
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_TRUE(patchfolders(dir.path()).empty());
    EXPECT_TRUE(exists(dir.file("patch.big")));
}

} // namespace
