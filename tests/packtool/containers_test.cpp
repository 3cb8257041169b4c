// Nested container I/O, the directory scanners and openpack, on tiny packs built in code.
#include "packfixtures.h"
#include "testhost.h"

#include "codecs/compression.h"
#include "containers/packrecords.h"
#include "containers/scanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

using namespace nardex;
using namespace nardex::test;

namespace {

using Row = std::tuple<std::string, std::uint64_t, std::uint64_t, std::string, EntryKind, int, int>;

// Flattens a directory into tuples so that a whole listing compares in one EXPECT_EQ. Parent, path
// and pixel class are not part of a row and need checks of their own.
std::vector<Row> rows(const ListDir& dir) {
    std::vector<Row> out;
    for (const listentry& e : dir.entries)
        out.emplace_back(e.name, e.offset, e.size, e.type, e.kind, e.width, e.height);
    return out;
}

struct ScanCase {
    const char* format;
    std::string file;
    std::string bytes;
    std::vector<Row> expected; // sorted by name
};

// Stored order is "b" then "A", the reverse of the sorted listing, so the expected rows show the
// higher offset first. In the BIG pack, for example, 16 header bytes and two 10-byte entries put
// "b" at 36; it ends at 41 and "A" starts at 44.
const Members two = {{"b", "hello"}, {"A", "12345678"}};

TEST(Scanners, EveryFormatListsItsEntries) {
    const std::string orip = oripobject("obj", {"r2", "r1"});
    // A SHPI record is a 16-byte header plus its pixels, so these 8 pixel bytes give the size of
    // 24 seen in the expected rows. In the GIMX case the header and two directory entries end at
    // 32, the 8 bytes before the first record are listed as an entry named "----", and the records
    // follow at 40 and 64.
    const std::string truecolour = shpirecord(0x7D, 2, 1, std::string(8, 'p'));
    const std::string palette = shpirecord(0x2A, 2, 1, std::string(8, 'q'));
    const std::vector<ScanCase> cases = {
        {"BIGF",
         "t.big",
         bigpack(two),
         {{"A", 44, 8, "----", EntryKind::plain, -1, -1}, {"b", 36, 5, "----", EntryKind::plain, -1, -1}}},
        {"C0FB",
         "t.viv",
         c0fbpack(two),
         {{"A", 32, 8, "----", EntryKind::plain, -1, -1}, {"b", 24, 5, "----", EntryKind::plain, -1, -1}}},
        {"FST",
         "t.fst",
         fstpack(two),
         {{"A", 213, 8, "----", EntryKind::plain, -1, -1}, {"b", 208, 5, "----", EntryKind::plain, -1, -1}}},
        {"MAS",
         "t.mas",
         maspack(two),
         {{"A", 77, 8, "----", EntryKind::plain, -1, -1}, {"b", 72, 5, "----", EntryKind::plain, -1, -1}}},
        {"APUK",
         "t.apk",
         apukpack(two),
         {{"A", 101, 8, "----", EntryKind::plain, -1, -1}, {"b", 96, 5, "----", EntryKind::plain, -1, -1}}},
        {"QPP",
         "t.QPP",
         qpppack({{"pic1", "hello"}, {"!pal", "12345678"}}),
         {{"!pal", 27, 8, "!pal", EntryKind::plain, 0, 0}, {"pic1", 22, 5, "pic1", EntryKind::image, 0, 0}}},
        {"ORIP",
         "t.o",
         orip,
         {{"obj", 0, orip.size(), "ORIP", EntryKind::whole, 0, 0},
          {"r1", 0, 0, "ORIP", EntryKind::plain, 0, 0},
          {"r2", 0, 0, "ORIP", EntryKind::plain, 0, 0}}},
        {"SHPI",
         "t.fsh",
         shpifile("GIMX", {{"0000", truecolour}, {"!pal", palette}}, 8),
         {{"!pal", 64, 24, "GIMX", EntryKind::plain, -1, -1},
          {"----", 32, 8, "", EntryKind::plain, -1, -1},
          {"0000", 40, 24, "GIMX", EntryKind::image, 2, 1}}},
        {"SHPI other id",
         "u.fsh",
         shpifile("ABCD", {{"0000", truecolour}}),
         {{"0000", 24, 24, "ABCD", EntryKind::plain, 2, 1}}},
        {"QPP empty", "e.ppv", "abcd", {}},
    };
    ScratchDir dir;
    // The console is declared before the host that is given its address, so it is destroyed after
    // it. Keep this order in every test here.
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.format);
        writebytes(dir.file(c.file), c.bytes);
        auto pack = openpack(dir.file(c.file), 0);
        ASSERT_TRUE(pack);
        // Flag 0 asks for the sorted listing, so the expected rows must be in comparenames order,
        // not in file order.
        EXPECT_EQ(rows(*pack->dir), c.expected);
        // Top-level entries point back to the root object owned by the pack, so they are usable
        // only while the pack is alive.
        for (const listentry& e : pack->dir->entries) EXPECT_EQ(e.parent, pack->root.get());
    }
}

