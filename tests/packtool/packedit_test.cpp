// Pack writers, pack editing through the command line ("-p", "-p1", "-d") and raw extraction.
#include "faultlayer.h"
#include "packfixtures.h"
#include "testhost.h"

#include "codecs/compression.h"
#include "commands/handlers.h"
#include "containers/packedit.h"
#include "containers/scanners.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

using namespace nardex;
using namespace nardex::test;

namespace {

// Checks the pack writers byte by byte, then edits, extracts and lists packs, mostly by running
// whole command lines in a scratch folder. The usual path is to build a pack with a fixture, run
// runnardex, and compare the exit status, the printed text and the pack read back through contents
// or readbytes. Other tests drive PackEdit directly: open, change members, then rewrite. The
// commands use relative names, so each such test enters its scratch folder first. The failure
// cases compare the pack's old bytes and count the files in the folder, to show that nothing was
// half written or left behind.
class StringSink : public PackSink {
public:
    void write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    std::string bytes;
};

// Sizes 5, 8 and 3 show the padding: a member that needs some, one that already fills a multiple
// of 8, and a short last one. The deleted entry stands between kept ones, so a writer that counted
// it or left room for it would shift every later offset.
std::vector<packentry> fivebyeightbythree() {
    std::vector<packentry> entries(4);
    const char* names[] = {"x", "y", "gone", "z"};
    const char* bytes[] = {"55555", "88888888", "deleted", "333"};
    for (int i = 0; i < 4; ++i) {
        entries[i].name = names[i];
        entries[i].data = Buffer(bytes[i], bytes[i] + std::strlen(bytes[i]));
        entries[i].size = entries[i].data->size();
    }
    entries[2].deleted = true;
    return entries;
}

std::string written(void (*writer)(PackSink&, const std::vector<packentry>&, const MemberBytes&)) {
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    StringSink out;
    // The writer lays out the header and asks this callback for the bytes of a member when it is
    // due. Here they are already in memory, so the callback copies them out and reports success.
    writer(out, fivebyeightbythree(), [](const packentry& m, PackSink& o) {
        o.write(m.data->data(), m.data->size());
        return true;
    });
    return out.bytes;
}

// Builds strings that contain zero bytes, which a plain string literal would lose at the first
// zero.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

TEST(PackWriters, LayoutOfEachFormat) {
    // One FST record is 68 bytes: a 4-byte offset, low byte first, and a name filled up with zeros
    // to 64. Offset 276 is 0x114 and becomes 0x14, 1, 0, 0. Only two offset bytes are filled in,
    // enough for offsets below 65536.
    auto fstrecord = [](int offset, const std::string& name) {
        std::string r = bytes({offset & 0xFF, offset >> 8, 0, 0}) + name;
        r.resize(68, '\0');
        return r;
    };
    struct Case {
        const char* format;
        void (*writer)(PackSink&, const std::vector<packentry>&, const MemberBytes&);
        std::string expected;
    };
    // In BIGF and C0FB the first zero after a name ends it, and the two after "z" round the header
    // up, 46 to 48 and 30 to 32. The FST offsets follow from the sizes: 276 + 5 = 281, 281 + 8 =
    // 289, 289 + 3 = 292, and the closing record holds that end without a name.
    const Case cases[] = {
        // Header 16 + 3 * 10 = 46, rounded to 48; members at H, H + 8, H + 16; total H + 20.
        {"BIGF", writebigf,
         "BIGF" + bytes({0, 0, 0, 68, 0, 0, 0, 3, 0, 0, 0, 48}) + bytes({0, 0, 0, 48, 0, 0, 0, 5}) + "x" + bytes({0}) +
             bytes({0, 0, 0, 56, 0, 0, 0, 8}) + "y" + bytes({0}) + bytes({0, 0, 0, 64, 0, 0, 0, 3}) + "z" +
             bytes({0, 0, 0}) + "55555" + bytes({0, 0, 0}) + "88888888" + "333" + bytes({0})},
        // Header 6 + 3 * 8 = 30, rounded to 32, stored as H - 4.
        {"C0FB", writec0fb,
         bytes({0xC0, 0xFB, 0, 28, 0, 3}) + bytes({0, 0, 32, 0, 0, 5}) + "x" + bytes({0}) + bytes({0, 0, 40, 0, 0, 8}) +
             "y" + bytes({0}) + bytes({0, 0, 48, 0, 0, 3}) + "z" + bytes({0, 0, 0}) + "55555" + bytes({0, 0, 0}) +
             "88888888" + "333" + bytes({0})},
        // Four records (three members and the closing one); data from 4 + 68 * 4 = 276, unpadded.
        {"FST", writefst,
         bytes({4, 0, 0, 0}) + fstrecord(276, "x") + fstrecord(281, "y") + fstrecord(289, "z") + fstrecord(292, "") +
             "55555" + "88888888" + "333"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.writer), c.expected) << c.format;
}

TEST(PackWriters, FieldsTheFormatCannotHoldAreRefused) {
    std::vector<packentry> entries(1);
    // An FST name field has 64 bytes including an ending zero, so 63 characters is the longest
    // name and 64 is one too many. BIGF names have no fixed width.
    entries[0].name = std::string(64, 'n');
    EXPECT_THROW(checkpackfits(packkind::fst, entries), FatalError);
    EXPECT_NO_THROW(checkpackfits(packkind::bigf, entries));
    // One more than the three size bytes of C0FB can hold, 0xFFFFFF.
    entries[0].size = 0x1000000;
    EXPECT_THROW(checkpackfits(packkind::c0fb, entries), FatalError);
    // 65536 is one more than a 16-bit count can hold. The size goes back to zero before the check,
    // so the refusal cannot come from it.
    entries.resize(65536);
    entries[0].size = 0;
    EXPECT_THROW(checkpackfits(packkind::bigf, entries), FatalError);
}

using Contents = std::map<std::string, std::string>;

// Every member of the pack by name, read back through the scanners.
Contents contents(const std::string& path) {
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    Contents out;
    auto pack = openpack(path, keeporder);
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // so the null case is handled by hand.
    EXPECT_TRUE(pack);
    if (!pack) return out;
    for (listentry& e : pack->dir->entries) {
        auto data = loadlist(e);
        // Equal names would overwrite each other and the map sorts by name, so this shows neither
        // duplicates nor order. Tests that care about those compare the raw pack bytes.
        out[e.name] = std::string(data->begin(), data->end());
    }
    return out;
}

// Counts what lies directly in the folder; a subfolder counts as one entry, whatever it holds.
std::size_t filesin(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(PackEditing, ReplaceAddAndDeleteInEveryEditableFormat) {
    const Members members = {{"k12.fsh", "old-k"}, {"other.o", "88888888"}, {"keep.txt", "333"}};
    struct Format {
        const char* file;
        std::string (*build)(const Members&);
    };
    for (const Format& f : {Format{"k12.big", bigpack}, Format{"k12.viv", c0fbpack}, Format{"k12.fst", fstpack}}) {
        SCOPED_TRACE(f.file);
        ScratchDir dir;
        ScopedCwd cwd(dir.path());
        writebytes(f.file, f.build(members));
        // The file differs from the member "k12.fsh" in case only, so it must replace that member
        // and not be added beside it.
        writebytes("K12.FSH", "new kit bytes");
        std::filesystem::create_directory("sub");
        writebytes("sub/new.o", "added");
        std::string out;
        ASSERT_EQ(runnardex({"-p", f.file, "K12.FSH", "sub/new.o"}, out), 0) << out;
        // The expected text differs for FST in one place, the dots after "writing data".
        const bool fst = std::string(f.file).ends_with(".fst");
        // The total is the number of members before the edit: 3 here although one is added, and 4
        // in the deletion below although one goes.
        EXPECT_EQ(out, std::string("updating packfile '") + f.file + "'\nreplaced 'k12.fsh'\nadded 'sub/new.o'\n" +
                           "total 3, replaced 1, added 1\ncreating header\n" +
                           (fst ? "writing data....\n" : "writing data\n") + "packfile '" + f.file +
                           "' updated successfully\n");
        EXPECT_EQ(
            contents(f.file),
            (Contents{
                {"k12.fsh", "new kit bytes"}, {"other.o", "88888888"}, {"keep.txt", "333"}, {"sub/new.o", "added"}}));
        // Works on the pack that the first command wrote, so it also shows that an edited pack can
        // be edited again.
        ASSERT_EQ(runnardex({"-d", f.file, "OTHER.O"}, out), 0) << out;
        EXPECT_NE(out.find("total 4, deleted 1\n"), std::string::npos);
        EXPECT_EQ(contents(f.file),
                  (Contents{{"k12.fsh", "new kit bytes"}, {"keep.txt", "333"}, {"sub/new.o", "added"}}));
        // The three are the pack, the input file and the folder "sub".
        EXPECT_EQ(filesin(dir.path()), 3u) << "no temporary file stays behind";
    }
}

TEST(PackEditing, TemporaryNamesNeverMeetOtherFiles) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("k12.big", bigpack({{"a", "1"}}));
    // An unrelated file with the pack's base name and the extension ".tmp": a temporary name made
    // by swapping the extension would overwrite it.
    writebytes("k12.tmp", "unrelated");
    // A pack that itself ends in ".tmp", where the same scheme would make the temporary file and
    // the pack one file.
    writebytes("x.tmp", bigpack({{"a", "1"}, {"b", "2"}}));
    writebytes("a", "new");
    std::string out;
    ASSERT_EQ(runnardex({"-p", "k12.big", "a"}, out), 0) << out;
    ASSERT_EQ(runnardex({"-d", "x.tmp", "b"}, out), 0) << out;
    EXPECT_EQ(readbytes("k12.tmp"), "unrelated");
    EXPECT_EQ(readbytes("k12.big"), bigpack({{"a", "new"}}));
    EXPECT_EQ(readbytes("x.tmp"), bigpack({{"a", "1"}}));
    EXPECT_EQ(filesin(dir.path()), 4u);
}

TEST(PackEditing, ReplacedMembersKeepTheirPlaceAndName) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("t.big", bigpack({{"b.dat", "1"}, {"A.dat", "2"}, {"c.dat", "3"}}));
    writebytes("a.DAT", "new");
    std::string out;
    ASSERT_EQ(runnardex({"-p", "t.big", "a.DAT"}, out), 0) << out;
    // The raw bytes are compared because order matters here. The member stays second and keeps the
    // spelling "A.dat", not that of the file on the command line.
    EXPECT_EQ(readbytes("t.big"), bigpack({{"b.dat", "1"}, {"A.dat", "new"}, {"c.dat", "3"}}));
}

