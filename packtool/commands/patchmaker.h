// The patch maker ("-makepatch"): compares packs with reference copies and writes what is new or
// changed into one patch file, a BIG holding one BIG per changed pack and the message text.
// Changed SHPI files go in reduced to their new and changed images.
#pragma once

#include "containers/shpibuild.h"
#include "host/files.h"

#include <string>
#include <vector>

namespace nardex {

// One entry of a patch BIG: a file this run made, or the message (no file).
struct PatchItem {
    std::string name;
    std::string file;
    std::uint64_t size = 0; // the file's length
};

// The SHPI file that holds only `kept` (entries of the changed file, in its sorted order): the
// changed file's 16-byte header with count and total size rewritten, a directory entry for every
// item (the "----" gap too), and the items' bytes back to back without padding.
Buffer reducedshpi(const Buffer& changed, const std::vector<shpiitem>& kept);

// Writes a patch BIG of the items: file entries take their length rounded up to 4 and are padded
// with zero bytes, the message entry takes exactly the message's bytes. `outname` names the output
// in messages. Gives the patch's length.
std::uint64_t writepatchbig(File& out, const std::string& outname, const std::vector<PatchItem>& items,
                            const std::string& message);

} // namespace nardex