TEST(Scanners, ShpiImagesKnowTheirPixelClass) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    // The names are padded to four characters. The 0x7B record holds one byte for each of its 4 x
    // 2 pixels, the 0x7F record three bytes for its single pixel.
    writebytes(dir.file("k.fsh"), shpifile("FACE", {{"idx ", shpirecord(0x7B, 4, 2, std::string(8, 1))},
                                                    {"rgb ", shpirecord(0x7F, 1, 1, "abc")}}));
    auto pack = openpack(dir.file("k.fsh"), 0);
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->dir->entries.size(), 2u);
    EXPECT_EQ(pack->dir->entries[0].pixels, PixelClass::indexed);
    EXPECT_EQ(pack->dir->entries[1].pixels, PixelClass::truecolour);
}

TEST(Scanners, SoundDataAndUnknownDataHaveNoDirectory) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    for (const char* bytes : {"SCHl....", "BNKl....", "nothing known here"}) {
        writebytes(dir.file("s.big"), bytes);
        // Data without a directory gives a null result and a console message, not an exception.
        EXPECT_FALSE(openpack(dir.file("s.big"), 0));
    }
    EXPECT_NE(console.text().find("couldn't scan packfile '" + dir.file("s.big") + "'\n"), std::string::npos);
}

// Directories that claim more than their container holds are refused, never read past its end.
TEST(Scanners, HostileDirectoriesAreRefused) {
    // 5000 entries of at least 8 bytes each cannot fit in a 100-byte file.
    std::string bigcount = "BIGF" + be32(100) + be32(5000) + be32(16);
    bigcount.resize(100, 'x');
    // 16 header bytes, 8 bytes of offset and size and a 16-character name fill the 40 bytes
    // exactly, so the file ends before any terminating zero.
    const std::string unterminated = "BIGF" + be32(40) + be32(1) + be32(40) + be32(0) + be32(0) + "name-without-end";
    std::string pastend = bigpack(two);
    // Byte 16 is the first entry's offset, right after the BIG header; 1000 lies far outside this
    // small pack.
    pastend.replace(16, 4, be32(1000));
    std::string descending = qpppack({{"aaaa", "12345"}, {"bbbb", "678"}});
    // Bytes 14 and 18 now hold 4 and then 1, a falling pair where rising values are needed.
    descending.replace(6 + 8, 4, le32(4));
    descending.replace(6 + 12, 4, le32(1));
    std::string shpitotal = shpifile("GIMX", {{"0000", shpirecord(0x7D, 1, 1, "abcd")}});
    // A total of 10 is smaller than the 16-byte SHPI header itself.
    shpitotal.replace(4, 4, le32(10));
    std::string fstbackwards = fstpack(two);
    // The second 68-byte record starts at 72. Its first field becomes 100, below the 208 at which
    // the first member's data starts.
    fstbackwards.replace(4 + 68, 4, le32(100));
    // The file is only 32 bytes long, and a count this large overflows signed 32-bit arithmetic as
    // soon as it is multiplied by an entry size.
    std::string apukcount = "APUK" + le32(0x7FFFFFFF) + std::string(24, '\0');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"count.big", bigcount},  {"name.big", unterminated},
        {"extent.big", pastend},  {"d.qpp", descending},
        {"total.fsh", shpitotal}, {"back.fst", fstbackwards},
        {"count.apk", apukcount}, {"orip.o", "ORIP" + std::string(8, '\0') + le32(1000)},
    };
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writebytes(dir.file(name), bytes);
        EXPECT_FALSE(openpack(dir.file(name), 0));
    }
}

