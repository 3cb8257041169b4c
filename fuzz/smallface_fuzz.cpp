// The small photo is cut from any picture the user gives: every size and content must either
// crop within the picture or stop with the tool's message, and the result must fill its size.
// Bytes: picture width and height, target width and height, then the pixels.
#include "commands/smallface.h"
#include "host/host.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    nardex::imagebuf picture;
    picture.width = data[0] % 24 + 1;
    picture.height = data[1] % 24 + 1;
    const int targetwidth = data[2] % 48 + 1, targetheight = data[3] % 48 + 1;
    picture.rgb.assign(static_cast<std::size_t>(3 * picture.width * picture.height), 0);
    for (std::size_t i = 4; i < size && i - 4 < picture.rgb.size(); ++i) picture.rgb[i - 4] = data[i];
    try {
        const nardex::imagebuf small = nardex::cropface(picture, targetwidth, targetheight);
        if (small.rgb.size() != static_cast<std::size_t>(3 * small.width * small.height) || small.height < targetheight)
            std::abort();
    } catch (const nardex::FatalError&) {}
    return 0;
}
