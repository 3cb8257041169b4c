// BIG archive helpers.
#include "gameformats/bigfiles.h"

namespace kittools {

namespace {

// Gathers an archive in memory: each write appends after the earlier ones, so bytes holds the
// output in call order.
class BufferSink : public nardex::PackSink {
public:
    void write(const void* data, std::size_t size) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    Bytes bytes;
};

} // namespace

nardex::packentry bigMember(std::string name, Bytes data) {
    nardex::packentry e;
    e.name = std::move(name);
    // Taken before the move below, which leaves data empty; afterwards the size would be recorded
    // as 0.
    e.size = data.size();
    e.data = std::move(data);
    return e;
}

bool memberData(const nardex::packentry& member, nardex::PackSink& out) {
    // An entry without data gives false and writes nothing, while one holding an empty block still
    // succeeds with zero bytes.
    if (!member.data) return false;
    out.write(member.data->data(), member.data->size());
    return true;
}

Bytes bigBytes(const std::vector<nardex::packentry>& members) {
    nardex::fitsbigf(members);
    BufferSink sink;
    nardex::writebigf(sink, members, memberData);
    return std::move(sink.bytes);
}

void writeBigFile(const std::string& path, const std::vector<nardex::packentry>& members,
                  const nardex::MemberBytes& bytes) {
    nardex::fitsbigf(members);
    nardex::ReplacementFile file(path);
    ReplacementSink sink(file);
    nardex::writebigf(sink, members, bytes);
    // Comes last, so an exception while writing leaves the function before the target is replaced.
    file.commit();
}

} // namespace kittools
