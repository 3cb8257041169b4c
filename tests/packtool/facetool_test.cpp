// The face tool ("-face"): face file names, finding the game, the small photo's crop and scale,
// the face palette, and whole runs on tiny NHL 98, 99 and 2000 game folders.
#include "commands/facetool.h"
#include "commands/smallface.h"
#include "containers/scanners.h"
#include "faultlayer.h"
#include "imagefixtures.h"
#include "images/decodedimage.h"
#include "packfixtures.h"
#include "shpi/shpirecord.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

using namespace nardex;
using namespace nardex::test;
namespace fs = std::filesystem;

namespace {

// Checks the face tool from its small helpers up to whole command runs. The first tests call the
// naming, pack search, picture scan, palette, scaling and cropping functions directly on made-up
// input. The FaceRun tests build a small game folder and a working folder, run "-face" there, then
// open the packs again and look at the records inside. The helpers between them make the pictures,
// model records and readers that these runs share. Packs and pictures must be in place before a
// run, because the command looks for both when it starts.
struct NameCase {
    // Kinds combine as bits: facesecond is added to facegame to ask for the second in-game face.
    int kind;
    FaceVersion version;
    long number;
    const char* file; // nullptr: no names
    const char* entry;
};

// Runs every row through facenames and compares both names, or the lack of them.
TEST(FaceNames, ByKindVersionAndNumber) {
    // The NHL 98 photo rows pin the width rule: numbers are padded to three digits after the
    // letter, and from 1000 on the entry drops the letter to stay at four characters, so 999 gives
    // "l999" but 1000 gives "1000". The file name keeps its letter and grows instead. From NHL 99
    // on, large and small photos share one four-digit name. An unknown version, an unknown kind
    // and a second face for NHL 98 have no names.
    const NameCase cases[] = {
        {facegame, FaceVersion::nhl98, 12, "FAC00012.FSH", "face"},
        {facegame, FaceVersion::nhl99, 12, "FAC00012.FSH", "FAC1"},
        {facegame, FaceVersion::nhl2001, 12345, "FAC12345.FSH", "FAC1"},
        {facegame | facesecond, FaceVersion::nhl99, 12, "FAC00012.FSH", "FAC8"},
        {facegame | facesecond, FaceVersion::nhl98, 12, nullptr, nullptr},
        {facelarge, FaceVersion::nhl98, 12, "L012.FSH", "l012"},
        {facelarge, FaceVersion::nhl98, 999, "L999.FSH", "l999"},
        {facelarge, FaceVersion::nhl98, 1000, "L1000.FSH", "1000"},
        {facesmall, FaceVersion::nhl98, 7, "S007.FSH", "s007"},
        {facesmall, FaceVersion::nhl98, 1234, "S1234.FSH", "1234"},
        {facelarge, FaceVersion::nhl99, 12, "0012.fsh", "0012"},
        {facesmall, FaceVersion::nhl2000, 12, "0012.fsh", "0012"},
        {facesmall, FaceVersion::nhl2001, 1234, "1234.fsh", "1234"},
        {facegame, FaceVersion(2002), 1, nullptr, nullptr},
        {3, FaceVersion::nhl99, 1, nullptr, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << static_cast<int>(c.version) << " " << c.number);
        const auto names = facenames(c.kind, c.version, c.number);
        // An ASSERT, since a wrong answer here would otherwise lead to comparing a name with the
        // null file of a row that expects none.
        ASSERT_EQ(names.has_value(), c.file != nullptr);
        if (!names) continue;
        EXPECT_EQ(names->file, c.file);
        EXPECT_EQ(names->entry, c.entry);
    }
}

// Each case makes a fresh game folder with a few files and checks which pack decides the version.
// "required/FACES.VIV" wins over a pack in "gamedata", a folder that bears a pack's name is passed
// over, a pack in "gamedata2" does not count, and FACES02.VIV matches no known game.
TEST(FaceGame, FirstFacePackFoundWithoutRegardToCase) {
    struct Case {
        std::vector<std::string> files;
        FaceVersion version; // FaceVersion{}: none
        const char* printed;
    };
    const Case cases[] = {
        {{"gamedata/faces01.viv"}, FaceVersion::nhl2001, "gamedata\\FACES01.VIV"},
        {{"GAMEDATA/Faces00.Viv", "gamedata2/FACES99.VIV"}, FaceVersion::nhl2000, "gamedata\\FACES00.VIV"},
        {{"gamedata/FACES01.VIV", "Required/FACES.viv"}, FaceVersion::nhl98, "required\\FACES.VIV"},
        {{"gamedata/FACES99.VIV/inside", "gamedata/FACES00.VIV"}, FaceVersion::nhl2000, "gamedata\\FACES00.VIV"},
        {{"gamedata/FACES02.VIV"}, FaceVersion{}, ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        for (const std::string& f : c.files) {
            // Creating the parent folders is also what turns "gamedata/FACES99.VIV/inside" into a
            // folder named like a pack.
            fs::create_directories((dir.path() / f).parent_path());
            writebytes(dir.file(f), "pack");
        }
        const auto game = findfacepack(dir.path().string());
        // The zero value FaceVersion{} stands for "no game found", so one comparison covers both
        // outcomes.
        ASSERT_EQ(game.has_value(), c.version != FaceVersion{}) << c.files[0];
        if (!game) continue;
        EXPECT_EQ(game->version, c.version);
        // The printed name has a fixed spelling with a backslash, however the file is written on
        // disk: "gamedata/faces01.viv" is shown as "gamedata\FACES01.VIV".
        EXPECT_EQ(game->folder + "\\" + game->file, c.printed);
        // The path, unlike the printed name, must carry the real spelling, or a case-sensitive
        // file system would not open it.
        EXPECT_TRUE(fs::is_regular_file(game->path)) << game->path;
    }
}

// Two pictures of one face step: the extension earlier in ".png", ".pcx", ".jpg", ".gif", ".bmp"
// is taken, whichever file was made first.
TEST(FacePictures, EarlierExtensionTaken) {
    struct Case {
        char kind; // 'G', 'L' or 'S'
        const char* earlier;
        const char* later;
    };
    const Case cases[] = {
        {'G', ".png", ".pcx"}, {'L', ".pcx", ".jpg"}, {'S', ".jpg", ".gif"},
        {'G', ".gif", ".bmp"}, {'L', ".png", ".bmp"}, {'S', ".pcx", ".bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.earlier << " " << c.later);
        ScratchDir dir;
        // The scan is given numbers and no folder, so the pictures must lie in the current
        // directory.
        ScopedCwd cwd(dir.path());
        // Picture names are the kind's letter and the number padded to four digits: face 12 is
        // looked up as "G0012", "L0012" or "S0012".
        const std::string name = std::string(1, c.kind) + "0012";
        // The picture that should lose is written first, so taking the first file made would fail
        // the test.
        writebytes(dir.file(name + c.later), "picture");
        writebytes(dir.file(name + c.earlier), "picture");
        CapturingConsole console;
        ScopedHost host(nullptr, &console);
        const FaceScan scan = scanfaces({"12"});
        ASSERT_EQ(scan.faces.size(), 1u);
        const FacePictures& face = scan.faces[0];
        // Picks the field that belongs to the kind's letter. An unset optional compares unequal to
        // a string, so a picture that was not found fails the check below without being
        // dereferenced.
        const std::optional<std::string>& found = c.kind == 'G' ? face.game : c.kind == 'L' ? face.large : face.small;
        EXPECT_EQ(found, name + c.earlier);
    }
}

// Checks the record's header and size, then chosen colours, then the order inside each ramp.
TEST(FacePalette, EightRampsThroughTheGivenColours) {
    const Buffer record = facepalette();
    // A 16-byte header, then 256 entries of three bytes each: 768 bytes.
    ASSERT_EQ(record.size(), 16u + 768u);
    EXPECT_EQ(Buffer(record.begin(), record.begin() + 16), (Buffer{0x24, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    const std::map<int, std::array<int, 3>> given = {
        {0, {0, 0, 0}},      {1, {8, 8, 8}},         {11, {89, 89, 89}},  {31, {255, 255, 255}},
        {32, {56, 40, 16}},  {63, {246, 194, 174}},  {96, {105, 56, 56}}, {127, {250, 190, 190}},
        {224, {89, 80, 72}}, {255, {250, 226, 210}},
    };
    // Channel c of an entry lies at 16 + 3 * entry + c, so entry 11 takes bytes 49 to 51. Its grey
    // of 89 is the one the NHL 99 run below relies on.
    for (const auto& [entry, colour] : given)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(record[16 + 3 * entry + c], colour[c]) << entry;
    // Every ramp rises from dark to light.
    for (int entry = 0; entry < 256; ++entry) {
        // A ramp's first entry has no darker neighbour to compare with. Entry 32 starts again at
        // 56 after entry 31 ended at 255, so comparing across the border would fail.
        if (entry % 32 == 0) continue;
        for (int c = 0; c < 3; ++c) EXPECT_GE(record[16 + 3 * entry + c], record[16 + 3 * (entry - 1) + c]) << entry;
    }
}

// A picture of width × height whose pixel (x, y) is colour(x, y).
template <typename Colour>
imagebuf picture(int width, int height, Colour colour) {
    imagebuf p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Values are cut to one byte. In the 10-pixel-wide scaling case 40 * 9 = 360 is stored
            // as 104, which does no harm there because that loop checks sizes and not colours.
            const std::array<int, 3> rgb = colour(x, y);
            for (int c : rgb) p.rgb.push_back(static_cast<std::uint8_t>(c));
        }
    return p;
}

// Reads one pixel from the packed rows, three bytes per pixel with no padding. The position must
// lie inside the picture, as nothing here checks it.
std::array<int, 3> at(const imagebuf& p, int x, int y) {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * p.width + x);
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Checks the output size for several factors first, then the averaged colours of one picture.
TEST(ScaleImage, BoxMeansAndSizes) {
    struct Case {
        int width, height;
        float factor;
        int outwidth, outheight;
    };
    // Positions run while below the size less the factor: the last row and column may drop.
    const Case cases[] = {{6, 6, 2, 2, 2}, {4, 4, 2, 1, 1}, {3, 3, 1, 2, 2}, {2, 2, 0.5f, 3, 3}, {10, 4, 2.5f, 3, 1}};
    // Worked sizes: 6 by 2 takes positions 0 and 2, both below 4, so 2 remain; 4 by 2 takes only
    // 0. A factor of 0.5 enlarges: size 2 takes 0, 0.5 and 1, all below 1.5, which gives 3. For 10
    // by 2.5 the positions are 0, 2.5 and 5, below 7.5, again 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.factor);
        const imagebuf source = picture(c.width, c.height, [](int x, int y) {
            return std::array<int, 3>{40 * x, 40 * y, 200};
        });
        // scaleimage reads the source size from these two variables and leaves the output size in
        // them, so it gets copies and the case's own numbers stay as they were.
        int w = c.width, h = c.height;
        const Buffer out = scaleimage(source.rgb, w, h, c.factor);
        EXPECT_EQ(w, c.outwidth);
        EXPECT_EQ(h, c.outheight);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(3 * w * h));
    }
    const imagebuf source = picture(6, 6, [](int x, int y) { return std::array<int, 3>{40 * x, 40 * y, 255}; });
    int w = 6, h = 6;
    // w is 2 after this call, which is where the 2 in the pixel indexes below comes from: pixel
    // (1, 1) starts at byte 3 * (1 * 2 + 1) = 9.
    const Buffer out = scaleimage(source.rgb, w, h, 2);
    // Output (1, 1) averages columns 2-3 and rows 2-3: red (80 + 120) / 2, green likewise.
    EXPECT_EQ(out[3 * (1 * 2 + 1)], 100);
    EXPECT_EQ(out[3 * (1 * 2 + 1) + 1], 100);
    EXPECT_EQ(out[3 * (1 * 2 + 1) + 2], 255);
}

// A bright face on black: columns 30-69, rows 20-129 of a 100 × 150 picture.
imagebuf syntheticface() {
    return picture(100, 150, [](int x, int y) {
        // The face is 40 columns by 110 rows. The background is 5 and not 0, so tests can tell it
        // from pure black that is not in the source.
        const bool face = x >= 30 && x < 70 && y >= 20 && y < 130;
        return face ? std::array<int, 3>{230, 180, 150} : std::array<int, 3>{5, 5, 5};
    });
}

// Crops the synthetic face for a 52 × 74 photo and samples pixels by position. The height must be
// exact, while the width may be one off.
TEST(CropFace, FaceCroppedWiderThanTheTargetAndScaledToItsHeight) {
    const imagebuf small = cropface(syntheticface(), 52, 74);
    EXPECT_EQ(small.height, 74);
    EXPECT_NEAR(small.width, 52, 1);
    // Pure black occurs nowhere in the source, whose background is 5, so this corner pixel was set
    // by the crop and not copied.
    EXPECT_EQ(at(small, 0, 0), (std::array<int, 3>{0, 0, 0}));
    // In the middle every averaged pixel has the same colour, so scaling must leave the face
    // colour exactly as it was.
    EXPECT_EQ(at(small, small.width / 2, small.height / 2), (std::array<int, 3>{230, 180, 150}));
    // The crop keeps some background on both sides of the face.
    EXPECT_EQ(at(small, 1, small.height / 2), (std::array<int, 3>{5, 5, 5}));
    // The second column from the right, the mirror of column 1 checked above.
    EXPECT_EQ(at(small, small.width - 2, small.height / 2), (std::array<int, 3>{5, 5, 5}));
}

// A picture one pixel wide cannot hold a crop of 52 to 74, so cropface has to give up with its
// fatal message.
TEST(CropFace, NoCropOfTheTargetsProportions) {
    const imagebuf line = picture(1, 100, [](int, int) { return std::array<int, 3>{200, 200, 200}; });
    // A try block is used so that the message can be compared as well as the type of the
    // exception.
    try {
        cropface(line, 52, 74);
        ADD_FAILURE() << "cropped";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "original picture size totally incorrect");
    }
}

// Pictures as 24-bit BMP files.
std::string bmp(const imagebuf& p) {
    BmpSpec spec{40, 24, p.width, p.height, 0, 0, false, Bytes(p.rgb.begin(), p.rgb.end()), {}};
    return bmpfile(spec);
}

// The small photo made from a large one: a large picture that gives no data or no picture, and a
// small photo that cannot be written, stop with the file's name and the system's reason.
TEST(MakeSmallFace, FailuresNameTheFile) {
    struct Case {
        const char* what;
        std::string large;          // the large picture's bytes
        // Runs inside the scratch folder, so it can use bare file names.
        std::function<void()> more; // beside it
        // The step that fails. FaultLayer sets the error number that goes with it, which is where
        // "Permission denied" and "No space left on device" come from.
        std::optional<FaultStep> fault;
        std::string message;
    };
    const std::string face = bmp(syntheticface());
    const std::vector<Case> cases = {
        {"an empty large picture", "", {}, std::nullopt, "couldn't read 'L0001.bmp'"},
        {"a large picture that is none", "no picture here", {}, std::nullopt, "'L0001.bmp' is not an image file"},
        {"a folder holds the small photo's name", face, [] { fs::create_directory("S0001.png"); }, std::nullopt,
         "couldn't write 'S0001.png': Is a directory"},
        {"no temporary file beside the small photo",
         face,
         {},
         FaultStep::createTemp,
         "couldn't write 'S0001.png': Permission denied"},
        {"the disk is full", face, {}, FaultStep::write, "couldn't write 'S0001.png': No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ScopedCwd cwd(dir.path());
        writebytes("L0001.bmp", c.large);
        if (c.more) c.more();
        // Declared outside the if so that both last until the end of the case, and in this order
        // so that the installed guard, which refers to the layer, is destroyed before it. The
        // case's own files are written before the fault goes in.
        std::optional<FaultLayer> layer;
        std::optional<durable::ScopedFileLayer> installed;
        if (c.fault) {
            layer.emplace(*c.fault);
            installed.emplace(*layer);
        }
        CapturingConsole console;
        ScopedHost host(nullptr, &console);
        try {
            // The small photo is named without an extension and comes out as a PNG; the large one
            // is named in full.
            makesmallface("S0001", "L0001.bmp", 52, 74);
            ADD_FAILURE() << "made";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // Asks for a regular file and not for mere existence, because in one case a folder of that
        // name is there on purpose.
        EXPECT_FALSE(fs::is_regular_file("S0001.png"));
        // Counts the folder's entries: the large picture, plus the blocking folder in the one case
        // that makes something more. Any other entry is a leftover.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), c.more ? 2 : 1) << "a temporary file stayed";
    }
}

// A 4 × 4 picture of two colours (8-bit, so its colours stay exact): black border, grey
// (89, 89, 89) inside.
std::string gameface() {
    // The pixels are indexes into the two colours that follow. The grey equals entry 11 of the
    // face palette, so the result of mapping it is known in advance.
    BmpSpec spec{40, 8, 4, 4, 2, 0, false, {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 89, 89, 89}};
    return bmpfile(spec);
}

// A model record of the given size, four bytes per pixel and all bytes alike, for tests where the
// size and name matter and the picture does not.
std::string truecolour(int width, int height) {
    return shpirecord(0x7D, width, height, std::string(static_cast<std::size_t>(4 * width * height), '\x40'));
}

// A palette record of greys: entry i has i in all three colour bytes and 0xFF in the fourth, so
// the order of the colour bytes makes no difference.
std::string palettebgra() {
    // The length is given because the literal holds zero bytes, at the first of which the string
    // would otherwise end. Four bytes of type, four of size and eight of zero make the 16-byte
    // header.
    std::string r = std::string("\x2A\0\0\0", 4) + le32(1) + std::string(8, '\0');
    // Overwrites the size field written just above: 256 and 1 as two 16-bit little-endian numbers.
    r.replace(4, 4, std::string("\x00\x01\x01\x00", 4)); // 256 entries, one row
    for (int i = 0; i < 256; ++i)
        r += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\xFF'};
    return r;
}

// The members of a pack, by name, with their bytes.
std::map<std::string, std::string> members(const std::string& path) {
    // Opening a pack needs a host here too; the capturing console keeps its messages out of the
    // test's own output.
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    std::map<std::string, std::string> out;
    auto pack = openpack(path, keeporder);
    // A pack that does not open gives an empty map, so the callers' size checks fail.
    if (!pack) return out;
    for (listentry& e : pack->dir->entries) {
        auto data = loadlist(e);
        // A later member of the same name would replace an earlier one, so duplicates show up as a
        // smaller map.
        out[e.name] = std::string(data->begin(), data->end());
    }
    return out;
}

// The records of an SHPI file by name.
std::map<std::string, std::string> records(const std::string& shpi) {
    std::map<std::string, std::string> out;
    // Reads a little-endian number from its lowest three bytes, enough for the small files made
    // here. The casts matter: where char is signed, a byte such as 0x80 would extend its sign over
    // the higher bits.
    const auto le = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(shpi[i]) |
                                          static_cast<unsigned char>(shpi[i + 1]) << 8 |
                                          static_cast<unsigned char>(shpi[i + 2]) << 16);
    };
    // The count is at byte 8 and the directory starts at byte 16, eight bytes per entry: a
    // four-character name, then the offset. The first two offsets are therefore read from bytes 20
    // and 28.
    const std::uint32_t count = le(8);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t offset = le(16 + 8 * k + 4);
        // A record carries on to the next entry's offset, and the last to the end of the file.
        // This relies on the directory being in ascending order of offset.
        const std::uint32_t end = k + 1 < count ? le(16 + 8 * (k + 1) + 4) : static_cast<std::uint32_t>(shpi.size());
        out[shpi.substr(16 + 8 * k, 4)] = shpi.substr(offset, end - offset);
    }
    return out;
}

// A game folder beside a working folder that holds the pictures.
class FaceRun : public ::testing::Test {
protected:
    // Must stay the first member, because the two paths below are built from it. Each test gets a
    // fixture of its own and so an empty folder.
    ScratchDir dir;
    // The space in the name also checks that the game folder's path is taken whole.
    fs::path game = dir.path() / "Game Folder";
    fs::path work = dir.path() / "work";

