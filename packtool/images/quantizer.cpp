// The octree quantizer: histogram of 5-bit cells, bottom-up pruning of the smallest subtrees
// through a min-heap, depth-first palette assignment and the two pixel mappings. The tree has
// fixed levels addressed by node number, so it stores no pointers.
#include "images/quantizer.h"

#include "images/imagebuf.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace nardex {

namespace {

constexpr int levels = 6;
constexpr std::array<std::size_t, levels + 1> levelbase = {0, 1, 9, 73, 585, 4681, 37449};

// Spreads the top 5 bits of a channel over the 15-bit key: bit 7 of the channel goes to the
// top 3-bit group, so the groups from the top are the child numbers from the root down.
struct KeyTables {
    std::array<std::uint16_t, 256> r{}, g{}, b{};
    std::array<std::int32_t, 511> squares{}; // squares[255 + d] = d²
};

constexpr KeyTables makekeytables() {
    KeyTables t;
    for (int v = 0; v < 256; ++v) {
        std::uint16_t spread = 0;
        for (int bit = 7; bit >= 3; --bit)
            if (v >> bit & 1) spread = std::uint16_t(spread | 1 << ((bit - 3) * 3));
        t.r[v] = std::uint16_t(spread << 2);
        t.g[v] = std::uint16_t(spread << 1);
        t.b[v] = spread;
    }
    for (int d = -255; d <= 255; ++d) t.squares[std::size_t(d + 255)] = d * d;
    return t;
}

constexpr KeyTables tables = makekeytables();

constexpr int centre(int value) {
    return (value & 248) + 4;
}

struct Node {
    std::uint64_t rsum = 0, gsum = 0, bsum = 0;
    std::uint32_t pixels = 0;  // pixels held as a leaf colour
    std::uint32_t subtree = 0; // pixels in the whole subtree
    std::uint8_t children = 0; // children that still hold pixels
    std::uint8_t palindex = 0;
};

struct HeapEntry {
    std::uint8_t level;
    std::uint16_t number;
};

class Octree {
public:
    Octree() : nodes_(levelbase[levels]), heap_(1) {}

    Node& at(int level, std::size_t number) { return nodes_[levelbase[std::size_t(level)] + number]; }

    void histogram(const std::uint8_t* rgb, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, rgb += 3) ++at(5, key(rgb[0], rgb[1], rgb[2])).pixels;
        heap_.reserve(32769);
        for (std::size_t k = 0; k < 32768; ++k) {
            Node& cell = at(5, k);
            const std::uint32_t c = cell.pixels;
            if (c == 0) continue;
            heap_.push_back({5, std::uint16_t(k)});
            cell.subtree = c;
            const std::array<int, 3> c3 = cellcentre(k);
            cell.rsum = std::uint64_t(c) * std::uint64_t(c3[0]);
            cell.gsum = std::uint64_t(c) * std::uint64_t(c3[1]);
            cell.bsum = std::uint64_t(c) * std::uint64_t(c3[2]);
            std::size_t number = k;
            for (int level = 4; level >= 0; --level) {
                Node& parent = at(level, number >> 3);
                parent.subtree += c;
                parent.children = std::uint8_t(parent.children | 1 << (number & 7));
                number >>= 3;
            }
        }
        for (std::size_t i = size(); i >= 1; --i) heapdown(i);
    }

    void reduce(std::size_t colours) {
        while (size() > colours && heap_[1].level > 0) {
            const HeapEntry top = heap_[1];
            Node& child = at(top.level, top.number);
            const HeapEntry up{std::uint8_t(top.level - 1), std::uint16_t(top.number >> 3)};
            Node& parent = at(up.level, up.number);
            if (parent.pixels != 0) {
                heap_[1] = heap_.back();
                heap_.pop_back();
            } else {
                heap_[1] = up;
            }
            parent.pixels += child.pixels;
            parent.rsum += child.rsum, parent.gsum += child.gsum, parent.bsum += child.bsum;
            parent.children = std::uint8_t(parent.children & ~(1 << (top.number & 7)));
            heapdown(1);
        }
    }

    // Children 7 down to 0 first, then the node: the palette order of the leaf colours.
    void assign(int level, std::size_t number, std::uint8_t* palette) {
        Node& n = at(level, number);
        for (int c = 7; c >= 0; --c)
            if (n.children >> c & 1) assign(level + 1, number * 8 + std::size_t(c), palette);
        if (n.pixels == 0) return;
        n.palindex = std::uint8_t(colours_);
        const std::uint64_t half = n.pixels / 2;
        palette[colours_] = std::uint8_t((n.rsum + half) / n.pixels);
        palette[256 + colours_] = std::uint8_t((n.gsum + half) / n.pixels);
        palette[512 + colours_] = std::uint8_t((n.bsum + half) / n.pixels);
        ++colours_;
    }

