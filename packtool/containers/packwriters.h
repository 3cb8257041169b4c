// The write side of the editable pack formats: BIGF, C0FB and FST directories and data, written
// in one pass to a sink, with every member's bytes streamed from wherever they are held.
#pragma once

#include "host/files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nardex {

// One member of a pack being edited.
struct packentry {
    std::string name;
    std::uint64_t offset = 0;   // position of the stored bytes in the pack as read (without data)
    std::uint64_t size = 0;     // data size
    std::optional<Buffer> data; // new content put in by an edit
    bool compress = false;      // put in by "-p1": compressed when loaded
    bool deleted = false;       // left out by the writers
};

// Which writer a pack needs; the values are the tool's pack kind numbers.
enum class packkind { c0fb = 0, bigf = 1, fst = 2 };

// Receives the bytes of a pack being written.
class PackSink {
public:
    virtual ~PackSink() = default;
    virtual void write(const void* data, std::size_t size) = 0;
    // Zero bytes (padding).
    virtual void zeros(std::size_t count);
    // Sinks that are files take bytes of another file directly (copied by the kernel, possibly
    // later); they give the count taken. Other sinks give none and are written to instead.
    virtual std::optional<std::size_t> copyfrom(File& source, std::uint64_t offset, std::size_t count) {
        (void)source, (void)offset, (void)count;
        return std::nullopt;
    }
};

// Hands a member's stored bytes to the sink (in chunks); false when the old pack could not
// deliver all of them.
using MemberBytes = std::function<bool(const packentry&, PackSink&)>;

// Fatal "write error while writing to packfile (disk full?)\n".
[[noreturn]] void writeerror();

// Refuses, before anything is written, members the format cannot hold: BIG counts over 65535 or
// sizes past 4 GiB, C0FB offsets or sizes past 24 bits (or a header past 16 bits), FST names of
// 64 characters or more.
void checkpackfits(packkind kind, const std::vector<packentry>& entries);

void writebigf(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);
void writec0fb(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);
void writefst(PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);
void writepack(packkind kind, PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes);

} // namespace nardex
