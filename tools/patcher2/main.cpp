// patcher2 NAME.dds: the converter's place. Decodes the top level of a DXT1 DDS file and writes it as
// "test.tga" (uncompressed 24-bit true colour) in the working folder.
#include "gameformats/dds.h"
#include "gameformats/tga.h"
#include "tools/toolmain.h"

int main(int argc, char** argv) {
    return kittools::runToolBody("patcher2", [&] {
        const std::vector<std::string> words = kittools::toolWords(argc, argv);
        if (words.size() != 1) throw kittools::ToolError{"usage: patcher2 NAME.dds"};
        const std::string& name = words[0];
        const kittools::Bytes dds = kittools::loadWholeFile(name);
        const lw::Result<kittools::Dxt1Info> info = kittools::readDxt1Header(dds.data(), dds.size());
        if (!info) throw kittools::ToolError{"'" + name + "': " + info.error()};
        const kittools::RgbaImage top = kittools::decodeDxt1(
            dds.data() + kittools::dds::headersize, dds.size() - kittools::dds::headersize, info->width, info->height);
        kittools::saveWholeFile("test.tga", kittools::makeTga24(top));
        return 0;
    });
}
