// The pack formats the tool knows, one row each: how a container is recognised, the scanner that
// reads its directory and, for the formats that can be edited, the writer that lays it out anew.
// A new pack format is a kind here, a row in packformats.cpp and its own scanner and writer.
#pragma once

#include "host/bytes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace nardex {

struct listentry;
struct ListDir;
struct packentry;
class PackSink;

// The format of a pack; the editable formats keep the tool's pack kind numbers (0 C0FB, 1 BIGF,
// 2 FST), by which a rewrite picks its writer.
enum class packkind : std::uint16_t { c0fb = 0, bigf = 1, fst = 2, mas, apuk, qpp, orip, shpi, none };

// Whether a container's first bytes (at least 32 where it has them), its size and its name call
// for the format.
using PackRecogniser = bool (*)(ByteReader head, std::uint64_t size, std::string_view name);
// Reads the directory of an open container; none when the header test fails, CorruptDirectory
// when the directory does not fit the container.
using PackScanner = std::unique_ptr<ListDir> (*)(listentry& container);
// Hands a member's stored bytes to the sink (in chunks); false when the old pack could not
// deliver all of them.
using MemberBytes = std::function<bool(const packentry&, PackSink&)>;
// Fatal, before anything is written, for members the format cannot hold.
using PackFitCheck = void (*)(const std::vector<packentry>& entries);
// Writes the pack's header, directory and the members that are not deleted.
using PackWriter = void (*)(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);

struct PackFormat {
    packkind kind;
    PackRecogniser recognised;
    PackScanner scan;  // none: a recognised container without a directory (sound data)
    PackFitCheck fits; // none with the writer
    PackWriter write;  // none: the format cannot be edited
};

// The row of a kind (packkind::none: the sound data's).
const PackFormat& packformat(packkind kind);

// The first format whose recogniser passes, tried in the table's order: BIG, SHPI, ORIP, C0FB,
// sound data (no directory: the search ends there), APUK, MAS, FST, QPP. With `editable`, formats
// without a writer are passed over. packkind::none when none passes or sound data end the search.
packkind recognisepack(ByteReader head, std::uint64_t size, std::string_view name, bool editable = false);

// The scanners and writers of the formats.
std::unique_ptr<ListDir> scanbigf(listentry& container);
std::unique_ptr<ListDir> scanc0fb(listentry& container);
std::unique_ptr<ListDir> scanfst(listentry& container);
std::unique_ptr<ListDir> scanmas(listentry& container);
std::unique_ptr<ListDir> scanapuk(listentry& container);
std::unique_ptr<ListDir> scanqpp(listentry& container);
std::unique_ptr<ListDir> scanorip(listentry& container);
std::unique_ptr<ListDir> scanshpi(listentry& container);

// BIG counts over 65535 or sizes past 4 GiB; C0FB offsets or sizes past 24 bits (or a header past
// 16 bits); FST names of 64 characters or more, or sizes past 4 GiB.
void fitsbigf(const std::vector<packentry>& entries);
void fitsc0fb(const std::vector<packentry>& entries);
void fitsfst(const std::vector<packentry>& entries);
void writebigf(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);
void writec0fb(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);
void writefst(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);

// The format's fit check and writer (the kind must be an editable one).
void checkpackfits(packkind kind, const std::vector<packentry>& entries);
void writepack(packkind kind, PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);

} // namespace nardex
