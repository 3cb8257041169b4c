// Generated BIG packs for the pack benchmarks: many members of one size, random bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

inline std::string benchbe32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Writes a BIG pack of `members` members named data/NNNNN.bin (in shuffled order), each `size`
// bytes; gives where the members' data begin (member i at that plus i × size rounded up to 4).
inline std::uint32_t writebig(const std::filesystem::path& path, int members, std::uint32_t size) {
    std::vector<std::string> names;
    std::uint32_t header = 16;
    for (int i = 0; i < members; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/%05d.bin", (i * 7919) % members);
        names.push_back(name);
        header += 8 + static_cast<std::uint32_t>(names.back().size()) + 1;
    }
    header = (header + 3) & ~3u;
    const std::uint32_t padded = (size + 3) & ~3u;
    std::string head = "BIGF" + benchbe32(header + padded * members) + benchbe32(members) + benchbe32(header);
    for (int i = 0; i < members; ++i) head += benchbe32(header + padded * i) + benchbe32(size) + names[i] + '\0';
    head.resize(header, '\0');
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::string block(padded, '\0');
    std::mt19937 random(1);
    for (int i = 0; i < members; ++i) {
        for (std::size_t k = 0; k < block.size(); k += 64) block[k] = static_cast<char>(random());
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return header;
}
