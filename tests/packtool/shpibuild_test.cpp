// SHPI building and image replacement: "-r", "-rp" and "-c" on a small GIMX file with a gap,
// inside a pack and in another folder, the colour work, and refusals that leave every file as
// it was.
#include "codecs/compression.h"
#include "containers/shpibuild.h"
#include "imagefixtures.h"
#include "packfixtures.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

using namespace nardex;
using namespace nardex::test;
using namespace std::string_literals;

namespace {

// Source palette: 16 well separated colours, BGRA with alpha 128, entry 0 transparent.
const std::uint8_t colours[16][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},     {0, 0, 255},
                                     {255, 255, 0}, {255, 0, 255}, {0, 255, 255},   {255, 255, 255},
                                     {128, 0, 0},   {0, 128, 0},   {0, 0, 128},     {128, 128, 0},
                                     {128, 0, 128}, {0, 128, 128}, {128, 128, 128}, {64, 64, 64}};

std::string palettebgra() {
    std::string header = "\x2A\0\0\0"s;
    putle(header, 16, 2);
    putle(header, 0, 2);
    header += std::string(8, '\0');
    for (int i = 0; i < 16; ++i) {
        header += static_cast<char>(colours[i][2]);
        header += static_cast<char>(colours[i][1]);
        header += static_cast<char>(colours[i][0]);
        header += static_cast<char>(i == 0 ? 0 : 128);
    }
    return header;
}

// A 4 × 4 picture of indices: border 0, inside 2, 3, 5, 7.
const Bytes kitindices = {0, 0, 0, 0, 0, 2, 3, 0, 0, 5, 7, 0, 0, 0, 0, 0};

// The indexed record "1   " (its border, index 0, is its background): type 0x7B, its palette attached right after the pixels, and
// placement bytes that must survive.
std::string indexedrecord(const Bytes& indices = kitindices) {
    std::string r = shpirecord(0x7B, 4, 4, std::string(indices.begin(), indices.end()));
    r[1] = 32; // attached at 16 + 16
    for (int i = 8; i < 16; ++i) r[i] = static_cast<char>(0xA0 + i);
    return r + palettebgra();
}

std::string kitfsh() {
    return shpifile("GIMX",
                    {{"0000", shpirecord(0x7D, 2, 1, "\x01\x02\x03\x04\x05\x06\x07\x08"s)},
                     {"1   ", indexedrecord()},
                     {"!pal", palettebgra()}},
                    8);
}

// A truecolour BMP of the picture the indices name.
std::string kitbmp(const Bytes& indices = kitindices, int width = 4, int height = 4) {
    BmpSpec spec{40, 24, width, height, 0, 0, false, {}, {}};
    for (auto i : indices) spec.pixels.insert(spec.pixels.end(), colours[i], colours[i] + 3);
    return bmpfile(spec);
}

struct ShpiEntry {
    std::string name;
    std::uint32_t offset;
    std::string data;
};

// The directory and records of an SHPI file, each record up to the next offset.
std::vector<ShpiEntry> entries(const std::string& file) {
    auto le = [&](std::size_t at) {
        return static_cast<std::uint32_t>(
            static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8 |
            static_cast<unsigned char>(file[at + 2]) << 16 | static_cast<unsigned char>(file[at + 3]) << 24);
    };
    std::vector<ShpiEntry> out;
    const std::uint32_t count = le(8);
    for (std::uint32_t i = 0; i < count; ++i) out.push_back({file.substr(16 + 8 * i, 4), le(16 + 8 * i + 4), ""});
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint32_t end = i + 1 < out.size() ? out[i + 1].offset : le(4);
        out[i].data = file.substr(out[i].offset, end - out[i].offset);
    }
    return out;
}

std::string unpadded(const std::string& record, std::size_t size) {
    return record.substr(0, size);
}

class ShpiBuild : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedCwd cwd{dir.path()};
    std::string out;

    int run(const std::vector<std::string>& args, FileSystem* files = nullptr) { return runnardex(args, out, files); }
};

