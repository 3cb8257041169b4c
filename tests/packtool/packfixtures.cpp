// Builders of the tiny packs used by the container tests.
#include "packfixtures.h"

namespace nardex::test {

namespace {
std::string pad4(std::string s) {
    s.resize((s.size() + 3) & ~std::size_t{3}, '\0');
    return s;
}
std::string be(unsigned v, int width) {
    std::string s;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    return s;
}
std::string le16(unsigned v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string fixedname(const std::string& name, std::size_t n) {
    std::string s = name;
    s.resize(n, '\0');
    return s;
}
} // namespace

std::string le32(unsigned v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string be32(unsigned v) {
    return be(v, 4);
}

std::string bigpack(const Members& members) {
    unsigned header = 16;
    for (const auto& m : members) header += 8 + static_cast<unsigned>(m.first.size()) + 1;
    header = (header + 3) & ~3u;
    std::string dir, data;
    for (const auto& m : members) {
        dir += be32(header + static_cast<unsigned>(data.size())) + be32(static_cast<unsigned>(m.second.size())) +
               m.first + '\0';
        data += pad4(m.second);
    }
    std::string head = "BIGF" + be32(header + static_cast<unsigned>(data.size())) +
                       be32(static_cast<unsigned>(members.size())) + be32(header);
    std::string out = head + dir;
    out.resize(header, '\0');
    return out + data;
}

std::string c0fbpack(const Members& members) {
    unsigned header = 6;
    for (const auto& m : members) header += 6 + static_cast<unsigned>(m.first.size()) + 1;
    header = (header + 3) & ~3u;
    std::string dir, data;
    for (const auto& m : members) {
        dir += be(header + static_cast<unsigned>(data.size()), 3) + be(static_cast<unsigned>(m.second.size()), 3) +
               m.first + '\0';
        data += pad4(m.second);
    }
    std::string out = std::string("\xC0\xFB") + be(header - 4, 2) + be(static_cast<unsigned>(members.size()), 2) + dir;
    out.resize(header, '\0');
    return out + data;
}

std::string fstpack(const Members& members) {
    unsigned n = static_cast<unsigned>(members.size()) + 1;
    unsigned offset = 4 + 68 * n;
    std::string out = le32(n), data;
    for (const auto& m : members) {
        out += le32(offset + static_cast<unsigned>(data.size())) + fixedname(m.first, 64);
        data += m.second;
    }
    out += le32(offset + static_cast<unsigned>(data.size())) + std::string(64, '\0');
    return out + data;
}

std::string maspack(const Members& members) {
    unsigned count = static_cast<unsigned>(members.size());
    std::string dir, data;
    unsigned base = 8 + 32 * count;
    for (const auto& m : members) {
        dir += fixedname(m.first, 16) + le32(base + static_cast<unsigned>(data.size())) +
               le32(static_cast<unsigned>(m.second.size())) + std::string(8, '\0');
        data += m.second;
    }
    return le32(count) + le32(static_cast<unsigned>(data.size())) + dir + data;
}

std::string apukpack(const Members& members) {
    unsigned count = static_cast<unsigned>(members.size());
    std::string dir, data;
    unsigned base = 32 + 32 * count;
    for (const auto& m : members) {
        dir += le32(static_cast<unsigned>(m.second.size())) + le32(base + static_cast<unsigned>(data.size())) +
               std::string(8, '\0') + fixedname(m.first, 16);
        data += m.second;
    }
    return "APUK" + le32(count) + std::string(24, '\0') + dir + data;
}

std::string qpppack(const Members& members) {
    unsigned count = static_cast<unsigned>(members.size());
    std::string names, offsets, data;
    for (const auto& m : members) {
        names += fixedname(m.first, 4);
        offsets += le32(static_cast<unsigned>(data.size()));
        data += m.second;
    }
    return std::string(4, '\0') + le16(count) + names + offsets + data;
}

std::string shpirecord(unsigned char type, unsigned width, unsigned height, const std::string& pixels) {
    return std::string(1, static_cast<char>(type)) + std::string(3, '\0') + le16(width) + le16(height) +
           std::string(8, '\0') + pixels;
}

std::string shpifile(const std::string& id, const Members& records, unsigned gap) {
    unsigned count = static_cast<unsigned>(records.size());
    unsigned offset = 16 + 8 * count + gap;
    std::string dir, data(gap, '\0');
    for (const auto& r : records) {
        dir += fixedname(r.first, 4) + le32(offset + static_cast<unsigned>(data.size()) - gap);
        data += r.second;
    }
    unsigned total = 16 + 8 * count + static_cast<unsigned>(data.size());
    return "SHPI" + le32(total) + le32(count) + fixedname(id, 4) + dir + data;
}

std::string oripobject(const std::string& name, const std::vector<std::string>& rows) {
    std::string out = "ORIP" + std::string(8, '\0') + le32(0) + std::string(32, '\0') +
                      le32(static_cast<unsigned>(rows.size())) + le32(0);
    out.resize(64, '\0');
    unsigned nameat = static_cast<unsigned>(out.size());
    out += name + '\0';
    out.resize((out.size() + 3) & ~std::size_t{3}, '\0');
    unsigned table = static_cast<unsigned>(out.size());
    for (const auto& r : rows) out += fixedname(r, 24);
    out.replace(12, 4, le32(nameat));
    out.replace(52, 4, le32(table));
    return out;
}

} // namespace nardex::test
