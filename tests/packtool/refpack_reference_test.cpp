// The real encoder against a plain, slow model of its rules: position nodes of 32 slots chained
// newest first in 65536 buckets, a search that walks them slot by slot. Both must write the
// same bytes for every input of a varied corpus.
#include "codecs/compression.h"
#include "codectest.h"
#include "testhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>

using namespace nardex;
using namespace nardex::test;

namespace {

class ModelEncoder {
public:
    ModelEncoder(const Buffer& in) : in_(in), size_(long(in.size())) {}

    Buffer encode() {
        out_ = fbheader(0x10, std::uint32_t(size_));
        long pos = 1, pending = 0;
        if (size_ >= 4) insertpos(0);
        while (pos < size_ - 3) {
            long windowstart = std::max(0L, pos - 0x20000);
            Node* head = insertpos(pos);
            long bestn = 2, bestpos = -1;
            bool done = false;
            for (Node* node = head; node && !done; node = node->older) {
                for (int slot = node->newest; slot >= 0 && !done; --slot) {
                    if (node == head && slot == node->newest) continue; // the newest slot: passed over
                    long p = node->pos[slot];
                    if (p < windowstart) {
                        cut(node);
                        done = true;
                        break;
                    }
                    if (in_[p + 2] != in_[pos + 2]) continue;
                    for (long n = 4;; ++n) {
                        if (n > 1028 || pos + n > size_ - 1) {
                            bestn = n;
                            bestpos = p;
                            done = true;
                            break;
                        }
                        if (in_[p + n - 1] != in_[pos + n - 1]) {
                            if (n > bestn) {
                                bestn = n;
                                bestpos = p;
                            }
                            break;
                        }
                    }
                }
            }
            long length = bestn - 1, distance = pos - bestpos;
            if (bestpos >= 0 && ((length >= 3 && distance <= 1024) || (length >= 4 && distance <= 16384) ||
                                 (length >= 5 && distance <= 131072))) {
                emit(pending, pos - pending, distance, length);
                for (long p = pos + 1; p < pos + length; ++p) insertpos(p);
                pos += length;
                pending = pos;
            } else {
                ++pos;
            }
        }
        long rem = flush(pending, size_ - pending);
        literal(0xFC | rem, size_ - rem, rem);
        return out_;
    }

private:
    struct Node {
        Node* newer = nullptr;
        Node* older = nullptr;
        std::int32_t pos[32] = {};
        std::uint16_t run[32] = {};
        std::int16_t newest = -1;
    };

    Node* newnode(Node* older) {
        Node* n;
        if (!free_.empty()) {
            n = free_.back();
            free_.pop_back();
            *n = Node{};
        } else {
            n = &nodes_.emplace_back();
        }
        n->older = older;
        if (older) older->newer = n;
        return n;
    }

    // Moves every node older than this one to the free list.
    void cut(Node* node) {
        for (Node* n = node->older; n;) {
            Node* next = n->older;
            free_.push_back(n);
            n = next;
        }
        node->older = nullptr;
    }

    Node* insertpos(long pos) {
        Node*& head = heads_[in_[pos] + 256 * in_[pos + 1]];
        if (!head) head = newnode(nullptr); // every bucket starts with one empty node
        if (head->newest >= 0 && head->pos[head->newest] + head->run[head->newest] + 1 == pos &&
            head->run[head->newest] < 65534) {
            ++head->run[head->newest];
            return head;
        }
        if (head->newest == 31) head = newnode(head);
        ++head->newest;
        head->pos[head->newest] = std::int32_t(pos);
        head->run[head->newest] = 0;
        return head;
    }

    void literal(long command, long at, long count) {
        out_.push_back(std::uint8_t(command));
        out_.insert(out_.end(), in_.begin() + at, in_.begin() + at + count);
    }

    // Literal commands of 112 bytes, then one of the largest multiple of 4; gives the 0 to 3
    // bytes left for the next command.
    long flush(long at, long n) {
        while (n > 112) {
            literal(0xFB, at, 112);
            at += 112;
            n -= 112;
        }
        if (n > 3) literal(0xE0 | (n / 4 - 1), at, n / 4 * 4);
        return n & 3;
    }

    void emit(long at, long count, long distance, long length) {
        const long n = flush(at, count);
        at += count - n;
        long d = distance - 1;
        Buffer command;
        if (d <= 0x3FF && length <= 10)
            command = bytes({int(((d >> 8) << 5) + ((length - 3) << 2) + n), int(d & 0xFF)});
        else if (d <= 0x3FFF && length <= 67)
            command = bytes({int(0x80 + length - 4), int((n << 6) + (d >> 8)), int(d & 0xFF)});
        else
            command = bytes({int(0xC0 + ((d >> 16) << 4) + (((length - 5) >> 8) << 2) + n), int((d >> 8) & 0xFF),
                             int(d & 0xFF), int((length - 5) & 0xFF)});
        out_ = out_ + command;
        out_.insert(out_.end(), in_.begin() + at, in_.begin() + at + n);
    }