TEST_F(ShpiBuild, ReplaceKeepsEverythingElseAndRemapsToThePalette) {
    writebytes("kit.fsh", kitfsh());
    writebytes("a.bmp", kitbmp());
    ASSERT_EQ(run({"-r", "kit.fsh", "a.bmp", "1   "}), 0) << out;
    EXPECT_EQ(out, "scanning original pack file\n"
                   "pack file 'kit.fsh' opened\n"
                   "reading data/image files..\n"
                   "Image:'a.bmp' Size:102 W:4 H:4 BPP:24 SHPI:'1   ' OSHPI:'1   '\n"
                   "creating new SHPI file 'kit.fsh'\n"
                   "copying ---- 0000 \n"
                   "replacing image '1   ' with 'a.bmp' (4x4)\n"
                   "palettes are different, remapping...\n"
                   "copying !pal \n"
                   "copied 3, replaced 1 and added 0\n"
                   "original was not compressed\n"
                   "kit.fsh successfully created\n");
    const std::string before = kitfsh(), after = readbytes("kit.fsh");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 48), before.substr(0, 48)); // header, directory, gap
    const auto old = entries(before), now = entries(after);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].data.substr(0, 24), old[0].data.substr(0, 24));
    EXPECT_EQ(now[2].data, old[2].data);
    const std::string& record = now[1].data;
    EXPECT_EQ(record.substr(0, 16), indexedrecord().substr(0, 16)); // type, offset, size, placement
    EXPECT_EQ(record.substr(16, 16), std::string(kitindices.begin(), kitindices.end()));
    // The palette's colours stay; with transparency every alpha but the background's becomes 255.
    std::string palette = palettebgra();
    for (int i = 1; i < 16; ++i) palette[16 + 4 * i + 3] = '\xff';
    EXPECT_EQ(record.substr(32), palette);
}

TEST_F(ShpiBuild, TruecolourRecordTakesTheColoursExactly) {
    writebytes("kit.fsh", kitfsh());
    BmpSpec spec{40, 24, 2, 1, 0, 0, false, {10, 20, 30, 200, 100, 50}, {}};
    writebytes("c.bmp", bmpfile(spec));
    ASSERT_EQ(run({"-r", "kit.fsh", "c.bmp", "0000"}), 0) << out;
    EXPECT_EQ(entries(readbytes("kit.fsh"))[0].data.substr(16, 8), "\x1e\x14\x0a\xff\x32\x64\xc8\xff"s);
}

TEST_F(ShpiBuild, AdditionGoesInFrontOfItsModel) {
    writebytes("kit.fsh", kitfsh());
    writebytes("a.bmp", kitbmp());
    writebytes("note.txt", "hello");
    ASSERT_EQ(run({"-r", "kit.fsh", "a.bmp", "NEW", "1   ", "note.txt", "0000"}), 0) << out;
    EXPECT_NE(out.find("adding 'NEW' (4x4)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("replacing '0000' with 'note.txt'\n"), std::string::npos) << out;
    EXPECT_NE(out.find("copied 3, replaced 1 and added 1\n"), std::string::npos) << out;
    const auto now = entries(readbytes("kit.fsh"));
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0].name, "0000");
    EXPECT_EQ(unpadded(now[0].data, 5), "hello");
    EXPECT_EQ(now[1].name, "NEW\0"s);
    EXPECT_EQ(now[2].name, "1   ");
    EXPECT_EQ(now[2].data, indexedrecord());
    EXPECT_EQ(now[3].name, "!pal");
    EXPECT_EQ(now[0].offset, 16u + 4 * 8 + 8); // the gap is kept
}

