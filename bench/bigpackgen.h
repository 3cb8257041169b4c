// Generated BIG packs for the pack benchmarks: many members of one size, random bytes.
#pragma once

#include "containers/packrecords.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Writes a BIG pack of `members` members named data/NNNNN.bin (in shuffled order), each `size`
// bytes; gives where the members' data begin (member i at that plus i × size rounded up to 4).
inline std::uint32_t writebig(const std::filesystem::path& path, int members, std::uint32_t size) {
    std::vector<std::string> names;
    std::uint32_t header = nardex::BigHeader::size;
    for (int i = 0; i < members; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/%05d.bin", (i * 7919) % members);
        names.push_back(name);
        header += nardex::BigEntry::nameat + static_cast<std::uint32_t>(names.back().size()) + 1;
    }
    header = static_cast<std::uint32_t>(nardex::round4(header));
    const std::uint32_t padded = static_cast<std::uint32_t>(nardex::round4(size));
    std::vector<std::uint8_t> head;
    nardex::ByteWriter w(head);
    nardex::BigHeader{header + padded * members, static_cast<std::uint32_t>(members), header}.write(w);
    for (int i = 0; i < members; ++i) nardex::BigEntry{header + padded * i, size, names[i]}.write(w);
    head.resize(header, 0);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    std::string block(padded, '\0');
    std::mt19937 random(1);
    for (int i = 0; i < members; ++i) {
        for (std::size_t k = 0; k < block.size(); k += 64) block[k] = static_cast<char>(random());
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return header;
}
