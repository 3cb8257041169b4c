// Byte layouts of the SHPI ("FSH") files the kit tools write: the one-record DXT1 kit textures
// (the shipped templates and the demo game's textures) and the 32-bit minikit collections.
#pragma once

#include "gameformats/byteblocks.h"
#include "gameformats/dxt1.h"
#include "gameformats/result.h"
#include "shpi/shpifile.h"
#include "shpi/shpirecord.h"
#include "shpi/shpitypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kittools {

namespace fsh {
// A kit texture: one entry, an 8-byte gap, the record at 32 and its pixels from 48.
constexpr std::size_t kitrecordat = 32;
constexpr std::size_t kitpixelsat = kitrecordat + nardex::shpirec::headersize;
constexpr std::size_t kitdigits = 8;
// Minikit pictures: 128x256, 32 bits a pixel; a team's records lie this far apart.
constexpr int minikitwidth = 128;
constexpr int minikitheight = 256;
constexpr std::size_t minikitrecordsize = nardex::shpirec::headersize + std::size_t(minikitwidth) * minikitheight * 4;
constexpr std::size_t minikitstride = 131200;
} // namespace fsh

// Where a kit texture's fields lie: its picture size, its length and the eight-digit field.
struct KitTextureLayout {
    int width = 0;
    int height = 0;
    std::size_t total = 0;
    std::size_t digitsat = 0;
    std::size_t pixelsEnd() const { return fsh::kitpixelsat + dxt1ChainSize(width, height); }
};

// The templates beside the programs (class 1 and class 2 kits).
KitTextureLayout template0Layout(); // 512x256, 87873 bytes, digits at 87856
KitTextureLayout template1Layout(); // 1024x512, 350052 bytes, digits at 350032
// The game's own kit textures in the archives.
KitTextureLayout gameKitLayout(bool big); // 87888 or 350052 bytes

// A kit texture: headers, the DXT1 chain from 48, a zero byte after it, then two attached text
// records (a description, then the eight digits at `digitsat`). `chain` must fit the layout.
Bytes buildKitTexture(const KitTextureLayout& layout, const Bytes& chain, const std::string& digits);

// The top level of a kit texture's DXT1 record (record at 32, pixels from 48); a reason when the
// file is no such texture or its data are cut short.
[[nodiscard]] lw::Result<RgbaImage> decodeKitTexture(const Bytes& fsh);

// One image of a 32-bit collection.
struct CollectionImage {
    std::string name; // four characters, blanks included
    RgbaImage picture;
};

// A "GIMX" collection of 32-bit records. The first record starts at `firstrecordat` (a gap fills the
// room after the directory); with `stride` set, each record carries an attached text record that
// pads it to exactly `stride` bytes. The file is at least `minimum` bytes long.
Bytes buildBgraCollection(const std::vector<CollectionImage>& images, std::size_t firstrecordat, std::size_t stride,
                          std::size_t minimum = 0);

// One 32-bit record's pixels back as RGBA (record header at `at`); fails unless it lies in `data`.
bool readBgraRecord(const Bytes& data, std::size_t at, RgbaImage& picture);

} // namespace kittools