TEST_F(ShpiBuild, NewPaletteWithTransparencySwapsTheBackground) {
    writebytes("kit.fsh", kitfsh());
    // An 8-bit picture whose border is index 4 (source background 0): 4 and 0 change places.
    BmpSpec spec{40, 8, 4, 4, 0, 0, false, {4, 4, 4, 4, 4, 0, 1, 4, 4, 2, 3, 4, 4, 4, 4, 4}, {}};
    for (int i = 0; i < 256; ++i) spec.palette.insert(spec.palette.end(), {static_cast<std::uint8_t>(i), 10, 20});
    writebytes("b.bmp", bmpfile(spec));
    ASSERT_EQ(run({"-rp", "kit.fsh", "b.bmp", "1   "}), 0) << out;
    EXPECT_NE(out.find("creating new palette\n"), std::string::npos) << out;
    const std::string record = entries(readbytes("kit.fsh"))[1].data;
    EXPECT_EQ(record.substr(16, 16), "\0\0\0\0\0\4\1\0\0\2\3\0\0\0\0\0"s);
    // The picture's palette with entries 0 and 4 exchanged, written in the record's BGRA layout.
    EXPECT_EQ(record.substr(48, 4), "\x14\x0a\x04\xff"s);
    EXPECT_EQ(record.substr(48 + 16, 4), "\x14\x0a\x00\xff"s);
    EXPECT_EQ(record.substr(48 + 4, 4), "\x14\x0a\x01\xff"s);
}

TEST_F(ShpiBuild, ExternalPaletteWithoutAnyPaletteChangesNothing) {
    writebytes("lone.fsh", shpifile("GIMX", {{"0001", shpirecord(0x7B, 4, 4, std::string(16, '\x09'))}}));
    writebytes("pal.dat", palettebgra());
    BmpSpec spec{40, 8, 4, 4, 0, 0, false, kitindices, {}};
    writebytes("b.bmp", bmpfile(spec));
    ASSERT_EQ(run({"-r", "-pal", "pal.dat", "lone.fsh", "b.bmp", "0001"}), 0) << out;
    EXPECT_NE(out.find("WARNING: no palette in pack file\nusing supplied external palette file\n"), std::string::npos)
        << out;
    EXPECT_EQ(entries(readbytes("lone.fsh"))[0].data.substr(16), std::string(kitindices.begin(), kitindices.end()));
}

