// nardex1 as the kit workshop and the minikit import run it: byte-exact extraction, insertion that
// leaves other members alone, refusals and failed writes that leave the archive byte-identical,
// and the nested extraction of a team's minikit pack.
#include "gameformats/archivestatus.h"
#include "gameformats/bigarchivetool.h"
#include "gameformats/bigfiles.h"
#include "testhost.h"
#include "toolstest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

using namespace kittools;

namespace {

// Runs the nardex1 program on a small archive in a scratch folder and compares extracted members,
// exit status and leftover files. pattern makes the member contents: i * 31 alone would repeat
// after 256 bytes, and adding i >> 8 makes the next block differ, so data shifted by whole blocks
// is noticed. The Nardex1 fixture builds a fresh archive for each test, and most checks go through
// its run and extracted helpers. The failed-write test calls nardex1 in-process instead, because
// the host doubles cannot reach into a separate program.
Bytes pattern(std::size_t size, int seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(i * 31 + seed * 7 + (i >> 8));
    return b;
}

// Owns the scratch folder and the expected members; the tests refer to these by position, 0 for
// a.bin, 1 for the large one and 2 for c.o.
class Nardex1 : public testing::Test {
protected:
    void SetUp() override {
        // The odd sizes 5 and 3 and a member above 65536 bytes exercise padding and sizes that
        // need more than 16 bits.
        members = {{"a.bin", pattern(5, 1)}, {"sub/Kit.FSH", pattern(70000, 2)}, {"c.o", pattern(3, 3)}};
        std::vector<nardex::packentry> entries;
        for (const auto& [name, bytes] : members) entries.push_back(bigMember(name, bytes));
        writefile(archive(), bigBytes(entries));
        writefile(dir.file("new.bin"), pattern(12345, 9));
    }

    std::string archive() const { return dir.file("zdata_04.big"); }
    // The scratch folder is passed along as the folder to run in, so the words can use bare file
    // names.
    RunResult run(const std::vector<std::string>& words) { return runprogram(NARDEX1_EXE, words, dir.path().string()); }

    // Every member as nardex1 extracts it.
    Bytes extracted(const std::string& entry) {
        // An output left by an earlier call would otherwise pass for the result of this one.
        std::filesystem::remove(dir.file("out.bin"));
        const RunResult r = run({"/e", "zdata_04.big", entry, "out.bin"});
        EXPECT_EQ(r.status, 0) << entry << ": " << r.output;
        // After a failure the caller gets empty bytes and goes on, so its own comparison fails
        // too.
        return r.status == 0 ? readfile(dir.file("out.bin")) : Bytes{};
    }

