// Builds the SHPI files of the kit tools; every offset comes from the layouts in fshlayout.h.
#include "gameformats/fshlayout.h"

#include <stdexcept>

namespace kittools {

// Builds SHPI files in memory and reads pictures back from them: kit textures with one DXT1
// record, and collections of 32-bit pictures. Both builders size a zero-filled buffer first and
// then write headers, directory and records at computed offsets, so gaps and padding are simply
// the bytes left unwritten. A record header holds the distance to its attached record, which ties
// the text records to a picture. The decoders report bad data through their return value, whereas
// the builders throw logic_error on input that does not fit.
KitTextureLayout template0Layout() {
    return {512, 256, 87873, 87856};
}
KitTextureLayout template1Layout() {
    return {1024, 512, 350052, 350032};
}
// The big kit shares template 1's layout, but the small one is 15 bytes longer than template 0 and
// has its digits 8 bytes later, so the two small layouts are not interchangeable.
KitTextureLayout gameKitLayout(bool big) {
    return big ? template1Layout() : KitTextureLayout{512, 256, 87888, 87864};
}

namespace {

using nardex::ShpiDirEntry;
using nardex::ShpiFileHeader;
using nardex::shpiheader;
namespace shpitype = nardex::shpitype;
constexpr std::size_t recordheadersize = nardex::shpirec::headersize;

void writeShpiHeader(Bytes& out, std::size_t total, std::size_t count, const char* dirid) {
    ByteWriter w(out, 0);
    ShpiFileHeader{"SHPI", std::uint32_t(total), std::uint32_t(count), dirid}.write(w);
}

// The attached value is the distance from this record's start to the record attached to it, not a
// file offset; 0 means that none follows.
void writeRecordHeader(Bytes& out, std::size_t at, std::uint8_t type, std::size_t attached, int width, int height) {
    ByteWriter w(out, at);
    shpiheader{type, std::int32_t(attached), width, height}.write(w);
}

// A text record at `at` running to `end`: header, then the text, zero-filled to the end.
void writeTextRecord(Bytes& out, std::size_t at, std::size_t end, std::size_t next, const std::string& text) {
    // The text may end exactly at the limit. The padding is not written here: it relies on the
    // caller's buffer being zero-filled.
    if (at + recordheadersize + text.size() > end) throw std::logic_error("text record does not fit");
    writeRecordHeader(out, at, shpitype::text, next, int(text.size()), 0);
    ByteWriter(out, at + recordheadersize).bytes(text);
}

} // namespace

Bytes buildKitTexture(const KitTextureLayout& layout, const Bytes& chain, const std::string& digits) {
    if (chain.size() != dxt1ChainSize(layout.width, layout.height) || digits.size() != fsh::kitdigits)
        throw std::logic_error("kit texture data do not fit the layout");
    Bytes out(layout.total, 0);
    writeShpiHeader(out, layout.total, 1, "GIMX");
    ByteWriter directory(out, ShpiDirEntry::at(0));
    ShpiDirEntry{"kit ", fsh::kitrecordat}.write(directory);
    // The description record starts on the first 16-byte step after the zero byte that follows the
    // pixels; the digit record's header ends where the digits begin.
    const std::size_t zeroat = layout.pixelsEnd();
    // Adding 15 before the division rounds up, counted from the record's start: with zeroat 100,
    // 84 / 16 gives 5 steps and the description starts at 112. With zeroat 112 it moves on to 128,
    // since the zero byte needs room of its own.
    const std::size_t describeat = fsh::kitrecordat + (zeroat + 1 - fsh::kitrecordat + 15) / 16 * 16;
    const std::size_t digitrecordat = layout.digitsat - recordheadersize;
    // The records form a chain of distances: the picture leads to the description, the description
    // to the digits, and the digits end it with 0.
    writeRecordHeader(out, fsh::kitrecordat, shpitype::dxt1, describeat - fsh::kitrecordat, layout.width,
                      layout.height);
    std::copy(chain.begin(), chain.end(), out.begin() + fsh::kitpixelsat);
    const std::string description = "Loomwright 2004 kit texture " + std::to_string(layout.width) + "x" +
                                    std::to_string(layout.height) + " DXT1, " +
                                    std::to_string(mipCount(layout.width, layout.height)) + " levels";
    writeTextRecord(out, describeat, digitrecordat, digitrecordat - describeat, description);
    writeTextRecord(out, digitrecordat, layout.total, 0, digits);
    return out;
}

Bytes buildBgraCollection(const std::vector<CollectionImage>& images, std::size_t firstrecordat, std::size_t stride,
                          std::size_t minimum) {
    const std::size_t directoryend = ShpiDirEntry::at(images.size());
    if (firstrecordat < directoryend) throw std::logic_error("first record overlaps the directory");
    std::size_t at = firstrecordat;
    std::vector<std::size_t> offsets;
    for (const auto& image : images) {
        offsets.push_back(at);
        const std::size_t record = recordheadersize + image.picture.pixels.size();
        // Only the text record's header is allowed for here; writeTextRecord checks the text
        // itself. A 128x256 picture makes a record of 131088 bytes, so a stride of 131200 leaves
        // 112, of which header and text use 28.
        if (stride != 0 && record + recordheadersize > stride)
            throw std::logic_error("picture too big for the record stride");
        at += stride != 0 ? stride : record;
    }
    const std::size_t total = std::max(at, minimum);
    Bytes out(total, 0);
    writeShpiHeader(out, total, images.size(), "GIMX");
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& image = images[i];
        if (image.name.size() != 4) throw std::logic_error("entry names have four characters");
        ByteWriter directory(out, ShpiDirEntry::at(i));
        ShpiDirEntry{image.name, std::uint32_t(offsets[i])}.write(directory);
        const std::size_t pixels = recordheadersize + image.picture.pixels.size();
        writeRecordHeader(out, offsets[i], shpitype::bgra32, stride != 0 ? pixels : 0, image.picture.width,
                          image.picture.height);
        const auto& src = image.picture.pixels;
        std::uint8_t* dst = &out[offsets[i] + recordheadersize];
        // Red and blue change places because the record stores BGRA; readBgraRecord swaps them
        // back.
        for (std::size_t p = 0; p + 3 < src.size(); p += 4) {
            dst[p] = src[p + 2];
            dst[p + 1] = src[p + 1];
            dst[p + 2] = src[p];
            dst[p + 3] = src[p + 3];
        }
        if (stride != 0) writeTextRecord(out, offsets[i] + pixels, offsets[i] + stride, 0, "minikit " + image.name);
    }
    return out;
}

