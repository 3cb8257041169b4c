// The patch maker ("-makepatch"): the patch-infofile reader, a whole run over two tiny packs and
// their references, and runs that must stop or skip without leaving files behind.
#include "codecs/compression.h"
#include "commands/patchinfo.h"
#include "packfixtures.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace nardex;
using namespace nardex::test;
namespace fs = std::filesystem;

namespace {

struct InfoCase {
    const char* text;
    const char* message;
    std::vector<std::string> packs;
};

TEST(PatchInfo, MessageAndPackLines) {
    const InfoCase cases[] = {
        {"ignored\n!message\nHello \nworld\n!message\na.big\nsub\\b.big\n", "Hello world", {"a.big", "sub\\b.big"}},
        // Runs of CR and LF are one break; comments go anywhere, also inside the message.
        {"!message\r\n\r\nA\r\n;note\r\n#note\r\nB\r\n!MESSAGE\r\n\r\n\r\np.big\r\n", "AB", {"p.big"}},
        // A leading break is one empty line; a last line and a last comment need no break.
        {"\n!message\n!Message\n;c\np.big", "", {"p.big"}},
        {"!message\nm\n!message\np.big\n# closing comment", "m", {"p.big"}},
        // Long lines are kept whole.
        {"!message\nm\n!message\n"
         "0123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789012345678901234567890123456789.big",
         "m",
         {"0123456789012345678901234567890123456789012345678901234567890123456789"
          "0123456789012345678901234567890123456789.big"}},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.text);
        const PatchInfo info = readpatchinfo(c.text);
        EXPECT_EQ(info.message, c.message);
        EXPECT_EQ(info.packs, c.packs);
    }
}

TEST(PatchInfo, MissingMessageLinesAreSyntaxErrors) {
    for (const char* text : {"", "a.big\n", "!message\nno end\n", "!message", " !message\nx\n!message\n"}) {
        SCOPED_TRACE(text);
        try {
            readpatchinfo(text);
            ADD_FAILURE() << "accepted";
        } catch (const FatalError& e) {
            EXPECT_STREQ(e.what(), "patch-infofile syntax error");
        }
    }
}

TEST(PatchInfo, ReadLineGivesTheLeadingEmptyLineOnly) {
    const std::string text = "\r\n\r\nfirst\n\n;skip\nsecond";
    std::size_t cursor = 0;
    EXPECT_EQ(readinfoline(text, cursor), "");
    EXPECT_EQ(readinfoline(text, cursor), "first");
    EXPECT_EQ(readinfoline(text, cursor), "second");
    EXPECT_EQ(readinfoline(text, cursor), std::nullopt);
}

// A BIG read back field by field: name, directory size and the bytes at its offset.
struct BigEntry {
    std::string name;
    std::uint32_t offset;
    std::uint32_t size;
    std::string data;
};

std::uint32_t be(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<unsigned char>(s[at + 3]);
}

std::vector<BigEntry> bigentries(const std::string& big) {
    EXPECT_EQ(big.substr(0, 4), "BIGF");
    EXPECT_EQ(be(big, 4), big.size()); // the total size is the file's length
    std::vector<BigEntry> out;
    std::size_t at = 16;
    for (std::uint32_t i = 0, n = be(big, 8); i < n; ++i) {
        BigEntry e;
        e.offset = be(big, at);
        e.size = be(big, at + 4);
        e.name = big.c_str() + at + 8;
        at += 8 + e.name.size() + 1;
        e.data = big.substr(e.offset, e.size);
        out.push_back(e);
    }
    EXPECT_LE(at, be(big, 12));
    EXPECT_EQ(be(big, 12) % 4, 0u);
    return out;
}