    std::size_t filesinfolder() const {
        // Counts the direct entries of the folder, temporary files included; what lies inside
        // subfolders is not counted.
        return std::size_t(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    }

    nardex::test::ScratchDir dir;
    std::vector<std::pair<std::string, Bytes>> members;
};

TEST_F(Nardex1, ExtractsEveryMemberByteExactMatchingCaseAndSlashesLoosely) {
    for (const auto& [name, bytes] : members) EXPECT_EQ(extracted(name), bytes) << name;
    // Upper and lower case are treated alike, and a backslash matches the slash stored in the
    // name.
    EXPECT_EQ(extracted("SUB\\kit.fsh"), members[1].second);
}

// The caller tells a member the archive lacks from an archive it cannot read by the status alone.
TEST_F(Nardex1, ExtractionStatusTellsAMissingEntryFromAnUnreadableArchive) {
    const Bytes whole = readfile(archive());
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)); };
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k'};
    struct Case {
        const char* what;
        std::optional<Bytes> archive; // none: no archive at all
        const char* entry;
        const char* file;
        int status;
    };
    // The large member makes up nearly all of the archive, so half the size, about 35000 bytes,
    // ends inside it with the directory still whole. A cut at 20 bytes ends before the directory
    // does. The last row names a folder that does not exist.
    const std::vector<Case> cases = {
        {"member present", whole, "c.o", "out.bin", archivestatus::done},
        {"no such member", whole, "nothere.fsh", "out.bin", archivestatus::noentry},
        {"cut inside the member's bytes", cut(whole.size() / 2), "sub/kit.fsh", "out.bin", archivestatus::unreadable},
        {"cut inside the directory", cut(20), "c.o", "out.bin", archivestatus::unreadable},
        {"not an archive", text, "c.o", "out.bin", archivestatus::unreadable},
        {"no archive", std::nullopt, "c.o", "out.bin", archivestatus::unreadable},
        {"output cannot be written", whole, "c.o", "no folder/out.bin", archivestatus::failed},
    };
    for (const Case& c : cases) {
        // Each case starts without an archive, so the row that has none does not find the one
        // before it.
        std::filesystem::remove(archive());
        if (c.archive) writefile(archive(), *c.archive);
        std::filesystem::remove(dir.file("out.bin"));
        // Counted after the case is set up, since the row without an archive has one file fewer.
        const std::size_t files = filesinfolder();
        const RunResult r = run({"/e", "zdata_04.big", c.entry, c.file});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
        if (c.status == archivestatus::done) {
            EXPECT_EQ(readfile(dir.file("out.bin")), members[2].second) << c.what;
        } else {
            // A failure has to say something as well as return its status, and must leave no
            // partial output behind.
            EXPECT_FALSE(r.output.empty()) << c.what;
            EXPECT_EQ(filesinfolder(), files) << c.what << ": a file was left";
        }
        if (c.archive) {
            EXPECT_EQ(readfile(archive()), *c.archive) << c.what;
        }
    }
}

TEST_F(Nardex1, InsertReplacesOneMemberAndAddsWithC) {
    // With /c an existing member is still replaced, not added a second time. The new content is
    // 12345 bytes in place of 70000, so the members around it must survive a change of size.
    ASSERT_EQ(run({"/i", "zdata_04.big", "sub/kit.fsh", "new.bin", "/c"}).status, 0);
    EXPECT_EQ(extracted("sub/Kit.FSH"), readfile(dir.file("new.bin")));
    EXPECT_EQ(extracted("a.bin"), members[0].second);
    EXPECT_EQ(extracted("c.o"), members[2].second);

    // Here the name is not in the archive, and /c is what allows it to be added.
    ASSERT_EQ(run({"/i", "zdata_04.big", "added.fsh", "new.bin", "/c"}).status, 0);
    EXPECT_EQ(extracted("added.fsh"), readfile(dir.file("new.bin")));
    EXPECT_EQ(extracted("a.bin"), members[0].second);
}

TEST_F(Nardex1, RebuildKeepsEveryMember) {
    ASSERT_EQ(run({"/r", "zdata_04.big"}).status, 0);
    for (const auto& [name, bytes] : members) EXPECT_EQ(extracted(name), bytes) << name;
}