TEST(Openpack, ReachesNestedContainersByBackslashPaths) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const std::string deep = shpifile("GIMX", {{"0000", shpirecord(0x7D, 1, 1, "abcd")}});
    const std::string inner = bigpack({{"deep.fsh", deep}, {"z", "zz"}});
    writebytes(dir.file("pack.big"), bigpack({{"Inner.big", inner}, {"a", "1"}}));
    const std::string base = dir.file("pack.big");

    // Each backslash steps into a container. "inner.BIG" finds "Inner.big" because names compare
    // without case, yet the entries keep their stored spelling, as the parent checks show.
    auto pack = openpack(base + "\\inner.BIG\\deep.fsh", 0);
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->dir->entries.size(), 1u);
    listentry& image = pack->dir->entries[0];
    EXPECT_EQ(image.name, "0000");
    EXPECT_EQ(image.parent->name, "deep.fsh");
    EXPECT_EQ(image.parent->parent->name, "Inner.big");
    // However deep the entry lies, its path is the outermost file on disk; the way down is held in
    // the parent chain.
    EXPECT_EQ(image.path, base);
    auto bytes = loadlist(image);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), shpirecord(0x7D, 1, 1, "abcd"));
    // Only the disk file is announced, once; opening the nested levels prints nothing.
    EXPECT_EQ(console.text(), "pack file '" + base + "' opened\n");

    console.clear();
    EXPECT_FALSE(openpack(base + "\\missing.fsh", 0));
    EXPECT_EQ(console.text(), "pack file '" + base + "' opened\ncouldn't find 'missing.fsh' inside '" + base + "'\n");
    console.clear();
    // Here the name is found, but its content "1" is no known container, so the message differs
    // from that for a missing name.
    EXPECT_FALSE(openpack(base + "\\a", 0));
    EXPECT_NE(console.text().find("couldn't scan directory 'a'\n"), std::string::npos);
    try {
        // A disk file that cannot be opened is fatal and throws, unlike a bad inner path, which
        // returns null. The message quotes the whole requested path, inner part included.
        openpack(dir.file("none.big") + "\\x", 0);
        FAIL();
    } catch (const FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "couldn't open pack file '" + dir.file("none.big") + "\\x'\n");
    }
}

TEST(Openpack, KeepOrderFlagKeepsTheDirectoryOrder) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    writebytes(dir.file("t.big"), bigpack({{"b", "1"}, {"a", "2"}, {"C", "3"}}));
    auto names = [](const OpenedPack& p) {
        std::string s;
        for (const listentry& e : p.dir->entries) s += e.name;
        return s;
    };
    // Sorting by raw character codes would give "Cab", since capitals come before small letters in
    // ASCII.
    EXPECT_EQ(names(*openpack(dir.file("t.big"), 0)), "abC");
    EXPECT_EQ(names(*openpack(dir.file("t.big"), keeporder)), "baC");
}

// The reference the fast sort must match: for each entry, every later entry whose name
// compares smaller is swapped with it.
std::vector<std::string> exchangesorted(std::vector<std::string> names) {
    // This sort is not stable, so names equal but for case may change places. For "b", "B", "a"
    // the first pass swaps "a" with "b" and gives "a", "B", "b", where a stable sort would give
    // "a", "b", "B". sortentries must reproduce that order too.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (comparenames(names[j], names[i]) < 0) std::swap(names[i], names[j]);
    return names;
}

TEST(Sorting, MatchesTheExchangeSortAlsoForNamesEqualButForCase) {
    // The fixed seed repeats the same 200 lists on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    // Names of one or two characters from this small set often collide or differ only in case. "_"
    // and "[" lie between the capitals and the small letters in ASCII, so folding to the wrong
    // case changes their place.
    const std::string alphabet = "aA_bB[";
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> names(1 + random() % 9);
        for (std::string& n : names)
            for (std::size_t k = 0, len = 1 + random() % 2; k < len; ++k) n += alphabet[random() % alphabet.size()];
        std::vector<listentry> entries(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) entries[i].name = names[i];
        sortentries(entries);
        std::vector<std::string> got;
        for (const listentry& e : entries) got.push_back(e.name);
        ASSERT_EQ(got, exchangesorted(names));
    }
}

TEST(Sorting, CaseFoldsToLowerSoPunctuationSortsBeforeLetters) {
    // "_" is 0x5F, below "a" at 0x61 but above "A" at 0x41, so this holds only when folding goes
    // to lower case. The same goes for "[" at 0x5B.
    EXPECT_LT(comparenames("_x", "a"), 0);
    EXPECT_LT(comparenames("[", "B"), 0);
    EXPECT_EQ(comparenames("KIT.fsh", "kit.FSH"), 0);
    // A name that is a prefix of another sorts first, and a trailing space counts as a difference.
    EXPECT_LT(comparenames("ab", "ABC"), 0);
    EXPECT_TRUE(samename("Kit", "kIT"));
    EXPECT_FALSE(samename("kit", "kit "));
}