// A member named like the whole word (case and "/" or "\" aside) is replaced; only without one
// does the base name pick the member, and only without that is the file added.
TEST(PackEditing, TheWholeNameComesBeforeTheBaseName) {
    struct Case {
        const char* what;
        Members before;
        std::string word;
        std::string line;
        Contents after;
    };
    // In the second case "new.o" comes first in the pack and equals the base name, yet the later
    // "SUB\New.O" must win because it matches the whole word. A replaced member keeps its own
    // name, which is why the printed line shows the pack's spelling.
    const std::vector<Case> cases = {
        {"added before under the word",
         {{"k12.fsh", "k"}, {"sub/new.o", "v1"}},
         "sub/new.o",
         "replaced 'sub/new.o'",
         {{"k12.fsh", "k"}, {"sub/new.o", "file"}}},
        {"the whole name before an equal base name",
         {{"new.o", "top"}, {"SUB\\New.O", "v1"}},
         "sub/new.o",
         "replaced 'SUB\\New.O'",
         {{"new.o", "top"}, {"SUB\\New.O", "file"}}},
        {"the base name without a whole name",
         {{"k12.fsh", "k"}, {"new.o", "top"}},
         "sub/new.o",
         "replaced 'new.o'",
         {{"k12.fsh", "k"}, {"new.o", "file"}}},
        {"neither", {{"k12.fsh", "k"}}, "sub/new.o", "added 'sub/new.o'", {{"k12.fsh", "k"}, {"sub/new.o", "file"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ScopedCwd cwd(dir.path());
        writebytes("k.big", bigpack(c.before));
        std::filesystem::create_directory("sub");
        writebytes("sub/new.o", "file");
        std::string out;
        ASSERT_EQ(runnardex({"-p", "k.big", c.word}, out), 0) << out;
        // The printed line tells which member was picked, the contents below tell whose bytes
        // changed; together they exclude a right message about a wrong member.
        EXPECT_NE(out.find(c.line + "\n"), std::string::npos) << out;
        EXPECT_EQ(contents("k.big"), c.after);
    }
}

TEST(PackEditing, MinusPTwiceWithAFolderKeepsOneMemberWithTheSecondBytes) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("k.big", bigpack({{"k12.fsh", "k"}}));
    std::filesystem::create_directory("sub");
    std::string out;
    writebytes("sub/new.o", "first");
    // No member matches by whole or base name yet, so this run adds one named "sub/new.o", folder
    // included.
    ASSERT_EQ(runnardex({"-p", "k.big", "sub/new.o"}, out), 0) << out;
    writebytes("sub/new.o", "second");
    // A search by the base name "new.o" alone would miss the member added before and put in a
    // second one.
    ASSERT_EQ(runnardex({"-p", "k.big", "sub/new.o"}, out), 0) << out;
    EXPECT_NE(out.find("total 2, replaced 1, added 0\n"), std::string::npos) << out;
    EXPECT_EQ(readbytes("k.big"), bigpack({{"k12.fsh", "k"}, {"sub/new.o", "second"}}));
}

// Every refusal leaves the pack byte for byte as it was, and no temporary file.
TEST(PackEditing, RefusalsLeaveThePackUntouched) {
    const std::string pack = bigpack({{"a", "1"}, {"b", "22"}});
    struct Case {
        const char* what;
        std::string packbytes;
        std::vector<std::string> args;
        std::string message;
        std::size_t writebudget; // 0: no fault injected
    };
    // In the first case "a" exists and "nothere" does not, and "a" must still be there afterwards:
    // a deletion is done for all names or for none. The SHPI and MAS files are also called
    // "p.big", so it is their contents that get them refused.
    const std::vector<Case> cases = {
        {"missing -d name", pack, {"-d", "p.big", "a", "nothere"}, "can't find 'nothere'", 0},
        {"SHPI file",
         shpifile("GIMX", {{"0000", "x"}}),
         {"-p", "p.big", "f.bin"},
         "'p.big' is SHPI file, use -r/-rp to replace images",
         0},
        {"MAS pack", maspack({{"a", "1"}}), {"-d", "p.big", "a"}, "'p.big' is not supported packfile", 0},
        {"unreadable input", pack, {"-p", "p.big", "missing.bin"}, "couldn't open 'missing.bin' for reading\n", 0},
        {"failing write",
         pack,
         {"-p", "p.big", "f.bin"},
         "write error while writing to packfile (disk full?): No space left on device\n",
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ScopedCwd cwd(dir.path());
        writebytes("p.big", c.packbytes);
        writebytes("f.bin", "file");
        FailingFileSystem failing(c.writebudget);
        std::string out;
        // The failing file system is handed over only in the case that has a budget; the others
        // run without it.
        EXPECT_EQ(runnardex(c.args, out, c.writebudget ? &failing : nullptr), 1);
        // Some messages end in a newline of their own, and the report adds another, so those must
        // be followed by an empty line.
        EXPECT_NE(out.find("-- " + c.message + "\n"), std::string::npos) << out;
        EXPECT_EQ(readbytes("p.big"), c.packbytes);
        EXPECT_EQ(filesin(dir.path()), 2u);
    }
}

TEST(PackEditing, AFaultDuringTheRewriteLeavesThePackByteIdentical) {
    const std::string pack = bigpack({{"a", std::string(5000, 'a')}, {"b", std::string(7000, 'b')}});
    struct Case {
        FaultStep step;
        std::string message; // TEMP: the temporary file's name
    };
    // One case for each step of a rewrite, from making the temporary file to renaming it over the
    // pack. The old pack must survive a fault even in the last step.
    const Case cases[] = {
        {FaultStep::createTemp, "couldn't open 'p.big' for writing: Permission denied"}, // an unwritable folder
        {FaultStep::read, "read error while reading from packfile\n"},                   // the old pack read short
        {FaultStep::write, "write error while writing to packfile (disk full?): No space left on device\n"},
        {FaultStep::fsync, "write error while writing to packfile (disk full?): Input/output error\n"},
        {FaultStep::close, "write error while writing to packfile (disk full?): Input/output error\n"},
        {FaultStep::rename, "couldn't rename 'TEMP' -> 'p.big': Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScratchDir dir;
        ScopedCwd cwd(dir.path());
        writebytes("p.big", pack);
        writebytes("f.bin", "file");
        FaultLayer layer(c.step);
        // Declared after the layer it is given, so it is destroyed first at the end of each pass
        // and does not outlive that layer.
        durable::ScopedFileLayer installed(layer);
        std::string out;
        EXPECT_EQ(runnardex({"-p", "p.big", "f.bin"}, out), 1);
        std::string message = c.message;
        if (const std::size_t at = message.find("TEMP"); at != std::string::npos) {
            // Its name is made at random beside the pack.
            const std::string named = "./" + std::string(durable::tempPrefix) + "XXXXXX";
            const std::size_t start = out.find("-- " + message.substr(0, at));
            ASSERT_NE(start, std::string::npos) << out;
            // Skips "-- " and the text before the name. For "couldn't rename '" that text is 17
            // characters long, so the name starts 20 characters after the start of the match.
            const std::string temp = out.substr(start + 3 + at, named.size());
            EXPECT_TRUE(temp.starts_with(named.substr(0, named.size() - 6))) << temp;
            // With the real name filled in, the whole line can be compared like the messages of
            // the other steps.
            message.replace(at, 4, temp);
        }
        EXPECT_NE(out.find("-- " + message + "\n"), std::string::npos) << out;
        EXPECT_EQ(readbytes("p.big"), pack);
        // The pack and "f.bin" only: the temporary file is removed even when the rename was what
        // failed.
        EXPECT_EQ(filesin(dir.path()), 2u);
    }
}

TEST(PackEditing, CompressedPacksStayCompressedAndMinusP1CompressesNewFiles) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    const std::string plain = bigpack({{"a.o", "first member"}, {"b.o", "second"}});
    // The whole pack is compressed as one block, so its members can be seen only after unpacking.
    Buffer packed = compressstored(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    writebytes("p.big", std::string(packed.begin(), packed.end()));
    const std::string text(300, 'z');
    writebytes("a.o", text);
    // The two parts are joined at run time because in a single literal the "a" of "already" would
    // be read as another hex digit of the last escape.
    writebytes("pre.o", std::string("\x10\xFB") + "already");
    std::string out;
    ASSERT_EQ(runnardex({"-p1", "p.big", "a.o", "pre.o"}, out), 0) << out;
    const std::string result = readbytes("p.big");
    ASSERT_GE(result.size(), 2u);
    // The rewritten file starts with the same two bytes as compressed data, so the pack was
    // compressed again after the edit.
    EXPECT_EQ(result.substr(0, 2), "\x10\xFB");
    auto unpacked = decompressdata(reinterpret_cast<const std::uint8_t*>(result.data()), result.size());
    ASSERT_TRUE(unpacked);
    // Stored unpacked under a new name, so that the members can be read one by one through
    // PackEdit.
    writebytes("plain.big", std::string(unpacked->begin(), unpacked->end()));
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    auto edit = PackEdit::open("plain.big");
    ASSERT_TRUE(edit);
    // Gives the bytes as they stand in the pack, without decompressing them. The name must be that
    // of an existing member, since the result of find is used without a check.
    auto stored = [&](const char* name) {
        Buffer b = edit->readmember(*edit->find(name));
        return std::string(b.begin(), b.end());
    };
    // This member was not named on the command line, so it stays uncompressed even though "-p1"
    // was used.
    EXPECT_EQ(stored("b.o"), "second");
    EXPECT_EQ(stored("pre.o"), std::string("\x10\xFB") + "already") << "already compressed data stay as they are";
    const std::string a = stored("a.o");
    auto member = decompressdata(reinterpret_cast<const std::uint8_t*>(a.data()), a.size());
    ASSERT_TRUE(member);
    EXPECT_EQ(std::string(member->begin(), member->end()), text);
    EXPECT_EQ(runnardex({"-l", "plain.big"}, out), 0);
    EXPECT_NE(out.find("     300 a.o\n"), std::string::npos) << "listing shows the decompressed size";
}

TEST(PackEditing, UnknownDataEndsAfterTheScanMessage) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("p.big", "no pack at all");
    writebytes("f.bin", "x");
    std::string out;
    EXPECT_EQ(runnardex({"-p", "p.big", "f.bin"}, out), 1);
    // The text is compared whole: data that cannot be recognised end with this plain message,
    // without the "Fatal Error" block.
    EXPECT_EQ(out, "updating packfile 'p.big'\ncouldn't scan packfile 'p.big'\n");
    EXPECT_EQ(readbytes("p.big"), "no pack at all");
}

TEST(PackEditing, StreamsMembersOfAnApiEdit) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const std::string path = dir.file("t.big");
    // 3 * 2^20 bytes, 3 MiB, so the unchanged member is far larger than the others and must come
    // through the rewrite intact.
    std::string big(3 << 20, 'b');
    writebytes(path, bigpack({{"data\\Big.bin", big}, {"small", "s"}}));
    auto edit = PackEdit::open(path);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->kind(), packkind::bigf);
    // The word differs from "data\Big.bin" in case and in its slash. The default search keeps "/"
    // and "\" apart and finds nothing; the next call treats them as equal.
    EXPECT_EQ(edit->find("DATA/big.bin"), nullptr);
    packentry* m = edit->find("DATA/big.bin", NameMatch::slashesalike);
    ASSERT_NE(m, nullptr);
    Buffer read = edit->readmember(*m);
    EXPECT_EQ(std::string(read.begin(), read.end()), big);
    edit->setdata(*edit->find("small"), Buffer{'n', 'e', 'w'});
    edit->add("added", Buffer{'a'});
    edit->rewrite();
    // The replaced member keeps its place and the new one goes to the end.
    EXPECT_EQ(readbytes(path), bigpack({{"data\\Big.bin", big}, {"small", "new"}, {"added", "a"}}));
}

// The library says what an edit did and prints nothing; the commands print the lines.
TEST(PackEditing, PutAndRemoveSayWhatTheyDid) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const std::string path = dir.file("t.big");
    writebytes(path, bigpack({{"SUB\\New.O", "1"}, {"kit.fsh", "2"}, {"other", "3"}}));
    auto edit = PackEdit::open(path);
    ASSERT_TRUE(edit);
    // Drops whatever opening the pack printed, so that the check for an empty console below speaks
    // of put and remove alone.
    console.clear();
    struct Case {
        std::string word;
        std::string name;
        bool added;
    };
    // One word for each way put can go: a match of the whole name, a match of the base name after
    // a folder, and no match, where the word itself becomes the new name.
    for (const Case& c : std::vector<Case>{{"sub/new.o", "SUB\\New.O", false},
                                           {"folder\\KIT.FSH", "kit.fsh", false},
                                           {"folder/fresh.o", "folder/fresh.o", true}}) {
        const PackEdit::Put put = edit->put(c.word, Buffer{'x'}, false);
        EXPECT_EQ(put.name, c.name) << c.word;
        EXPECT_EQ(put.added, c.added) << c.word;
    }
    // The member is only marked here and stays findable until the rewrite, so removing it again
    // under another spelling still succeeds. An unknown name gives false and no error.
    EXPECT_TRUE(edit->remove("OTHER"));
    EXPECT_TRUE(edit->remove("other")) << "a member already marked counts again";
    EXPECT_FALSE(edit->remove("missing"));
    EXPECT_EQ(console.text(), "");
    edit->rewrite();
    EXPECT_EQ(readbytes(path), bigpack({{"SUB\\New.O", "x"}, {"kit.fsh", "x"}, {"folder/fresh.o", "x"}}));
}