TEST_F(Nardex1, RebuildRewritesOnlyAnArchiveARewriteWouldChange) {
    // An inode number that changes shows that the file was replaced by a new one, even when the
    // bytes are equal.
    const auto inode = [&] {
        struct stat st {};
        ::stat(archive().c_str(), &st);
        return st.st_ino;
    };
    const Bytes canonical = readfile(archive());
    const auto before = inode();
    RunResult r = run({"/r", "zdata_04.big"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(inode(), before); // already compact: left alone
    EXPECT_EQ(readfile(archive()), canonical);
    EXPECT_EQ(r.output, "") << "no progress lines where nothing is written";

    Bytes gapped = canonical;
    gapped.insert(gapped.end(), 64, 0xEE); // bytes no member claims
    writefile(archive(), gapped);
    r = run({"/r", "zdata_04.big"});
    ASSERT_EQ(r.status, 0);
    // The 64 extra bytes are gone and the result equals the first archive, so a rebuild settles on
    // one form.
    EXPECT_EQ(readfile(archive()), canonical);
    EXPECT_EQ(r.output, "creating header\nwriting data\n") << "the progress lines once, for the one write";
}

TEST_F(Nardex1, RefusalsLeaveTheArchiveByteIdentical) {
    const Bytes before = readfile(archive());
    const std::vector<std::vector<std::string>> refused = {
        {"/i", "zdata_04.big", "a.bin", "missing.bin", "/c"}, // no input file
        {"/i", "zdata_04.big", "absent.fsh", "new.bin"},      // no such entry, no /c
        {"/x", "zdata_04.big"},                               // no such command
        {"/e", "zdata_04.big", "a.bin"},                      // too few words
    };
    // Taken once before the loop, as no refused command may add or remove a file.
    const std::size_t files = filesinfolder();
    for (const auto& words : refused) {
        const RunResult r = run(words);
        EXPECT_NE(r.status, 0) << words[0] << " " << words.back();
        EXPECT_FALSE(r.output.empty());
        EXPECT_EQ(readfile(archive()), before);
        EXPECT_EQ(filesinfolder(), files) << "a temporary file was left";
    }
}

TEST_F(Nardex1, AFailingWriteLeavesTheArchiveByteIdentical) {
    const Bytes before = readfile(archive());
    const std::size_t files = filesinfolder();
    // All three budgets are below the 12345 bytes of the new member, so the save cannot finish: 0
    // stops the first byte, the others stop it part way.
    for (std::size_t budget : {0u, 100u, 5000u}) {
        // Made anew in each round, because the budget is used up by the writes. It is declared
        // before the host that uses it, so it is destroyed later.
        nardex::test::FailingFileSystem failing(budget);
        nardex::test::CapturingConsole console;
        nardex::ScopedHost host(&failing, &console);
        // Called in-process, the failure arrives as an exception and not as an exit status.
        EXPECT_THROW(nardex1({"/i", archive(), "sub/kit.fsh", dir.file("new.bin"), "/c"}), nardex::FatalError)
            << budget;
        // Checked while the failing file system is still in place: neither the old bytes nor the
        // clean-up may depend on further writes succeeding.
        EXPECT_EQ(readfile(archive()), before);
        EXPECT_EQ(filesinfolder(), files) << "a temporary file was left";
    }
}

// The minikit import's lines, the second with two blanks before its last word (an empty word).
TEST(Nardex1Minikits, ExtractsATeamPackAndAMemberOutOfIt) {
    nardex::test::ScratchDir dir;
    // The test changes the archive later on, so it works on a copy of the demo data.
    std::filesystem::copy_file(demodatafolder() + "/gui/kits/kits.big", dir.file("kits.big"));
    const std::string folder = dir.path().string();
    ASSERT_EQ(runprogram(NARDEX1_EXE, {"/e", "kits.big", "data/gui/kits/k7.big", "k7.big"}, folder).status, 0);
    // The empty word stands where the output name is expected; the extraction must still succeed
    // and write k7.fsh.
    const RunResult r = runprogram(NARDEX1_EXE, {"/e", "k7.big", "k7.fsh", "", "k7.fsh"}, folder);
    ASSERT_EQ(r.status, 0) << r.output;
    const Bytes fsh = readfile(dir.file("k7.fsh"));
    // Byte 20 is read below, so the test stops here if the file is too short to have one.
    ASSERT_GT(fsh.size(), 20u);
    EXPECT_EQ(std::string(fsh.begin(), fsh.begin() + 4), "SHPI");
    EXPECT_EQ(fsh.size(), fsh[20] + 2 * 131200u); // team 7 has two minikits

    // Putting the pack back keeps the archive readable and its other packs whole.
    const RunResult put = runprogram(NARDEX1_EXE, {"/i", "kits.big", "data/gui/kits/k7.big", "k7.big", "/c"}, folder);
    ASSERT_EQ(put.status, 0) << put.output;
    // k1.big was not touched by the insertion; extracting it and then a member out of it shows
    // that both its place in the outer archive and its own directory are intact.
    ASSERT_EQ(runprogram(NARDEX1_EXE, {"/e", "kits.big", "data/gui/kits/k1.big", "k1.big"}, folder).status, 0);
    EXPECT_EQ(runprogram(NARDEX1_EXE, {"/e", "k1.big", "k1.const", "k1.const"}, folder).status, 0);
}

} // namespace
