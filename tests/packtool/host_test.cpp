// The host table's services: message rules, file services, replacement through a temporary file.
#include "testhost.h"

#include "containers/scanners.h"
#include "host/caseless.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <new>
#include <system_error>

using namespace nardex;
using namespace nardex::test;

namespace {

// Formatting happens first and percent pairs are folded afterwards, over the finished text. The
// cases separate the two steps by putting percent signs once in the format and then in the
// arguments.
TEST(Messages, PercentPairsPrintAsOneAndNamesAreNeverFormats) {
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    struct Case {
        std::string expected;
        std::string produced;
    };
    // The format step turns the four signs into two, giving "42%%", and the folding step turns
    // that pair into the single sign expected below.
    printmsg("%d%%%%\n", 42);
    EXPECT_EQ(console.text(), "42%\n");
    console.clear();
    // A lone percent sign inside an argument has no partner to fold with, so it must come through
    // as it is. Text such as a file name is never read as a second format.
    printmsg("'%s'\n", "a%sb%d");
    EXPECT_EQ(console.text(), "'a%sb%d'\n");
    console.clear();
    // Here the pair comes from the argument, not the format, and still prints as one sign; the log
    // call follows the same rule as the message call.
    printlog("'%s'\n", "100%%");
    EXPECT_EQ(console.text(), "'100%'\n");
    console.clear();
    // A long argument must arrive whole, which would fail if the text were cut to a shorter fixed
    // buffer.
    std::string longname(5000, 'x');
    printmsg("%s", longname.c_str());
    EXPECT_EQ(console.text(), longname);
}

TEST(Messages, FatalErrorUnwindsWithItsMessageAndTheBanner) {
    try {
        fatalerror("couldn't open '%s' for reading", "a%d.big");
        // Reached only if fatalerror returns, which it must not do: callers rely on the exception
        // to leave the function.
        FAIL();
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "couldn't open 'a%d.big' for reading");
        EXPECT_EQ(fatalbanner(e.what()),
                  "***********\nFatal Error\n***********\n-- couldn't open 'a%d.big' for reading\n");
    }
}

TEST(Version, TextsAndBuildDate) {
    EXPECT_EQ(getversion(), "0.58");
    EXPECT_EQ(getbuilddate(), "01.09.2002");
    int d = 0, m = 0, y = 0;
    // The three pointers are optional outputs, filled as day, month and year. A swap of the first
    // two would show, because 1 and 9 differ.
    EXPECT_EQ(getbuilddate(&d, &m, &y), "01.09.2002");
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 9);
    EXPECT_EQ(y, 2002);
}

TEST(Files, OpenExistsRenameDelete) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const std::string a = dir.file("a.bin"), b = dir.file("b.bin");

    // A file that can't be opened for reading gives a null pointer, not an exception, so callers
    // have to test the result.
    EXPECT_EQ(openfile(a, false), nullptr) << "missing file opens for reading";
    EXPECT_FALSE(fileexists(a));
    EXPECT_FALSE(fileexists(dir.path().string())) << "a folder is no file";
    EXPECT_EQ(openfile(dir.path().string(), false), nullptr);

    ASSERT_TRUE(savefile(a, "abc", 3));
    EXPECT_TRUE(fileexists(a));
    writebytes(b, "other");
    // POSIX rename silently replaces its target, so the refusal has to come from renamefile
    // itself.
    EXPECT_FALSE(renamefile(a, b)) << "rename must not replace an existing file";
    EXPECT_EQ(readbytes(b), "other");
    EXPECT_TRUE(deletefile(b));
    EXPECT_TRUE(renamefile(a, b));
    EXPECT_EQ(readbytes(b), "abc");

    Buffer data;
    EXPECT_TRUE(loadfile(b, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
    // The rename above moved this name away, so loading it is the missing-file case.
    EXPECT_FALSE(loadfile(a, data));

    auto f = openfile(b, false);
    ASSERT_NE(f, nullptr);
    // The return value is the new position, so seeking to the end also tells the size: 3 for
    // "abc".
    EXPECT_EQ(seekfile(*f, 0, SeekMode::end), 3);
    EXPECT_THROW(seekfile(*f, -10, SeekMode::start), FatalError);
    EXPECT_EQ(console.text(), "");
}

TEST(Files, CaselessLookupTakesTheExactSpellingFirst) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "Data/Cmn/Be");
    writebytes(dir.file("Data/Cmn/Be/DrcScr.BIN"), "x");
    // Two names that differ only in case need a case-sensitive file system under the scratch
    // folder.
    writebytes(dir.file("Data/Cmn/Fifa.db"), "x");
    writebytes(dir.file("Data/Cmn/fifa.db"), "x");
    // The link's target doesn't exist, so a lookup that followed links would miss it.
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "Gone");
    const std::string base = dir.path().string();
    struct Case {
        const char* relative;
        const char* found; // under the base; null: none
    } cases[] = {
        {"data/CMN/be/drcscr.bin", "Data/Cmn/Be/DrcScr.BIN"},
        {"DATA//cmn/Be/", "Data/Cmn/Be"},
        {"data/cmn/fifa.db", "Data/Cmn/fifa.db"},
        {"data/cmn/Fifa.db", "Data/Cmn/Fifa.db"},
        {"gone", "Gone"}, // a link found by its name, wherever it leads
        {"", ""},
        {"data/missing", nullptr},
        {"data/cmn/fifa.db/x", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> found = findcaseless(base, c.relative);
        if (!c.found) {
            EXPECT_FALSE(found) << c.relative;
            continue;
        }
        // The inner test looks at the first character of the expected path: an empty one means the
        // base itself, with no slash added. The doubled and trailing slashes in the second case
        // must vanish from the result as well.
        EXPECT_EQ(found, *c.found ? base + "/" + c.found : base) << c.relative;
    }
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(findcaseless("", "DATA/cmn/BE"), "Data/Cmn/Be") << "an empty base is the current folder";
}

