// DDS header writing and checked reading for DXT1 textures.
#include "dds.h"

#include "dxt1.h"

namespace kittools {

Bytes makedxt1header(int width, int height)
{
    Bytes h(dds::headersize, 0);
    putbytes(h, 0, "DDS ", 4);
    put32(h, 4, dds::descsize);
    put32(h, dds::flagsat, dds::caps | dds::height | dds::width | dds::pixelformat | dds::mipmapcount | dds::linearsize);
    put32(h, dds::heightat, std::uint32_t(height));
    put32(h, dds::widthat, std::uint32_t(width));
    put32(h, dds::linearsizeat, std::uint32_t(dxt1levelsize(width, height)));
    put32(h, dds::mipcountat, std::uint32_t(mipcount(width, height)));
    put32(h, dds::pfsizeat, 32);
    put32(h, dds::pfflagsat, dds::pffourcc);
    putbytes(h, dds::fourccat, "DXT1", 4);
    put32(h, dds::capsat, dds::capscomplex | dds::capstexture | dds::capsmipmap);
    return h;
}

Bytes makedxt1dds(const RgbaImage& picture, unsigned threads)
{
    Bytes out = makedxt1header(picture.width, picture.height);
    const Bytes chain = compressdxt1chain(picture, threads);
    out.insert(out.end(), chain.begin(), chain.end());
    return out;
}

bool readdxt1header(const std::uint8_t* data, std::size_t size, Dxt1Info& info, std::string& why)
{
    if (size < dds::headersize || data[0] != 'D' || data[1] != 'D' || data[2] != 'S' || data[3] != ' ' ||
        get32(data + 4) != dds::descsize) {
        why = "not a DDS file";
        return false;
    }
    const std::uint8_t* fourcc = data + dds::fourccat;
    if (!(get32(data + dds::pfflagsat) & dds::pffourcc) || fourcc[0] != 'D' || fourcc[1] != 'X' || fourcc[2] != 'T' ||
        fourcc[3] != '1') {
        why = "not a DXT1 texture";
        return false;
    }
    const std::uint32_t w = get32(data + dds::widthat);
    const std::uint32_t h = get32(data + dds::heightat);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        why = "picture size out of range";
        return false;
    }
    info.width = int(w);
    info.height = int(h);
    info.levels = (get32(data + dds::flagsat) & dds::mipmapcount) ? int(get32(data + dds::mipcountat)) : 1;
    if (size - dds::headersize < dxt1levelsize(info.width, info.height)) {
        why = "texture data cut short";
        return false;
    }
    return true;
}

} // namespace kittools
