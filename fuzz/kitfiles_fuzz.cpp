// The stand-in programs' readers of outside files: DDS headers and DXT1 data (patcher2), kit
// textures and 32-bit minikit records (drc.exe, demo fixtures), and the renderer's command line.
#include "gameformats/dds.h"
#include "gameformats/fshlayout.h"
#include "gameformats/rendererrequest.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kittools;
    const Bytes bytes(data, data + size);
    if (const lw::Result<Dxt1Info> info = readDxt1Header(data, size))
        decodeDxt1(data + dds::headersize, size - dds::headersize, info->width, info->height);
    (void)decodeKitTexture(bytes);
    RgbaImage picture;
    const nardex::ByteReader in(data, size);
    const std::size_t firstoffsetat = nardex::ShpiDirEntry::at(0) + nardex::ShpiDirEntry::offsetat;
    if (in.has(firstoffsetat, 4)) readBgraRecord(bytes, in.le32(firstoffsetat), picture);

    // The same bytes as command line words, split at blanks.
    std::vector<std::string> words(1);
    for (std::uint8_t c : bytes) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += char(c);
    }
    const RendererRequest request = parseRendererArgs(words);
    requestedTexture(request, size % 4);
    scriptByte(bytes, drcscript::viewat);
    return 0;
}