lw::Result<RgbaImage> decodeKitTexture(const Bytes& fsh) {
    const ByteReader in(fsh.data(), fsh.size());
    const auto record = nardex::readshpiheader(in.from(fsh::kitrecordat));
    // The tests run left to right, so the type is read only once the record is known to exist.
    // Only the bits under typebits count here, whereas readBgraRecord wants the whole type to
    // match.
    if (fsh.size() < fsh::kitpixelsat || ShpiFileHeader::read(in).magic != "SHPI" ||
        ShpiDirEntry::read(in.from(ShpiDirEntry::at(0))).offset != fsh::kitrecordat || !record ||
        (record->type & shpitype::typebits) != shpitype::dxt1)
        return lw::fail("not a DXT1 kit texture");
    const int width = record->width;
    const int height = record->height;
    // The subtraction cannot wrap because the length was checked above. Only the top level has to
    // be present, so a file that lacks smaller levels still decodes.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        fsh.size() - fsh::kitpixelsat < dxt1LevelSize(width, height))
        return lw::fail("kit texture data cut short");
    return decodeDxt1(&fsh[fsh::kitpixelsat], fsh.size() - fsh::kitpixelsat, width, height);
}

bool readBgraRecord(const Bytes& data, std::size_t at, RgbaImage& picture) {
    // Keeps the later subtraction of the record offset from the size from wrapping.
    if (at > data.size()) return false;
    const auto record = nardex::readshpiheader(ByteReader(data.data(), data.size()).from(at));
    if (!record || record->type != shpitype::bgra32) return false;
    const int width = record->width;
    const int height = record->height;
    const std::size_t bytes = std::size_t(width) * height * 4;
    if (data.size() - at - recordheadersize < bytes) return false;
    // The caller's picture is replaced only after the checks have passed, so a failed call leaves
    // it as it was.
    picture = RgbaImage(width, height);
    const std::uint8_t* src = &data[at + recordheadersize];
    for (std::size_t p = 0; p < bytes; p += 4) {
        picture.pixels[p] = src[p + 2];
        picture.pixels[p + 1] = src[p + 1];
        picture.pixels[p + 2] = src[p];
        picture.pixels[p + 3] = src[p + 3];
    }
    return true;
}

} // namespace kittools
