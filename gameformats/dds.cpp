// DDS header writing and checked reading for DXT1 textures.
#include "gameformats/dds.h"

#include "gameformats/dxt1.h"

namespace kittools {

// Only picks out the fields and judges none of them; readDxt1Header does the checking.
DdsHeader DdsHeader::read(ByteReader in) {
    DdsHeader h;
    h.magic = in.text(magicat, 4);
    h.descsize = in.le32(descsizeat);
    h.flags = in.le32(flagsat);
    h.height = in.le32(heightat);
    h.width = in.le32(widthat);
    h.linearsize = in.le32(linearsizeat);
    h.mipcount = in.le32(mipcountat);
    h.pfsize = in.le32(pfsizeat);
    h.pfflags = in.le32(pfflagsat);
    h.fourcc = in.text(fourccat, 4);
    h.caps = in.le32(capsat);
    return h;
}

void DdsHeader::write(ByteWriter& out) const {
    // Field offsets count from here, so the header can also follow bytes the writer already holds.
    const std::size_t base = out.pos();
    // Clears the whole header first, so the gaps between named fields, such as bytes 32 to 75,
    // come out zero; the fields then overwrite their own places.
    out.at(base).zeros(dds::headersize);
    out.at(base + magicat).field(magic, 4);
    out.at(base + descsizeat).le32(descsize);
    out.at(base + flagsat).le32(flags);
    out.at(base + heightat).le32(height);
    out.at(base + widthat).le32(width);
    out.at(base + linearsizeat).le32(linearsize);
    out.at(base + mipcountat).le32(mipcount);
    out.at(base + pfsizeat).le32(pfsize);
    out.at(base + pfflagsat).le32(pfflags);
    out.at(base + fourccat).field(fourcc, 4);
    out.at(base + capsat).le32(caps);
    // The last field ends at byte 112, so the cursor is moved on to 128, where the data after the
    // header belongs.
    out.at(base + dds::headersize);
}

Bytes makeDxt1Header(int width, int height) {
    DdsHeader h;
    h.magic = "DDS ";
    h.descsize = dds::descsize;
    h.flags = dds::caps | dds::height | dds::width | dds::pixelformat | dds::mipmapcount | dds::linearsize;
    h.height = std::uint32_t(height);
    h.width = std::uint32_t(width);
    // Counts the top level alone: 512x256 is 128 by 64 blocks of 8 bytes, 65536 in all.
    h.linearsize = std::uint32_t(dxt1LevelSize(width, height));
    h.mipcount = std::uint32_t(mipCount(width, height));
    h.pfsize = 32;
    h.pfflags = dds::pffourcc;
    h.fourcc = "DXT1";
    h.caps = dds::capscomplex | dds::capstexture | dds::capsmipmap;
    Bytes out;
    ByteWriter w(out);
    h.write(w);
    return out;
}

Bytes makeDxt1Dds(const RgbaImage& picture, unsigned threads) {
    // The header goes in as the chain's starting bytes; the levels are placed behind it, the
    // largest at offset 128.
    return compressDxt1Chain(picture, threads, makeDxt1Header(picture.width, picture.height));
}

lw::Result<Dxt1Info> readDxt1Header(const std::uint8_t* data, std::size_t size) {
    const DdsHeader h = DdsHeader::read(ByteReader(data, size));
    // The header was read before its length was known to suffice, since missing fields read as
    // zero; the size test here rejects such input and also keeps the subtraction further down from
    // wrapping.
    if (size < dds::headersize || h.magic != "DDS " || h.descsize != dds::descsize) return lw::fail("not a DDS file");
    if (!(h.pfflags & dds::pffourcc) || h.fourcc != "DXT1") return lw::fail("not a DXT1 texture");
    // Tested while still unsigned, so a huge value cannot turn negative in the casts to int below.
    if (h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384)
        return lw::fail("picture size out of range");
    Dxt1Info info;
    info.width = int(h.width);
    info.height = int(h.height);
    // Without the mip count flag the stored count is ignored and one level is assumed.
    info.levels = (h.flags & dds::mipmapcount) ? int(h.mipcount) : 1;
    if (size - dds::headersize < dxt1LevelSize(info.width, info.height)) return lw::fail("texture data cut short");
    return info;
}

} // namespace kittools