    const Buffer& in_;
    long size_;
    Buffer out_;
    std::deque<Node> nodes_;
    std::vector<Node*> free_;
    Node* heads_[65536] = {};
};

// Inputs that stress different parts of the search: long and short chains, runs longer than
// one slot holds, periodic data, far repeats, and every small size.
std::vector<Buffer> corpus() {
    std::mt19937 rng(11);
    auto noise = [&](std::size_t n, int range) {
        Buffer b(n);
        for (auto& x : b) x = std::uint8_t(rng() % unsigned(range));
        return b;
    };
    std::vector<Buffer> all;
    for (std::size_t n = 0; n < 24; ++n) all.push_back(noise(n, 2));
    all.push_back(noise(40000, 256));
    all.push_back(noise(12000, 3));
    all.push_back(noise(8000, 2));

    // Words from a small vocabulary: many short matches and long chains.
    const char* words[] = {"the ", "kit ", "team ",    "shirt ",  "home ",   "away ",
                           "of ",  "and ", "referee ", "colour ", "stripe ", "number "};
    Buffer text;
    while (text.size() < 30000) {
        const char* w = words[rng() % 12];
        text.insert(text.end(), w, w + std::strlen(w));
    }
    all.push_back(text);

    // Image-like rows: a gradient with a little noise, rows that repeat with small changes.
    Buffer image;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 600; ++x) image.push_back(std::uint8_t((x / 3 + y / 16) + (rng() % 7 == 0 ? 1 : 0)));
    all.push_back(image);

    // Runs past one slot's 65535 positions, periodic stretches, repeats just inside and just
    // outside the window.
    Buffer runs = Buffer(70000, 'a') + bytes("b") + Buffer(66000, 'a') + noise(100, 256) + Buffer(200000, 'a');
    all.push_back(runs);
    Buffer periodic;
    for (int period : {2, 3, 7, 64, 1029}) {
        Buffer unit = noise(std::size_t(period), 256);
        for (int i = 0; i < 6000 / period + 3; ++i) periodic = periodic + unit;
    }
    all.push_back(periodic);
    Buffer far = noise(2000, 256);
    far = far + noise(131072 - 2000 + 0, 256) + Buffer(far.begin(), far.begin() + 1500) + noise(5, 256) +
          Buffer(far.begin() + 4, far.begin() + 1500);
    all.push_back(far);
    // A run whose start lies exactly one window back from the next run, and a long repeat that
    // runs into the last bytes, where the input's end and the longest copy both cut the match.
    Buffer tail = noise(3000, 256);
    all.push_back(Buffer(300, 'z') + noise(131072 - 300, 256) + Buffer(300, 'z') + noise(50, 256) + tail +
                  noise(7, 256) + tail);
    // Long copies of a varied stretch at odd offsets, so that copies run across every small
    // chunk edge, and a run of one byte longer than a slot that crosses the window's edge.
    Buffer repeats = noise(5000, 256);
    for (int i = 0; i < 12; ++i) {
        repeats = repeats + noise(std::size_t(1 + i * 37), 4);
        repeats = repeats + Buffer(repeats.begin() + 100 * i, repeats.begin() + 100 * i + 700 + 311 * i);
    }
    all.push_back(repeats + noise(60000, 256) + Buffer(140000, 'r') + noise(3, 256) + Buffer(70000, 'r') + repeats);
    return all;
}

TEST(RealCompression, MatchesThePlainModelByteForByte) {
    // Small chunks put many chunk edges inside copies and runs; a lead of 0 makes the pass in
    // order search for itself wherever it enters a chunk off the workers' path. Small segments
    // put segment edges inside runs and chains; a table of 1024 heads makes keys share chains.
    // The searches take the longer chains in the last three always.
    const RefpackThreading threadings[] = {
        {1000, 0, 3, 0},          {4096, 300, 4, 0},   {16384, 4096, 2, 0},          {0, 0, 5, 0, 600},
        {3000, 0, 6, 0, 256, 10}, {0, 0, 1, 0, 0, 10}, {1000, 0, 3, 0, 16384, 0, 1}, {3000, 0, 6, 0, 256, 10, 1},
        {0, 0, 1, 0, 16384, 0, 1}};
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    for (const Buffer& in : corpus()) {
        Buffer model = ModelEncoder(in).encode();
        Buffer fast = refpackencode(in.data(), in.size());
        ASSERT_EQ(fast, model) << "input of " << in.size() << " bytes";
        auto back = decompressdata(fast.data(), fast.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, in);
        for (RefpackThreading threading : threadings) {
            // At most about 24 chunks, each of which records a whole window before it.
            threading.chunk = std::max(threading.chunk, in.size() / 24);
            ASSERT_EQ(refpackencode(in.data(), in.size(), threading), model)
                << "input of " << in.size() << " bytes in chunks of " << threading.chunk;
        }
    }
}

TEST(RealCompression, RunEndsSharingTheirRunsChain) {
    // Runs of many byte values, each longer than a segment: with two chain heads the last pair
    // of a run, whose third byte is the next run's, often shares its run's chain, and the run's
    // slot lies in an earlier segment.
    std::mt19937 rng(7);
    Buffer in;
    for (int i = 0; i < 150; ++i) in = in + Buffer(300 + rng() % 400, std::uint8_t(rng() % 6));
    CapturingConsole console;
    ScopedHost host(nullptr, &console);
    const Buffer model = ModelEncoder(in).encode();
    for (int hashbits : {1, 2})
        for (unsigned threads : {1u, 4u})
            for (int longer : {0, 1})
                EXPECT_EQ(refpackencode(in.data(), in.size(), {1000, 0, threads, 0, 256, hashbits, longer}), model)
                    << "hash bits " << hashbits << ", threads " << threads << ", longer chains " << longer;
}

TEST(RealCompression, ThreadsPrintTheSameProgress) {
    std::mt19937 rng(5);
    Buffer in(60000);
    for (auto& x : in) x = std::uint8_t(rng() % 8);
    std::string lines[2];
    for (int threaded = 0; threaded < 2; ++threaded) {
        CapturingConsole console;
        ScopedHost host(nullptr, &console);
        refpackencode(in.data(), in.size(), {4096, 64, threaded ? 4u : 1u, 0});
        lines[threaded] = console.text();
    }
    EXPECT_NE(lines[0].find("compressing 1/60000"), std::string::npos);
    EXPECT_EQ(lines[1], lines[0]);
}

} // namespace