    void SetUp() override {
        fs::create_directories(game);
        fs::create_directories(work);
    }
    // Writes a pack at a path relative to the game folder and returns its full path, so that a
    // test can read it again after the run.
    std::string pack(const std::string& relative, const Members& files) {
        fs::create_directories((game / relative).parent_path());
        writebytes((game / relative).string(), bigpack(files));
        return (game / relative).string();
    }
    // Runs the command from the working folder, where it looks for pictures, and returns the exit
    // status. The numbers are taken by value because the command's own arguments are put in front
    // of them: {"5"} becomes "-face", the game folder, "5".
    int run(std::vector<std::string> numbers, std::string& out) {
        ScopedCwd cwd(work);
        numbers.insert(numbers.begin(), {"-face", game.string()});
        return runnardex(numbers, out);
    }
};

// The model, face 1, has a truecolour FAC1 and a palette-based FAC8; one supplied picture must
// fill both in the new file.
TEST_F(FaceRun, Nhl99GameFaceTakesBothRecords) {
    const std::string faces =
        pack("GameData/faces99.viv",
             {{"FAC00001.FSH", shpifile("GIMX", {{"FAC1", truecolour(4, 4)},
                                                 {"FAC8", shpirecord(0x7B, 4, 4, std::string(16, '\0'))},
                                                 {"!pal", palettebgra()}})}});
    writebytes((work / "G0012.bmp").string(), gameface());
    std::string out;
    ASSERT_EQ(run({"12"}, out), 0) << out;
    EXPECT_NE(out.find("updating game faces... (gamedata\\FACES99.VIV)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("using supplied external palette file\n"), std::string::npos) << out;
    // There is no photo pack and no large picture, so that step must not even be announced.
    EXPECT_EQ(out.find("updating large faces"), std::string::npos);

    const auto files = members(faces);
    // The model's file and the new one. The check must stop the test, since the lines below take
    // members by name.
    ASSERT_EQ(files.size(), 2u);
    const auto built = records(files.at("FAC00012.FSH"));
    ASSERT_TRUE(built.count("FAC1") && built.count("FAC8"));
    // A record starts with its type byte, so this shows that the first face stayed truecolour like
    // its model.
    EXPECT_EQ(static_cast<unsigned char>(built.at("FAC1")[0]), 0x7D);
    // The second face is mapped to the face palette: the grey inside is its entry 11, the border
    // the model's background.
    const std::string fac8 = built.at("FAC8");
    // 16 bytes of header and 4 × 4 pixels of one byte each; the record may be longer.
    ASSERT_GE(fac8.size(), 32u);
    const std::string pixels = fac8.substr(16, 16);
    // 0x0B is 11. The explicit length of 16 is needed because the text starts with a zero byte.
    EXPECT_EQ(pixels, std::string("\0\0\0\0"
                                  "\0\x0B\x0B\0"
                                  "\0\x0B\x0B\0"
                                  "\0\0\0\0",
                                  16));
    // The face file stays in the working folder too.
    EXPECT_EQ(readbytes((work / "FAC00012.FSH").string()), files.at("FAC00012.FSH"));
}

// Two faces with different pictures missing go through one run. Each lack gives a warning and
// skips that step for that face alone, and the run still ends with status 0.
TEST_F(FaceRun, Nhl98MissingPicturesSkipOnlyTheirStep) {
    const std::string faces =
        pack("required/FACES.VIV", {{"FAC00001.FSH", shpifile("GIMX", {{"face", truecolour(4, 4)}})}});
    const std::string large = pack("PHOTOS/BPHOTO.VIV", {{"L001.FSH", shpifile("GIMX", {{"l001", truecolour(8, 8)}})}});
    const std::string small =
        pack("PHOTOS/sphoto.viv", {{"S001.FSH", shpifile("GIMX", {{"s001", truecolour(52, 74)}})}});
    // Face 5 has only a large photo, face 6 only an in-game picture.
    writebytes((work / "L0005.bmp").string(), bmp(syntheticface()));
    writebytes((work / "G0006.bmp").string(), gameface());
    std::string out;
    ASSERT_EQ(run({"5", "6"}, out), 0) << out;
    EXPECT_NE(out.find("WARNING: couldn't open game face (G0005)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("WARNING: couldn't open large face (L0006)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("updating small faces... (PHOTOS\\SPHOTO.VIV)\n"), std::string::npos) << out;
    // Face 6 has neither a small picture nor a large one to make it from; face 5 has its large
    // one, so its small photo can be made.
    EXPECT_NE(out.find("WARNING: couldn't open small face (S0006)\n"), std::string::npos) << out;

    const auto gamefaces = members(faces);
    // Face 1 and face 6: face 5 had no in-game picture and so added nothing.
    EXPECT_EQ(gamefaces.size(), 2u);
    EXPECT_TRUE(records(gamefaces.at("FAC00006.FSH")).count("face"));
    const auto photos = members(large);
    ASSERT_EQ(photos.size(), 2u);
    // Modelled on face 1's photo, which is still copied behind it.
    const auto l005 = records(photos.at("L005.FSH"));
    EXPECT_TRUE(l005.count("l005") && l005.count("l001"));
    const auto smallphotos = members(small);
    ASSERT_EQ(smallphotos.size(), 2u);
    EXPECT_TRUE(records(smallphotos.at("S005.FSH")).count("s005"));

    // The small photo made from the large one is kept as a PNG, 74 pixels high.
    const std::string png = readbytes((work / "S0005.png").string());
    decodedimage made;
    ASSERT_TRUE(decodeimage(made, filedata(png), png.size()));
    // The height is that of the model s001, 52 × 74.
    EXPECT_EQ(made.height, 74);
    EXPECT_NEAR(made.width, 52, 1);
}

// FACES00.VIV marks the game as NHL 2000. The in-game picture is there but has no step to go to,
// so nothing gets updated and the status is 1.
TEST_F(FaceRun, LaterGamesTakeNoGameFaces) {
    const std::string faces =
        pack("gamedata/FACES00.VIV", {{"FAC00001.FSH", shpifile("GIMX", {{"FAC1", truecolour(4, 4)}})}});
    const std::string before = readbytes(faces);
    writebytes((work / "G0012.bmp").string(), gameface());
    std::string out;
    EXPECT_EQ(run({"12"}, out), 1);
    // Compared as a whole, so that any message about in-game faces would fail the test.
    EXPECT_EQ(out, "WARNING: couldn't open large face (L0012)\nWARNING: couldn't open small face (S0012)\n");
    EXPECT_EQ(readbytes(faces), before);
}

// The model is 30 × 40 here, unlike the 52 × 74 elsewhere, so a fixed photo size would be noticed.
// Only the large picture is supplied, and the small photo made from it must also reach its pack.
TEST_F(FaceRun, Nhl2000SmallPhotoTakesFaceOnesSize) {
    pack("gamedata/FACES00.VIV", {{"FAC00001.FSH", shpifile("GIMX", {{"FAC1", truecolour(4, 4)}})}});
    pack("photos/bphoto.viv", {{"0001.fsh", shpifile("GIMX", {{"0001", truecolour(8, 8)}})}});
    const std::string small =
        pack("photos/sphoto.viv", {{"0001.fsh", shpifile("GIMX", {{"0001", truecolour(30, 40)}})}});
    writebytes((work / "L0007.bmp").string(), bmp(syntheticface()));
    std::string out;
    ASSERT_EQ(run({"7"}, out), 0) << out;
    const std::string png = readbytes((work / "S0007.png").string());
    decodedimage made;
    ASSERT_TRUE(decodeimage(made, filedata(png), png.size()));
    EXPECT_EQ(made.height, 40);
    EXPECT_NEAR(made.width, 30, 1);
    EXPECT_TRUE(members(small).count("0007.fsh"));
}

TEST_F(FaceRun, RefusalsBeforeAnythingIsWritten) {
    std::string out;
    // The game folder is still empty at this point; the pack is added afterwards, so the later
    // refusals have other causes.
    EXPECT_EQ(run({"12"}, out), 1);
    EXPECT_NE(out.find("-- can't find face files, wrong directory?\n"), std::string::npos) << out;

    const std::string faces =
        pack("required/FACES.VIV", {{"FAC00001.FSH", shpifile("GIMX", {{"face", truecolour(4, 4)}})}});
    const std::string before = readbytes(faces);
    writebytes((work / "G0012.bmp").string(), gameface());
    // Face 12 is valid and has its picture, yet the bad number after it must stop the run before
    // anything is written for 12.
    EXPECT_EQ(run({"12", "12345"}, out), 1);
    EXPECT_NE(out.find("-- too long filename ('12345')\n"), std::string::npos) << out;
    // A valid number without any picture ends the run with a message of its own.
    EXPECT_EQ(run({"99"}, out), 1);
    EXPECT_NE(out.find("no files found, exiting..\n"), std::string::npos) << out;
    EXPECT_EQ(readbytes(faces), before);
    EXPECT_FALSE(fs::exists(work / "FAC00012.FSH"));
}

// The small photo has to be made from the large picture, but a folder already holds its file name.
// The run stops there, and the small photo pack keeps its bytes; the large pack is not checked.
TEST_F(FaceRun, ASmallPhotoThatCannotBeWrittenStopsTheRunWithItsName) {
    pack("required/FACES.VIV", {{"FAC00001.FSH", shpifile("GIMX", {{"face", truecolour(4, 4)}})}});
    pack("PHOTOS/BPHOTO.VIV", {{"L001.FSH", shpifile("GIMX", {{"l001", truecolour(8, 8)}})}});
    const std::string small =
        pack("PHOTOS/SPHOTO.VIV", {{"S001.FSH", shpifile("GIMX", {{"s001", truecolour(52, 74)}})}});
    const std::string before = readbytes(small);
    writebytes((work / "L0005.bmp").string(), bmp(syntheticface()));
    fs::create_directory(work / "S0005.png");
    std::string out;
    EXPECT_EQ(run({"5"}, out), 1);
    EXPECT_NE(out.find("-- couldn't write 'S0005.png': Is a directory\n"), std::string::npos) << out;
    EXPECT_EQ(readbytes(small), before);
}

// New files are modelled on face 1. This pack holds face 2 alone, so there is no model and the run
// ends as a fatal error, not as a warning.
TEST_F(FaceRun, MissingModelStopsTheRun) {
    pack("required/FACES.VIV", {{"FAC00002.FSH", shpifile("GIMX", {{"face", truecolour(4, 4)}})}});
    writebytes((work / "G0012.bmp").string(), gameface());
    std::string out;
    EXPECT_EQ(run({"12"}, out), 1);
    EXPECT_NE(out.find("-- createshpi failed\n"), std::string::npos) << out;
}

} // namespace