std::string pad4(std::string s) {
    s.resize((s.size() + 3) & ~std::size_t{3}, '\0');
    return s;
}

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// Packs in the current folder and their references under "ref/", each under 100 bytes padded up.
class PatchRun : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedCwd cwd{dir.path()};

    void SetUp() override { fs::create_directories(dir.path() / "ref"); }

    void pack(const std::string& name, const Members& current, const Members& reference) {
        writebytes(dir.file(name), bigpack(current));
        writebytes(dir.file("ref/" + name), bigpack(reference));
    }
    void info(const std::string& packs) { writebytes(dir.file("info.txt"), "!message\nNew kits \n!message\n" + packs); }
    int run(std::string& output, FileSystem* files = nullptr) {
        return runnardex({"-makepatch", "info.txt", "patch.big", "ref/"}, output, files);
    }
};

const std::string filler(120, 'f');

std::string kitfile(const Members& images) {
    return shpifile("GIMX", images, 8);
}

TEST_F(PatchRun, NewAndChangedMembersAndTheChangedImagesOfAnShpiFile) {
    const std::string oldkit = kitfile({{"0000", "same image 0"}, {"0001", "old image 1"}, {"0002", "gone"}});
    const std::string newkit = kitfile({{"0000", "same image 0"}, {"0001", "new image 1!"}, {"0003", "added 3"}});
    pack("kits.big", {{"a.bin", "changed"}, {"kit.fsh", newkit}, {"new.o", "brand new"}, {"same", filler}},
         {{"a.bin", "original"}, {"KIT.FSH", oldkit}, {"same", filler}});
    pack("plain.big", {{"only", filler}}, {{"only", filler}});
    pack("added.big", {{"x", filler}, {"y", "new"}}, {{"x", filler}});
    info("kits.big\nplain.big\nadded.big\n");
    const std::set<std::string> before = listing(dir.path());
    std::string out;
    ASSERT_EQ(run(out), 0) << out;

    EXPECT_NE(out.find("scanning original file '.\\kits.big'\n'.\\kits.big\\a.bin' size 7 added\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("creating patch file 'kits.big#1000.tmp' (3 entries)\npatch file created successfully\n"
                       "3 different files/images\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("scanning original file '.\\plain.big'\nno differences found\n"), std::string::npos) << out;
    // A pack whose only difference is a new member goes into the patch and says so.
    EXPECT_NE(out.find("creating patch file 'added.big#1002.tmp' (1 entries)\npatch file created successfully\n"
                       "1 different files/images\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("creating patch file 'patch.big' (3 entries)\npatch file created successfully\n"),
              std::string::npos);

    const auto outer = bigentries(readbytes(dir.file("patch.big")));
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_EQ(outer[0].name, "kits.big");
    EXPECT_EQ(outer[1].name, "added.big");
    EXPECT_EQ(outer[2].name, "#README.TXT");
    EXPECT_EQ(outer[2].data, "New kits ");
    EXPECT_EQ(outer[2].size, 9u); // the message entry is not padded
    EXPECT_EQ(outer[2].offset + outer[2].size, readbytes(dir.file("patch.big")).size());

    const auto kits = bigentries(outer[0].data);
    ASSERT_EQ(kits.size(), 3u);
    EXPECT_EQ(kits[0].name, "a.bin");
    EXPECT_EQ(kits[0].size, 8u); // 7 bytes padded to 4
    EXPECT_EQ(kits[0].data, pad4("changed"));
    EXPECT_EQ(kits[1].name, "kit.fsh");
    // Only the changed and the new image, back to back, with the changed file's directory id.
    const std::string reduced = "SHPI" + le32(16 + 16 + 12 + 7) + le32(2) + "GIMX" + "0001" + le32(32) + "0003" +
                                le32(44) + "new image 1!" + "added 3";
    EXPECT_EQ(kits[1].data, pad4(reduced));
    EXPECT_EQ(kits[2].name, "new.o");
    EXPECT_EQ(kits[2].data, pad4("brand new"));
    const auto added = bigentries(outer[1].data);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].name, "y");

    // No temporary file or folder is left.
    std::set<std::string> after = listing(dir.path());
    after.erase("patch.big");
    EXPECT_EQ(after, before);
}

TEST_F(PatchRun, AChangedGapIsKeptUnderItsName) {
    std::string oldkit = kitfile({{"0000", "image"}});
    std::string newkit = oldkit;
    newkit[16 + 8] = 'G'; // a byte of the gap before the first record
    pack("kits.big", {{"kit.fsh", newkit}, {"pad", filler}}, {{"kit.fsh", oldkit}, {"pad", filler}});
    info("kits.big\n");
    std::string out;
    ASSERT_EQ(run(out), 0) << out;
    const auto kits = bigentries(bigentries(readbytes(dir.file("patch.big")))[0].data);
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].data,
              pad4("SHPI" + le32(16 + 8 + 8) + le32(1) + "GIMX" + "----" + le32(24) + "G" + std::string(7, '\0')));
}

