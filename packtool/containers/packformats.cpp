// The table of pack formats and the choices made by it.
#include "containers/packformats.h"

#include "containers/listentry.h"
#include "containers/packrecords.h"
#include "host/caseless.h"
#include "shpi/shpifile.h"

#include <algorithm>

namespace nardex {

namespace {

// Recognisers by the first bytes alone, and by the first bytes and the container's size.
template <bool (*test)(ByteReader)>
bool byhead(ByteReader head, std::uint64_t, std::string_view) {
    return test(head);
}
template <bool (*test)(ByteReader, std::uint64_t)>
bool byheadandsize(ByteReader head, std::uint64_t size, std::string_view) {
    return test(head, size);
}

// Sound data and sound banks hold no directory.
bool issound(ByteReader head, std::uint64_t, std::string_view) {
    return head.matches(0, "SCH") || head.matches(0, "BNK");
}

// QPP containers have no magic: only their name tells them.
bool hasqppname(ByteReader, std::uint64_t, std::string_view name) {
    if (name.size() <= 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return samename(tail, ".qpp") || samename(tail, ".ppv");
}

constexpr PackFormat table[] = {
    {packkind::bigf, byhead<BigHeader::recognised>, scanbigf, fitsbigf, writebigf},
    {packkind::shpi, byhead<ShpiFileHeader::recognised>, scanshpi, nullptr, nullptr},
    {packkind::orip, byhead<OripHeader::recognised>, scanorip, nullptr, nullptr},
    {packkind::c0fb, byhead<C0fbHeader::recognised>, scanc0fb, fitsc0fb, writec0fb},
    {packkind::none, issound, nullptr, nullptr, nullptr},
    {packkind::apuk, byheadandsize<ApukEntry::recognised>, scanapuk, nullptr, nullptr},
    {packkind::mas, byheadandsize<MasEntry::recognised>, scanmas, nullptr, nullptr},
    {packkind::fst, byheadandsize<FstRecord::recognised>, scanfst, fitsfst, writefst},
    {packkind::qpp, hasqppname, scanqpp, nullptr, nullptr},
};

} // namespace

const PackFormat& packformat(packkind kind) {
    return *std::find_if(std::begin(table), std::end(table), [kind](const PackFormat& f) { return f.kind == kind; });
}

packkind recognisepack(ByteReader head, std::uint64_t size, std::string_view name, bool editable) {
    for (const PackFormat& format : table)
        if ((!editable || format.write) && format.recognised(head, size, name)) return format.kind;
    return packkind::none;
}

void checkpackfits(packkind kind, const std::vector<packentry>& entries) {
    packformat(kind).fits(entries);
}

void writepack(packkind kind, PackSink& out, const std::vector<packentry>& entries, const MemberBytes& bytes) {
    packformat(kind).write(out, entries, bytes);
}

} // namespace nardex