TEST(Extraction, WritesEveryMemberAndRefusesNamesThatLeaveTheFolder) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    std::filesystem::create_directory("out");
    writebytes("p.big", bigpack({{"sub\\deep.o", "deep"}, {"../evil", "evil"}, {"/abs", "abs"}, {"Top", "top"}}));
    // Extraction runs one level down, so a member "../evil" that got through would land in the
    // scratch folder, where the checks below can see it.
    std::filesystem::current_path("out");
    std::string out;
    EXPECT_EQ(runnardex({"-u", "../p.big", "sub\\DEEP.o", "top"}, out), 0) << out;
    // The lines and the files use the names stored in the pack, not the spelling typed, and
    // "sub\deep.o" becomes a file in a folder "sub".
    EXPECT_EQ(out, "pack file '../p.big' opened\n       4 sub\\deep.o\n       3 Top\n");
    EXPECT_EQ(readbytes("sub/deep.o"), "deep");
    EXPECT_EQ(readbytes("Top"), "top");
    // Each name is asked for alone, so that the status and the message belong to that member.
    for (const char* name : {"../evil", "/abs"}) {
        EXPECT_EQ(runnardex({"-u", "../p.big", name}, out), 1);
        EXPECT_NE(out.find(std::string("-- couldn't open '") + name + "' for writing\n"), std::string::npos) << out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "evil"));
    EXPECT_FALSE(std::filesystem::exists("/abs"));
    // The pack and the folder "out"; anything else would have been written outside the extraction
    // folder.
    EXPECT_EQ(filesin(dir.path()), 2u);
    EXPECT_EQ(extractionpath("a\\b/c"), "a/b/c");
    // An empty result means refusal. "a/../b" is refused although it would end up inside the
    // folder, as is a name with a drive, one that ends in a slash or one that starts with either
    // kind of slash.
    for (const char* bad : {"", "c:x", "a/../b", "..", "a/", "\\x"}) EXPECT_EQ(extractionpath(bad), "") << bad;
}