    void mapwithoutdither(const std::uint8_t* rgb, std::uint8_t* index, std::size_t count,
                          const std::uint8_t* palette) {
        std::vector<std::uint8_t> map(32768, 0);
        for (std::size_t k = 0; k < 32768; ++k) {
            if (at(5, k).subtree == 0) continue;
            int level = 0;
            std::size_t number = 0;
            while (level < 5) {
                const std::size_t child = k >> ((4 - level) * 3) & 7;
                if (!(at(level, number).children >> child & 1)) break;
                number = number * 8 + child;
                ++level;
            }
            std::int32_t best = -1;
            fillmap(level, number, cellcentre(k), palette, best, map[k]);
        }
        for (std::size_t i = 0; i < count; ++i, rgb += 3) index[i] = map[key(rgb[0], rgb[1], rgb[2])];
    }

    void mapwithdither(const std::uint8_t* rgb, std::uint8_t* index, std::size_t width, std::size_t height,
                       const std::uint8_t* palette) {
        std::vector<std::int16_t> cache(32768, -1);
        for (std::size_t y = 0; y < height; ++y) {
            int error[3] = {0, 0, 0};
            for (std::size_t x = 0; x < width; ++x, rgb += 3) {
                int value[3];
                for (int c = 0; c < 3; ++c) {
                    const int v = rgb[c] + (error[c] >> 1); // halving rounds towards minus infinity
                    value[c] = v < 0 ? 0 : v > 255 ? 255 : v;
                }
                const std::size_t k =
                    std::size_t(value[0] >> 3) * 1024 + std::size_t(value[1] >> 3) * 32 + std::size_t(value[2] >> 3);
                if (cache[k] < 0) cache[k] = std::int16_t(nearest(value, palette));
                const std::uint8_t chosen = std::uint8_t(cache[k]);
                *index++ = chosen;
                for (int c = 0; c < 3; ++c) error[c] = value[c] - palette[c * 256 + chosen];
            }
        }
    }

    int colours() const { return colours_; }

private:
    static std::size_t key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return std::size_t(tables.r[r] | tables.g[g] | tables.b[b]);
    }

    // The centre of a level-5 cell per channel, read back from the key's bits.
    static std::array<int, 3> cellcentre(std::size_t k) {
        int r = 0, g = 0, b = 0;
        for (int group = 4; group >= 0; --group) {
            const std::size_t child = k >> (group * 3) & 7;
            r = r << 1 | int(child >> 2 & 1), g = g << 1 | int(child >> 1 & 1), b = b << 1 | int(child & 1);
        }
        return {centre(r << 3), centre(g << 3), centre(b << 3)};
    }

    static std::int32_t distance(const std::array<int, 3>& target, const std::uint8_t* palette, int i) {
        return tables.squares[std::size_t(target[0] - palette[i] + 255)] +
               tables.squares[std::size_t(target[1] - palette[256 + i] + 255)] +
               tables.squares[std::size_t(target[2] - palette[512 + i] + 255)];
    }

    void fillmap(int level, std::size_t number, const std::array<int, 3>& target, const std::uint8_t* palette,
                 std::int32_t& best, std::uint8_t& chosen) {
        const Node& n = at(level, number);
        for (int c = 7; c >= 0; --c)
            if (n.children >> c & 1) fillmap(level + 1, number * 8 + std::size_t(c), target, palette, best, chosen);
        if (n.pixels == 0) return;
        const std::int32_t d = distance(target, palette, n.palindex);
        if (best < 0 || d < best) best = d, chosen = n.palindex;
    }

    int nearest(const int* value, const std::uint8_t* palette) const {
        const std::array<int, 3> target = {centre(value[0]), centre(value[1]), centre(value[2])};
        std::int32_t best = 200000;
        int chosen = 0;
        for (int i = 0; i < colours_; ++i) {
            const std::int32_t d = distance(target, palette, i);
            if (d < best) best = d, chosen = i;
        }
        return chosen;
    }

    std::size_t size() const { return heap_.size() - 1; }

    void heapdown(std::size_t i) {
        const HeapEntry moving = heap_[i];
        const std::uint32_t count = at(moving.level, moving.number).subtree;
        const std::size_t n = size();
        while (i <= n / 2) {
            std::size_t child = 2 * i;
            if (child < n && subtree(heap_[child + 1]) < subtree(heap_[child])) ++child;
            if (count <= subtree(heap_[child])) break;
            heap_[i] = heap_[child];
            i = child;
        }
        heap_[i] = moving;
    }

    std::uint32_t subtree(const HeapEntry& e) { return at(e.level, e.number).subtree; }

    std::vector<Node> nodes_;
    std::vector<HeapEntry> heap_; // 1-based: heap_[0] is unused
    int colours_ = 0;
};

} // namespace

bool dl1quant(const std::uint8_t* rgb, std::uint8_t* index, std::int32_t width, std::int32_t height, int colours,
              bool dither, std::uint8_t* palette) {
    if (width < 0 || height < 0 || std::int64_t(width) * height > maxpixels || colours < 1 || colours > 256)
        return false;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    try {
        Octree tree;
        tree.histogram(rgb, count);
        tree.reduce(std::size_t(colours));
        std::fill_n(palette, 768, std::uint8_t(0));
        tree.assign(0, 0, palette);
        if (dither)
            tree.mapwithdither(rgb, index, std::size_t(width), std::size_t(height), palette);
        else
            tree.mapwithoutdither(rgb, index, count, palette);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace nardex
