// Small helpers over the pack library's BIG writer for the tools that make archives: members from
// bytes, a sink into a file replaced only when complete, and whole archives in memory.
#pragma once

#include "gameformats/byteblocks.h"

#include "containers/packwriters.h"
#include "host/host.h"

#include <string>
#include <vector>

namespace kittools {

// Streams pack bytes into a file that takes its target's place on commit.
class ReplacementSink : public nardex::PackSink {
public:
    explicit ReplacementSink(nardex::ReplacementFile& file) : file_(file) {}
    void write(const void* data, std::size_t size) override { file_.write(data, size); }

private:
    nardex::ReplacementFile& file_;
};

nardex::packentry bigMember(std::string name, Bytes data);

// Members that carry their data.
bool memberData(const nardex::packentry& member, nardex::PackSink& out);

// A BIG archive of members that carry their data, in memory (small packs only).
Bytes bigBytes(const std::vector<nardex::packentry>& members);

// Writes a BIG archive to `path` through a temporary file; `bytes` supplies each member.
void writeBigFile(const std::string& path, const std::vector<nardex::packentry>& members,
                  const nardex::MemberBytes& bytes = memberData);

} // namespace kittools