TEST(Extraction, NeverWritesThroughALinkAlreadyAtTheMembersPath) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    namespace fs = std::filesystem;
    fs::create_directories("out");
    fs::create_directories("elsewhere");
    writebytes("p.big",
               bigpack({{"sub\\deep.o", "deep"},
                        {"dangling", "dang"},
                        {"kit.fsh", shpifile("GIMX", {{"s/00", shpirecord(0x7D, 2, 1, std::string(8, 'p'))}})}}));
    fs::current_path("out");
    // A relative link is resolved from the folder it lies in, "out", so it leads to the
    // "elsewhere" folder beside it.
    fs::create_directory_symlink("../elsewhere", "sub"); // a linked subfolder
    // Its target does not exist, so a test for an existing file would see nothing there, while an
    // ordinary open for writing would follow the link and create "made".
    fs::create_symlink("../elsewhere/made", "dangling"); // a link to nothing yet
    fs::create_directory_symlink("../elsewhere", "s");   // the folder of a picture
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The third case takes the other way of writing files, a picture exported from inside a packed
    // image file, and fails with that command's own message.
    const Case cases[] = {
        {{"-u", "../p.big", "sub\\deep.o"}, "couldn't open 'sub\\deep.o' for writing"},
        {{"-u", "../p.big", "dangling"}, "couldn't open 'dangling' for writing"},
        {{"-ebmp", "../p.big\\kit.fsh"}, "image 's/00' write failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string out;
        EXPECT_EQ(runnardex(c.args, out), 1);
        EXPECT_NE(out.find("-- " + c.message + "\n"), std::string::npos) << out;
    }
    // An error message alone would not prove that nothing was written first; the empty target
    // folder does.
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

TEST(Listing, ShowsSizesAndPictureDetails) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("p.big", bigpack({{"kit.fsh", shpifile("GIMX", {{"0000", shpirecord(0x7D, 2, 1, std::string(8, 'p'))}})},
                                 {"a.o", "12345"}}));
    std::string out;
    EXPECT_EQ(runnardex({"-l", "-real", "p.big"}, out), 0);
    // "a.o" is stored second but listed first, so the listing is sorted by name and does not
    // follow the pack's order.
    EXPECT_EQ(out, "pack file 'p.big' opened\nDirectory 'p.big'\n       5 a.o\n      48 kit.fsh\n");
    // Each run replaces the text in out, which is why whole outputs can be compared with one
    // string reused throughout.
    EXPECT_EQ(runnardex({"-list", "p.big\\kit.fsh"}, out), 0);
    EXPECT_EQ(out, "pack file 'p.big' opened\nDirectory 'p.big\\kit.fsh'\n      24 0000 2*1 (GIMX)\n");
    EXPECT_EQ(runnardex({"-ebmp", "p.big", "A.O"}, out), 1);
    // The member is named before its type is checked, so the size line appears although no file is
    // written.
    EXPECT_EQ(out, "pack file 'p.big' opened\n       5 a.o\nNot an image file!\n");
    EXPECT_FALSE(std::filesystem::exists("a.o"));
    EXPECT_EQ(runnardex({"-l", "nothing.big"}, out), 1);
    EXPECT_EQ(out, "***********\nFatal Error\n***********\n-- couldn't open pack file 'nothing.big'\n\n");
    // The file opens but is no pack. Extraction then prints one line more than listing does, that
    // the directory could not be loaded, and both end with status 1.
    writebytes("s.big", "SCHl sound");
    EXPECT_EQ(runnardex({"-u", "s.big"}, out), 1);
    EXPECT_EQ(out, "pack file 's.big' opened\ncouldn't scan packfile 's.big'\nCouldn't load directory 's.big'\n");
    EXPECT_EQ(runnardex({"-l", "s.big"}, out), 1);
    EXPECT_EQ(out, "pack file 's.big' opened\ncouldn't scan packfile 's.big'\n");
}

