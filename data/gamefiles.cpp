// Builds the shipped game-side data files from the kit library's layouts and the demo teams.
#include "gamefiles.h"

#include "gameformats/dds.h"
#include "gameformats/demoteams.h"
#include "gameformats/fifadb.h"
#include "gameformats/fshlayout.h"
#include "kitart/kitart.h"

namespace lwdata {

using kittools::Bytes;

namespace {

// A neutral grey kit: templates carry a picture of their size only so they are valid textures.
const kittools::DemoTeam templatekit{"Template", 0, 0xd4d4d4, 0x737373, 0xa3a3a3, 0, {}, 0};

Bytes kitDds(int width, int height) {
    return kittools::makeDxt1Dds(kittools::toRgba(kittools::drawKitTexture(templatekit, 0, width, height)));
}

// The DXT1 chain of a DDS file: everything after its header.
Bytes chainOf(const Bytes& dds) {
    return Bytes(dds.begin() + kittools::dds::headersize, dds.end());
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace

Bytes adkitRecord() {
    // 0-1 team id, 2-3 kit style, 4 kit type, 5-31 colour slots (shirt, trim, shorts, socks as
    // RGB triples) and flags; the main program overwrites 0-1 and 4 and copies the rest.
    Bytes record(kittools::KitRecord::size, 0);
    kittools::ByteWriter(record, 2).le16(1);
    const std::uint8_t colours[] = {0xd4, 0xd4, 0xd4, 0x73, 0x73, 0x73, 0xa3, 0xa3, 0xa3, 0xd4, 0xd4, 0xd4};
    std::copy(std::begin(colours), std::end(colours), record.begin() + 5);
    record[20] = 1; // collar
    record[21] = 0; // sleeve pattern
    record[22] = 1; // number colour follows trim
    return record;
}

std::vector<DataFile> gameFiles() {
    const Bytes small = kitDds(512, 256);
    const Bytes big = kitDds(1024, 512);
    std::vector<DataFile> files;
    files.push_back(
        {"template0.fsh", kittools::buildKitTexture(kittools::template0Layout(), chainOf(small), "00000000")});
    files.push_back(
        {"template1.fsh", kittools::buildKitTexture(kittools::template1Layout(), chainOf(big), "00000000")});
    files.push_back({"conversion.dds", small});
    files.push_back({"conversion2GK.dds", big});
    files.push_back({"adkit.dat", adkitRecord()});
    files.push_back({"teams.ini", bytesOf(kittools::teamsIni())});

    const auto& grey = templatekit;
    files.push_back({"gui/kits/minikit.fsh", kittools::buildBgraCollection(
                                                 {{"0000", kittools::toRgba(kittools::drawMinikit(grey, 0))}}, 24, 0)});
    files.push_back(
        {"gui/kits/kit.fsh", kittools::buildBgraCollection({{"1   ", kittools::toRgba(kittools::drawMinikit(grey, 0))},
                                                            {"4   ", kittools::toRgba(kittools::drawMinikit(grey, 1))},
                                                            {"7   ", kittools::toRgba(kittools::drawMinikit(grey, 3))}},
                                                           48, kittools::fsh::minikitstride)});
    return files;
}

} // namespace lwdata
