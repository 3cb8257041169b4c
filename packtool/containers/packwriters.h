// The write side of the editable pack formats: the members of a pack being edited and the sink
// its new bytes go to, each member's bytes streamed from wherever they are held. The writers and
// fit checks of the formats are declared with the formats' table.
#pragma once

#include "containers/packformats.h"
#include "host/files.h"

#include <cstdint>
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
    // Whether the writers print their progress lines ("creating header", "writing data") into
    // this sink's run; a sink that only compares what would be written keeps them quiet.
    virtual bool showsprogress() const { return true; }
};

// Fatal "write error while writing to packfile (disk full?)\n", with the system's reason for
// `error` when it is not 0.
[[noreturn]] void writeerror(int error = 0);
// Fatal "read error while reading from packfile\n", with the system's reason likewise.
[[noreturn]] void readerror(int error = 0);

} // namespace nardex
