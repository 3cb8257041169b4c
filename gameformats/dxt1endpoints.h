// Refinement of a compressed DXT1 block: its two end colours stepped through their 5:6:5 values
// while that lowers the block's squared RGB error as a decoder sees it.
#pragma once

#include <cstdint>

namespace kittools {

// `block` holds the 8 bytes libsquish wrote for the 16 RGBA pixels `rgba` (pixels outside
// `mask` do not count). The block keeps its mode (four colours, or three and transparent
// black) and is rewritten only when its error falls. Gives the error of the block as it ends.
long refineEndpoints(const std::uint8_t* rgba, int mask, std::uint8_t* block);

} // namespace kittools