TEST(Files, WritingAReadOnlyFileClearsTheFlagWithANotice) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const std::string name = dir.file("ro.bin");
    writebytes(name, "old");
    ::chmod(name.c_str(), 0444);
    auto f = openfile(name, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->write("new", 3), 3u);
    // Closing the file before reading it back keeps the check from depending on the state of an
    // open handle.
    f.reset();
    EXPECT_EQ(console.text(), "'" + name + "': removed read-only flag\n");
    EXPECT_EQ(readbytes(name), "new");
    struct stat st {};
    ::stat(name.c_str(), &st);
    // 0444 plus the owner's write bit 0200 gives 0644; group and others gain nothing.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "only the write flag changes";
}

TEST(ReplacementFile, CommitReplacesAndKeepsPermissions) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const std::string name = dir.file("pack.big");
    writebytes(name, "old bytes");
    ::chmod(name.c_str(), 0640);
    {
        ReplacementFile out(name);
        out.write("new", 3);
        EXPECT_EQ(readbytes(name), "old bytes") << "the original stays until commit";
        out.commit();
    }
    EXPECT_EQ(readbytes(name), "new");
    struct stat st {};
    ::stat(name.c_str(), &st);
    // 0640 differs from the common default of 0644, so a replacement that kept its own creation
    // mode would be noticed.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // One entry left in the folder means that the temporary file became the target and no stray
    // copy remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacementFile, AFailedWriteLeavesTheOriginalAndNoTemporaryFile) {
    ScratchDir dir;
    CapturingConsole console;
    FailingFileSystem failing(5);
    ScopedHost host(&failing, &console);
    const std::string name = dir.file("pack.big");
    writebytes(name, "original");
    // The object's whole life lies inside the checked statement, so its destructor has run before
    // the folder is inspected. The exception may come from the write or from the commit.
    EXPECT_THROW(
        {
            ReplacementFile out(name);
            out.write("12345678", 8);
            out.commit();
        },
        FatalError);
    EXPECT_EQ(readbytes(name), "original");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(CommandLine, UsageUnknownCommandAndOptionWords) {
    std::string out;
    EXPECT_EQ(runnardex({}, out), 0);
    EXPECT_NE(out.find(" NARDEX 0.58 (01.09.2002) BMP/GIF/JPG/PCX/PNG<->EA-SHPI converter by\n"), std::string::npos);
    EXPECT_NE(out.find("  -face <game basedir> <face number> <another face number> ...\n"), std::string::npos);
    // Only the tool alone did what it was asked; a command word without its words, an unknown
    // one or an option word alone show the same usage text and exit with 2.
    std::string usage = out;
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"-l"}, {"-bogus"}, {"-p"}, {"-real"}, {"-real", "-l", "-notrans"}}) {
        EXPECT_EQ(runnardex(words, out), 2) << words[0];
        EXPECT_EQ(out, usage) << words[0];
    }

    struct Case {
        std::vector<std::string> args;
    };
    for (const Case& c : std::vector<Case>{{{"-bogus", "x"}},
                                           {{"-compress", "only-source"}},
                                           {{"-p", "pack.big"}},
                                           {{"-r", "-pal"}},
                                           {{"-c", "a", "b", "c"}},
                                           {{"-makepatch", "info", "patch"}}}) {
        EXPECT_EQ(runnardex(c.args, out), 2) << c.args[0];
        EXPECT_EQ(out, "\nunknown command or not enough parameters\n") << c.args[0];
    }
}

} // namespace

// Every file the tool opens throws `E`.
template <typename E>
class ThrowingFileSystem : public PosixFileSystem {
public:
    explicit ThrowingFileSystem(E error) : error_(std::move(error)) {}
    std::unique_ptr<File> open(const std::string&, bool) override { throw error_; }

private:
    E error_;
};

TEST(CommandLine, EveryExceptionEndsWithTheFatalBannerAndStatusOne) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("p.big", "BIGF");
    auto run = [](FileSystem& files) {
        std::string out;
        EXPECT_EQ(runnardex({"-p", "p.big", "f.bin"}, out, &files), 1);
        return out;
    };
    ThrowingFileSystem<std::bad_alloc> noMemory{std::bad_alloc()};
    EXPECT_EQ(run(noMemory), fatalbanner("not enough memory"));
    ThrowingFileSystem<std::system_error> noThread{
        std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread")};
    EXPECT_NE(run(noThread).find("Fatal Error\n***********\n-- thread: "), std::string::npos);
    ThrowingFileSystem<CorruptDirectory> corrupt{CorruptDirectory()};
    EXPECT_EQ(run(corrupt), fatalbanner("corrupt pack directory"));
}