// The palette entry chosen for a record reads no colours: the record has no palette.
TEST_F(ShpiBuild, APaletteEntryThatReadsNothingIsNoPalette) {
    std::string empty = palettebgra().substr(0, 16);
    empty[4] = empty[5] = 0;                                                 // a palette record of no entries
    const std::string unknown = shpirecord(0x7D, 1, 1, "\x01\x02\x03\x04"s); // no palette type
    BmpSpec spec{40, 8, 4, 4, 0, 0, false, kitindices, {}};
    writebytes("b.bmp", bmpfile(spec));
    for (const std::string& palette : {empty, unknown}) {
        writebytes("lone.fsh",
                   shpifile("GIMX", {{"0001", shpirecord(0x7B, 4, 4, std::string(16, '\x09'))}, {"!pal", palette}}));
        ASSERT_EQ(run({"-r", "lone.fsh", "b.bmp", "0001"}), 0) << out;
        EXPECT_NE(out.find("WARNING: no palette in pack file\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("remapping"), std::string::npos) << out;
        const auto now = entries(readbytes("lone.fsh"));
        EXPECT_EQ(now[0].data.substr(16, 16), std::string(kitindices.begin(), kitindices.end()));
        EXPECT_EQ(now[1].data, palette);
    }
}

TEST_F(ShpiBuild, CorruptAttachedOffsetFallsBackToTheDirectoryPalette) {
    std::string record = shpirecord(0x7B, 4, 4, std::string(kitindices.begin(), kitindices.end()));
    record[1] = '\x40'; // attached at 64, past the record's 32 bytes
    writebytes("odd.fsh", shpifile("GIMX", {{"0001", record}, {"!pal", palettebgra()}}));
    writebytes("a.bmp", kitbmp());
    ASSERT_EQ(run({"-r", "odd.fsh", "a.bmp", "0001"}), 0) << out;
    EXPECT_NE(out.find("WARNING: corrupt palette offset (64 > 32)\n"), std::string::npos) << out;
    const auto now = entries(readbytes("odd.fsh"));
    EXPECT_EQ(now[0].data.substr(0, 4), "\x7B\x40\0\0"s); // no attached block: the offset bytes stay
    EXPECT_EQ(now[0].data.substr(16), std::string(kitindices.begin(), kitindices.end()));
    EXPECT_EQ(now[1].data, palettebgra()); // the directory's palette is not written back
}

TEST_F(ShpiBuild, TwoInputsForOneEntryBothUseTheModel) {
    writebytes("kit.fsh", kitfsh());
    writebytes("a.bmp", kitbmp());
    writebytes("b.bmp", kitbmp({0, 0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0, 0, 0, 0}));
    ASSERT_EQ(run({"-r", "kit.fsh", "a.bmp", "X1", "1   ", "b.bmp", "X2", "1   "}), 0) << out;
    EXPECT_NE(out.find("copied 4, replaced 0 and added 2\n"), std::string::npos) << out;
    const auto now = entries(readbytes("kit.fsh"));
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[1].name, "X1\0\0"s);
    EXPECT_EQ(now[2].name, "X2\0\0"s);
    EXPECT_EQ(now[2].data.substr(16, 16), "\0\0\0\0\0\7\7\0\0\7\7\0\0\0\0\0"s);
    EXPECT_EQ(now[3].data, indexedrecord());
}

// A 4-bit record holds indices 0-15 only: a colour nearest to one of the empty palette slots
// above 15 (black here, those slots read as black) must still get one of the record's own 16,
// or its nibble would wrap to another index (the background 0).
TEST_F(ShpiBuild, FourBitRecordIsMappedToItsOwnSixteenColours) {
    auto nibbles = [](const Bytes& indices) {
        std::string packed(indices.size() / 2, '\0');
        for (std::size_t i = 0; i < indices.size(); ++i) packed[i / 2] |= static_cast<char>(indices[i] << (i % 2 * 4));
        return packed;
    };
    std::string record = shpirecord(0x40, 4, 4, nibbles(kitindices));
    record[1] = 24; // attached at 16 + 8
    writebytes("kit.fsh", shpifile("GIMX", {{"1   ", record + palettebgra()}}, 8));
    // White border (the new background), black, red, green and blue inside.
    writebytes("a.bmp", kitbmp({7, 7, 7, 7, 7, 0, 1, 7, 7, 2, 3, 7, 7, 7, 7, 7}));
    ASSERT_EQ(run({"-r", "kit.fsh", "a.bmp", "1   "}), 0) << out;
    const std::string after = entries(readbytes("kit.fsh"))[0].data;
    // Black goes to the nearest of 1-15 (dark blue, 10), the border to the old background 0.
    EXPECT_EQ(after.substr(16, 8), nibbles({0, 0, 0, 0, 0, 10, 1, 0, 0, 2, 3, 0, 0, 0, 0, 0}));
}

TEST_F(ShpiBuild, SizeMismatchMovesTheAttachedBlock) {
    writebytes("kit.fsh", kitfsh());
    writebytes("a.bmp", kitbmp({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 2));
    ASSERT_EQ(run({"-r", "kit.fsh", "a.bmp", "1   "}), 0) << out;
    EXPECT_NE(out.find("WARNING: size mismatch (orig 4x4, new 5x2)\n"), std::string::npos) << out;
    const std::string record = entries(readbytes("kit.fsh"))[1].data;
    EXPECT_EQ(record.substr(0, 8), "\x7B\x1C\0\0\x05\0\x02\0"s); // attached at round4(10) + 16 = 28
    EXPECT_EQ(record.substr(28, 16), palettebgra().substr(0, 16));
}

// Wherever the SHPI file lives (stored compressed, inside a pack, in another folder, or read to
// make a new file), the new record lands in it, the files beside it stay as they were and no
// temporary file is left.
TEST_F(ShpiBuild, TheRecordLandsWhereverTheFileLives) {
    const std::string plain = kitfsh();
    const Buffer packed = compressdata(filedata(plain), plain.size());
    const std::string compressed(packed.begin(), packed.end());
    auto expanded = [](const std::string& name) {
        const std::string file = readbytes(name);
        std::optional<Buffer> bytes = decompressdata(filedata(file), file.size());
        return bytes ? std::string(bytes->begin(), bytes->end()) : "not compressed: " + file;
    };
    // The member, extracted over the local file of the same name to look at it.
    auto member = [] {
        std::string listing;
        EXPECT_EQ(runnardex({"-u", "pack.big", "kit.fsh"}, listing), 0) << listing;
        return readbytes("kit.fsh");
    };
    struct Case {
        const char* where;
        std::vector<std::pair<std::string, std::string>> files; // written before the run
        std::vector<std::string> args;
        std::string printed;
        std::pair<std::string, std::string> kept; // a file that must stay as it was
        std::function<std::string()> result;      // the SHPI file afterwards
        bool replaced;                            // "-C1p" takes the record's new picture as it is
    };
    const Case cases[] = {
        {"stored compressed",
         {{"kit.fsh", compressed}},
         {"-r", "kit.fsh", "a.bmp", "1   "},
         "original was compressed\n",
         {"a.bmp", kitbmp()},
         [&] { return expanded("kit.fsh"); },
         true},
        {"inside a pack",
         {{"pack.big", bigpack({{"kit.fsh", plain}, {"other.dat", "xyz"}})}, {"kit.fsh", "unrelated"}},
         {"-r", "pack.big\\kit.fsh", "a.bmp", "1   "},
         "packfile 'pack.big' updated successfully\n",
         {"kit.fsh", "unrelated"},
         member,
         true},
        {"in another folder",
         {{"sub/kit.fsh", plain}, {"kit.fsh", "unrelated"}},
         {"-r", "sub/kit.fsh", "a.bmp", "1   "},
         "kit.fsh successfully created\nsub/kit.fsh updated\n",
         {"kit.fsh", "unrelated"},
         [] { return readbytes("sub/kit.fsh"); },
         true},
        {"made into a new file",
         {{"orig.fsh", plain}},
         {"-C1p", "orig.fsh", "new.fsh", "a.bmp", "1   "},
         "",
         {"orig.fsh", plain},
         [&] { return expanded("new.fsh"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ScratchDir folder;
        ScopedCwd inside(folder.path());
        std::filesystem::create_directory("sub");
        writebytes("a.bmp", kitbmp());
        for (const auto& [name, bytes] : c.files) writebytes(name, bytes);
        ASSERT_EQ(run(c.args), 0) << out;
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        EXPECT_EQ(readbytes(c.kept.first), c.kept.second);
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
        const auto now = entries(c.result());
        ASSERT_EQ(now.size(), 3u);
        if (c.replaced) {
            EXPECT_EQ(now[1].data.substr(16, 16), std::string(kitindices.begin(), kitindices.end()));
        }
    }
}

TEST_F(ShpiBuild, RefusalsLeaveTheTargetAsItWas) {
    writebytes("kit.fsh", kitfsh());
    writebytes("a.bmp", kitbmp());
    writebytes("bad.bmp", kitbmp().substr(0, 60));
    writebytes("grey.png", "\x89PNG\r\n\x1a\n"s);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-r", "kit.fsh", "a.bmp", "12345"}, "SHPI-name '12345' too long (>4)"},
        {{"-r", "kit.fsh", "missing.bmp", "1   "}, "couldn't open image 'missing.bmp'"},
        {{"-r", "kit.fsh", "missing.dat", "1   "}, "couldn't open data 'missing.dat'"},
        {{"-r", "kit.fsh", "bad.bmp", "1   "}, "unsupported or corrupt image 'bad.bmp'"},
        {{"-r", "kit.fsh", "grey.png", "1   "}, "unsupported or corrupt image 'grey.png'"},
        {{"-r", "kit.fsh", "a.bmp", "NEW"}, "expected original SHPI-name because 'NEW' not found"},
        {{"-r", "kit.fsh", "a.bmp", "NEW", "XXXXX"}, "original SHPI name too long ('XXXXX')"},
        {{"-r", "kit.fsh", "a.bmp", "NEW", "2   "}, "original SHPI name '2   ' not in pack file"},
        {{"-r", "kit.fsh", "a.bmp", "!pal"}, "SHPI entry '!pal' is not an image record"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 1) << c.message;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(readbytes("kit.fsh"), kitfsh()) << c.message;
    }
    // A write that fails half-way leaves the file and no temporary file behind.
    FailingFileSystem failing(100);
    EXPECT_EQ(run({"-r", "kit.fsh", "a.bmp", "1   "}, &failing), 1) << out;
    EXPECT_EQ(readbytes("kit.fsh"), kitfsh());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 4);
}

// Entries copied one after another share a line of at most 14 names, each further line indented;
// the run ends with its line when anything else is printed.
TEST_F(ShpiBuild, LongCopyingRunsWrapBeforeEightyColumns) {
    Members records;
    for (int i = 0; i < 30; ++i) records.push_back({formatted("%04d", i), shpirecord(0x7D, 2, 1, std::string(8, 'x'))});
    writebytes("many.fsh", shpifile("GIMX", records));
    writebytes("note.txt", "hello");
    ASSERT_EQ(run({"-r", "many.fsh", "note.txt", "0029"}), 0) << out;
    EXPECT_NE(out.find("creating new SHPI file 'many.fsh'\n"
                       "copying 0000 0001 0002 0003 0004 0005 0006 0007 0008 0009 0010 0011 0012 0013 \n"
                       "        0014 0015 0016 0017 0018 0019 0020 0021 0022 0023 0024 0025 0026 0027 \n"
                       "        0028 \n"
                       "replacing '0029' with 'note.txt'\n"
                       "copied 29, replaced 1 and added 0\n"),
              std::string::npos)
        << out;
}

// Keeps each step a build reports as a word, in order.
class RecordingReport : public ShpiBuildReport {
public:
    std::vector<std::string> steps;

    void scanningsource() override { steps.push_back("scanning"); }
    void readinginputs() override { steps.push_back("reading"); }
    void inputread(const decodedimage& input, std::size_t filesize) override {
        steps.push_back("read " + input.path + " " + std::to_string(filesize));
    }
    void buildingfile(const std::string& outname) override { steps.push_back("building " + outname); }
    void replacing(const std::string& entry, const decodedimage& input) override {
        steps.push_back("replacing " + entry + " " + input.path);
    }
    void adding(const decodedimage& input) override { steps.push_back("adding " + input.shpiname); }
    void copying(const std::string& entry) override { steps.push_back("copying " + entry); }
    void built(int copied, int replaced, int added, bool compressed) override {
        steps.push_back(formatted("built %d %d %d %d", copied, replaced, added, compressed));
    }
    void corruptpaletteoffset(std::size_t offset, std::size_t recordsize) override {
        steps.push_back(formatted("corrupt offset %zu %zu", offset, recordsize));
    }
    void sizemismatch(int oldwidth, int oldheight, int newwidth, int newheight) override {
        steps.push_back(formatted("size %dx%d %dx%d", oldwidth, oldheight, newwidth, newheight));
    }
    void nopalette() override { steps.push_back("no palette"); }
    void externalpalette() override { steps.push_back("external palette"); }
    void newpalette() override { steps.push_back("new palette"); }
    void remapping() override { steps.push_back("remapping"); }
};

// The builder prints nothing of its own: it reports each step, the commands print. The one line
// on the console is the pack opener's, which every pack command shares. A refusal part-way
// leaves the steps reported up to it.
TEST_F(ShpiBuild, BuilderReportsEachStepAndPrintsNothing) {
    writebytes("kit.fsh", kitfsh());
    writebytes("wide.bmp", kitbmp({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 2));
    writebytes("note.txt", "hello");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> steps;
        bool refused;
    } cases[] = {
        {{"kit.fsh", "wide.bmp", "1   ", "note.txt", "NEW", "!pal"},
         {"scanning", "reading", "read wide.bmp 86", "read note.txt 5", "building kit.fsh", "copying ----",
          "copying 0000", "replacing 1    wide.bmp", "size 4x4 5x2", "remapping", "adding NEW", "copying !pal",
          "built 3 1 1 0"},
         false},
        {{"kit.fsh", "note.txt", "0000", "wide.bmp", "!pal"},
         {"scanning", "reading", "read note.txt 5", "read wide.bmp 86", "building kit.fsh", "copying ----",
          "replacing 0000 note.txt", "copying 1   ", "replacing !pal wide.bmp"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        CapturingConsole console;
        ScopedHost host(nullptr, &console);
        RecordingReport report;
        std::optional<BuiltShpi> shpi;
        if (c.refused)
            EXPECT_THROW(makeshpi(c.args, "", 0, "kit.fsh", {}, 0, report), FatalError);
        else
            shpi = makeshpi(c.args, "", 0, "kit.fsh", {}, 0, report);
        EXPECT_EQ(shpi.has_value(), !c.refused);
        EXPECT_EQ(report.steps, c.steps);
        EXPECT_EQ(console.text(), "pack file 'kit.fsh' opened\n");
    }
}

TEST(GuessBackground, BorderCountAndThreshold) {
    // 10 × 10: 40 border samples (corners twice), threshold 13. Every other pixel is unique.
    auto picture = [] {
        Bytes p(100);
        for (int i = 0; i < 100; ++i) p[i] = static_cast<std::uint8_t>(100 + i);
        return p;
    };
    Bytes edges = picture();
    for (int x = 1; x < 9; ++x) edges[x] = 7;      // 8 samples
    for (int x = 1; x < 6; ++x) edges[90 + x] = 7; // 13: not more than the threshold
    EXPECT_EQ(guessbackground(edges.data(), 10, 10), 0);
    edges[96] = 7; // 14
    EXPECT_EQ(guessbackground(edges.data(), 10, 10), 7);
    Bytes corners = picture();
    for (int at : {0, 9, 90, 99}) corners[at] = 3;   // 8 samples
    for (int y = 1; y < 7; ++y) corners[10 * y] = 3; // 14
    EXPECT_EQ(guessbackground(corners.data(), 10, 10), 3);
    corners[60] = 1; // 13
    EXPECT_EQ(guessbackground(corners.data(), 10, 10), 0);
}

TEST(ShpiBytes, OffsetsPaddingAndGap) {
    const Buffer file = shpibytes({{"----", Buffer(8, 0xEE)}, {"ab", Buffer(5, 1)}, {"cdef", Buffer(3, 2)}}, "GIMX", 0);
    const std::string s(file.begin(), file.end());
    EXPECT_EQ(s.substr(0, 16), "SHPI\x33\0\0\0\x02\0\0\0GIMX"s);
    EXPECT_EQ(s.substr(16, 16), "ab\0\0\x28\0\0\0cdef\x30\0\0\0"s);
    EXPECT_EQ(s.substr(32, 8), std::string(8, '\xee'));
    EXPECT_EQ(s.substr(40, 8), "\1\1\1\1\1\0\0\0"s);
    EXPECT_EQ(s.substr(48), "\2\2\2"s);
    EXPECT_EQ(file.size(), 51u);
}

} // namespace
