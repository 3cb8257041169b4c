// The nearest-palette colour mapper: gives the palette index nearest to a colour (red weighed 2,
// green 3, blue 1), one index never chosen, through a cache of colour cells filled a box of
// 4 × 8 × 4 cells at a time.
#pragma once

#include <cstdint>
#include <vector>

namespace nardex {

class Palmap {
public:
    // initpalmap: `count` entries of red, green, blue, `stride` bytes apart; `excluded` is never
    // an answer (pass -1 to allow every entry).
    Palmap(const std::uint8_t* palette, int count, int stride, int excluded);

    // The index of the palette colour nearest to the centre of the colour's cell (32 red,
    // 64 green, 32 blue cells); on equal distances the lower index.
    int palmapcolor(int red, int green, int blue);

private:
    void palmapfillbox(int c0, int c1, int c2);

    std::vector<int> red_, green_, blue_;
    int excluded_;
    std::vector<std::uint16_t> cache_; // index + 1, 0 while not filled
};

} // namespace nardex