TEST(ListIo, ReadsPastTheEndAsZerosAndSeeksNeverBelowZero) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    std::string content(200, 'c');
    writebytes(dir.file("t.big"), bigpack({{"m", content}}));
    auto pack = openpack(dir.file("t.big"), 0);
    listentry& m = pack->dir->entries[0];
    ASSERT_TRUE(openlist(m));
    seeklist(m, 160, ListSeekMode::set);
    std::uint8_t buffer[100];
    // The non-zero filler shows that the tail is really written with zeros and not just left
    // alone.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    // From 160 only 200 - 160 = 40 bytes remain. The return value counts those, while the other 60
    // bytes of the buffer are cleared.
    EXPECT_EQ(readlist(m, buffer, 100), 40u);
    EXPECT_TRUE(std::all_of(buffer, buffer + 40, [](std::uint8_t b) { return b == 'c'; }));
    EXPECT_TRUE(std::all_of(buffer + 40, buffer + 100, [](std::uint8_t b) { return b == 0; }));
    // A relative move that would go below zero stops at 0, but an absolute seek to -1 throws.
    seeklist(m, -1000, ListSeekMode::move);
    EXPECT_EQ(m.state->position, 0u);
    // An unknown mode is ignored: had the 5 been applied as a position or as a step, the position
    // would now be 5.
    seeklist(m, 5, static_cast<ListSeekMode>(7));
    EXPECT_EQ(m.state->position, 0u);
    EXPECT_THROW(seeklist(m, -1, ListSeekMode::set), FatalError);
    // Seeking past the end is accepted and the following read throws, so zero filling does not
    // extend to a read that starts beyond the data.
    seeklist(m, 300, ListSeekMode::set);
    EXPECT_THROW(readlist(m, buffer, 1), FatalError);
}

TEST(ListIo, HeaderTestsOfPacksWithoutMagic) {
    EXPECT_FALSE(isfst(1000, 140, 2));
    EXPECT_TRUE(isfst(201, 208, 3));
    // Each pair of calls differs by one in the first argument, which pins the exact limit: 201
    // passes and 200 fails here, 172 passes and 173 fails for ismas.
    EXPECT_FALSE(isfst(200, 208, 3));
    EXPECT_TRUE(ismas(172, 100, 2));
    EXPECT_FALSE(ismas(173, 100, 2));
    EXPECT_FALSE(ismas(0, 0, 0));
}

TEST(ListIo, ClosedLevelsReopenOnDemand) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    writebytes(dir.file("t.big"), bigpack({{"a", "first"}, {"b", "second"}}));
    auto pack = openpack(dir.file("t.big"), 0);
    // The second round starts with the files closed by the first, so loadlist has to reopen the
    // root by itself.
    for (int round = 0; round < 2; ++round) {
        for (listentry& e : pack->dir->entries) {
            auto data = loadlist(e);
            ASSERT_TRUE(data);
            EXPECT_EQ(data->size(), e.size);
        }
        closedirfiles(*pack->dir);
        EXPECT_FALSE(pack->root->state);
    }
}

std::string packed(const std::string& plain) {
    Buffer b = compressreal(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    return std::string(b.begin(), b.end());
}

TEST(ListIo, CompressedPackInsideACompressedPackReadsToTheExactMemberBytes) {
    ScratchDir dir;
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    ScopedCwd cwd(dir.path());
    const std::string member = "member bytes, member bytes, member bytes, member bytes!";
    const std::string inner = bigpack({{"m.txt", packed(member)}, {"n", "plain"}});
    // Three layers of compression are stacked: the member, the inner pack holding it, and the
    // outer pack. Member offsets therefore refer to unpacked data at each level.
    writebytes("outer.big", packed(bigpack({{"inner.big", packed(inner)}})));
    auto pack = openpack("outer.big\\inner.big", 0);
    ASSERT_TRUE(pack);
    listentry& m = pack->dir->entries[0];
    ASSERT_EQ(m.name, "m.txt");
    // listsize reports the unpacked length, not the stored one, even before the member is loaded.
    EXPECT_EQ(listsize(m), member.size());
    auto data = loadlist(m);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), member);
    // Reading the member has to unpack each level above it, so the flag is set on the member, on
    // inner.big and on the root.
    EXPECT_TRUE(m.decompressed);
    EXPECT_TRUE(m.parent->decompressed);
    EXPECT_TRUE(m.parent->parent->decompressed);
}

} // namespace