TEST_F(PatchRun, APackStoredCompressedIsComparedByItsMembers) {
    const std::string plain = bigpack({{"a", "changed!"}, {"pad", filler}});
    const Buffer packed = compressdata(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    pack("kits.big", {}, {{"a", "original"}, {"pad", filler}});
    writebytes(dir.file("kits.big"), std::string(packed.begin(), packed.end()));
    info("kits.big\n");
    std::string out;
    ASSERT_EQ(run(out), 0) << out;
    const auto kits = bigentries(bigentries(readbytes(dir.file("patch.big")))[0].data);
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].name, "a");
    EXPECT_EQ(kits[0].data, "changed!");
}

TEST_F(PatchRun, NothingChangedWritesNoPatch) {
    pack("kits.big", {{"a", filler}}, {{"A", filler}});
    info("kits.big\nmissing.big\n");
    writebytes(dir.file("patch.big"), "older patch");
    std::string out;
    EXPECT_EQ(run(out), 1) << out;
    EXPECT_NE(
        out.find("scanning original file '.\\missing.big'\nCouldn't open '.\\missing.big'\nno differences found\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("creating patch file"), std::string::npos) << out;
    EXPECT_EQ(readbytes(dir.file("patch.big")), "older patch");
}

TEST_F(PatchRun, SkippedPacksSayWhy) {
    writebytes(dir.file("small.big"), "BIGF");
    writebytes(dir.file("text.big"), std::string(200, 't'));
    writebytes(dir.file("noref.big"), bigpack({{"a", filler}}));
    pack("kits.big", {{"a", filler}, {"b", "new"}}, {{"a", filler}});
    info("small.big\ntext.big\nnoref.big\nkits.big\n");
    std::string out;
    // The patch holds what could be compared; the run says it is incomplete.
    EXPECT_EQ(run(out), 1) << out;
    EXPECT_EQ(bigentries(readbytes(dir.file("patch.big")))[0].name, "kits.big");
    EXPECT_NE(out.find("'.\\small.big'\ntoo small, ignored\nno differences found\n"), std::string::npos) << out;
    EXPECT_NE(out.find("'.\\text.big'\nnot BIGF or C0FB pack file or compressed file, ignored\n"), std::string::npos);
    EXPECT_NE(out.find("Couldn't load 'ref/noref.big'\nno differences found\n"), std::string::npos) << out;
}

// Pack lines and the folder may be written with "\\" between folders; messages name the packs
// as the info file and the command line write them.
TEST_F(PatchRun, BackslashedFoldersAreFoldersAndNamedAsWritten) {
    fs::create_directories(dir.path() / "sub");
    fs::create_directories(dir.path() / "ref" / "sub");
    writebytes(dir.file("sub/kits.big"), bigpack({{"a", filler}, {"b", "new"}}));
    writebytes(dir.file("ref/sub/kits.big"), bigpack({{"a", filler}}));
    writebytes(dir.file("sub/noref.big"), bigpack({{"a", filler}}));
    info("sub\\kits.big\nsub\\noref.big\n");
    std::string out;
    EXPECT_EQ(runnardex({"-makepatch", "info.txt", "patch.big", "ref\\"}, out), 1) << out;
    EXPECT_NE(out.find("scanning original file '.\\sub\\kits.big'\n'.\\sub\\kits.big\\b' size 3 added\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Couldn't load 'ref\\sub\\noref.big'\n"), std::string::npos) << out;
    EXPECT_EQ(bigentries(readbytes(dir.file("patch.big")))[0].name, "sub\\kits.big");
}

TEST_F(PatchRun, ShpiFileAgainstAnotherKindStops) {
    pack("kits.big", {{"kit.fsh", kitfile({{"0000", "image"}})}, {"a", filler}},
         {{"kit.fsh", "not an image collection"}, {"a", filler}});
    pack("other.big", {{"b", "new"}, {"a", filler}}, {{"a", filler}});
    info("other.big\nkits.big\n");
    const std::set<std::string> before = listing(dir.path());
    std::string out;
    EXPECT_EQ(run(out), 1);
    EXPECT_NE(out.find("-- SHPI-file mismatch kit.fsh and kit.fsh\n"), std::string::npos) << out;
    // The files the run made before it stopped are gone with it.
    EXPECT_EQ(listing(dir.path()), before);
}

TEST_F(PatchRun, MemberNamesNeverBecomePaths) {
    pack("kits.big", {{"../outside", "x"}, {"/tmp/abs", "y"}, {"a", filler}}, {{"a", filler}});
    info("kits.big\n");
    const std::set<std::string> before = listing(dir.path());
    std::string out;
    ASSERT_EQ(run(out), 0) << out;
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside"));
    std::set<std::string> after = listing(dir.path());
    after.erase("patch.big");
    EXPECT_EQ(after, before);
    const auto kits = bigentries(bigentries(readbytes(dir.file("patch.big")))[0].data);
    ASSERT_EQ(kits.size(), 2u);
    EXPECT_EQ(kits[0].name, "../outside");
    EXPECT_EQ(kits[1].name, "/tmp/abs");
}

TEST_F(PatchRun, AWriteFailureKeepsTheOldPatch) {
    pack("kits.big", {{"a", std::string(200, 'n')}}, {{"a", std::string(200, 'o')}});
    info("kits.big\n");
    writebytes(dir.file("patch.big"), "older patch");
    const std::set<std::string> before = listing(dir.path());
    // Enough for the member's file and the pack's patch, not for the patch file.
    FailingFileSystem files(200 + 240 + 100);
    std::string out;
    EXPECT_EQ(run(out, &files), 1);
    EXPECT_NE(out.find("-- couldn't write 'patch.big'\n"), std::string::npos) << out;
    EXPECT_EQ(readbytes(dir.file("patch.big")), "older patch");
    EXPECT_EQ(listing(dir.path()), before);
}

TEST_F(PatchRun, APatchFileThatCannotBeWrittenIsNamedAndNothingStays) {
    pack("kits.big", {{"a", std::string(200, 'n')}}, {{"a", std::string(200, 'o')}});
    info("kits.big\n");
    fs::create_directory(dir.file("patch.big"));
    const std::set<std::string> before = listing(dir.path());
    std::string out;
    EXPECT_EQ(run(out), 1);
    EXPECT_NE(out.find("-- couldn't open 'patch.big' for writing: Is a directory\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_directory(dir.file("patch.big")));
    EXPECT_EQ(listing(dir.path()), before);
}

TEST(PatchCommand, MissingInfoFile) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    std::string out;
    EXPECT_EQ(runnardex({"-makepatch", "none.txt", "patch.big", "ref/"}, out), 1);
    EXPECT_NE(out.find("-- couldn't open patch-infofile 'none.txt'\n"), std::string::npos) << out;
    EXPECT_EQ(runnardex({"-makepatch", "none.txt", "patch.big"}, out), 2);
}

} // namespace