// The command table: first match decides, option words stand anywhere, minimum word counts.
TEST(Dispatch, CommandsWithTheirMinimumWords) {
    ScratchDir dir;
    ScopedCwd cwd(dir.path());
    writebytes("p.big", bigpack({{"a", "1"}}));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    // Status 2 means that the words fit no command, 1 that a command ran and failed or matched
    // nothing, 0 success. "-d" runs with the pack alone, while "-p1" needs an input file too. The
    // missing palette is reported before the missing "kit.fsh", so it is opened first, and a
    // "-pal" with nothing after it is taken as the pack name. The cases share one folder and run
    // in order.
    const std::vector<Case> cases = {
        {{"-patch", "x"}, 1, "not implemented yet\n"},
        {{"-r", "-pal", "missing.pal", "kit.fsh", "a.bmp"}, 1, "couldn't open palette file 'missing.pal'\n"},
        {{"-LIST", "p.big", "-notrans"}, 0, "pack file 'p.big' opened\nDirectory 'p.big'\n       1 a\n"},
        {{"-unpack", "-real", "p.big", "A"}, 0, "pack file 'p.big' opened\n       1 a\n"},
        {{"-e", "p.big", "nothing"}, 1, "pack file 'p.big' opened\n"},
        {{"-u", "p.big", "nothing", "-real"}, 1, "pack file 'p.big' opened\n"},
        {{"-egif", "p.big", "a"}, 1, "pack file 'p.big' opened\n       1 a\nNot an image file!\n"},
        {{"-d", "p.big"},
         0,
         "deletes files from packfile 'p.big'\ntotal 1, deleted 0\ncreating header\nwriting data\n"
         "packfile 'p.big' updated successfully\n"},
        {{"-p1", "p.big"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-makepatch", "info.txt", "out.big"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-Compress", "p.big"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-face", "game"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-rp", "kit.fsh", "a.bmp"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-C1p", "kit.fsh", "new.fsh", "a.bmp"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-c", "-pal", "missing.pal"}, 1, "couldn't open palette file 'missing.pal'\n"},
        {{"-extract", "-pal"}, 1, "***********\nFatal Error\n***********\n-- couldn't open pack file '-pal'\n\n"},
        {{"-x", "p.big"}, 2, "\nunknown command or not enough parameters\n"},
        {{"-extractgif"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(runnardex(c.args, out), c.status) << c.args[0];
        // The usage text is long, so for a single word only its version line is looked for.
        if (c.args.size() > 1) {
            EXPECT_EQ(out, c.output) << c.args[0];
        } else {
            EXPECT_NE(out.find(" NARDEX 0.58"), std::string::npos) << "one word prints the usage";
        }
    }
    // Written by the "-unpack" case, which asked for "A" and got the file under the member's own
    // name.
    EXPECT_EQ(readbytes("a"), "1");
}

} // namespace
