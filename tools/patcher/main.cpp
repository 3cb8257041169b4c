// patcher -file NAME.bmp -dxt1: the texture tool's place. Turns a bitmap into a DXT1 DDS file with
// its full mip chain, named after the bitmap, in the working folder.
#include "gameformats/dds.h"
#include "gameformats/kitbitmapfile.h"
#include "tools/toolmain.h"

#include <filesystem>

int main(int argc, char** argv) {
    return kittools::runToolBody("patcher", [&] {
        const std::vector<std::string> words = kittools::toolWords(argc, argv);
        std::string bitmap;
        bool dxt1 = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == "-file" && i + 1 < words.size())
                bitmap = words[++i];
            else if (words[i] == "-dxt1")
                dxt1 = true;
            else
                throw kittools::ToolError{"unknown option '" + words[i] + "'"};
        }
        if (bitmap.empty() || !dxt1) throw kittools::ToolError{"usage: patcher -file NAME.bmp -dxt1"};

        const lw::Result<kittools::RgbaImage> picture = kittools::readKitBitmap(bitmap);
        if (!picture) throw kittools::ToolError{picture.error()};
        const std::string out = std::filesystem::path(bitmap).filename().replace_extension(".dds").string();
        kittools::saveWholeFile(out, kittools::makeDxt1Dds(*picture));
        return 0;
    });
}
