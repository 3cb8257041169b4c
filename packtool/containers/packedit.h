// Pack editing: reading an editable pack's directory (BIG, C0FB, FST, also stored compressed),
// replacing, adding and deleting members, and writing the pack anew through a temporary file
// that takes the old pack's place only when complete. Members that stay are streamed from the
// old pack in chunks; a large pack is never held whole unless it is stored compressed.
//
// Typical use (also by the stand-in archive tool):
//     auto pack = PackEdit::open(path);          // none after its printed reason
//     packentry* m = pack->find("sub\\kit.fsh", NameMatch::slashesalike);
//     pack->setdata(*m, newbytes);               // or pack->add(name, bytes)
//     pack->rewrite();                           // fatal errors leave the pack as it was
#pragma once

#include "containers/listentry.h"
#include "containers/packformats.h"
#include "containers/packwriters.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nardex {

// How member names are matched: always without regard to case; optionally "/" and "\" alike.
enum class NameMatch { exact, slashesalike };

class PackEdit {
public:
    // Reads the pack's directory (readpackdir): prints "couldn't open packfile '%s'\n" or
    // "couldn't scan packfile '%s'\n" and gives none; fatal for an SHPI file or a pack that is
    // no BIG, C0FB or FST.
    static std::optional<PackEdit> open(const std::string& path);

    const std::string& path() const { return path_; }
    packkind kind() const { return kind_; }
    bool compressed() const { return root_->decompressed; }
    std::vector<packentry>& entries() { return entries_; }

    // The first member of that name (deleted members included), or none.
    packentry* find(std::string_view name, NameMatch match = NameMatch::exact);
    // New content for a member; compressed first when its compress flag is set and the data are
    // not compressed already.
    void setdata(packentry& member, Buffer data);
    // A new last member.
    packentry& add(std::string name, Buffer data, bool compress = false);

    // The member's content as stored in the pack (or its new content); streamed in chunks to the
    // sink. False when the old pack could not deliver all of its bytes.
    bool copymember(const packentry& member, PackSink& out);
    Buffer readmember(const packentry& member);

    // Writes the pack anew beside it and puts it in place (compressed again when it was stored
    // compressed). Refuses members the format cannot hold before anything is written. The object
    // describes the old pack: open the pack again for further edits.
    void rewrite();

private:
    PackEdit() = default;

    std::string path_;
    std::unique_ptr<listentry> root_;
    packkind kind_ = packkind::bigf;
    std::vector<packentry> entries_;
    Buffer readahead_; // a window of the old pack, from readstart_
    std::uint64_t readstart_ = 0;
};

// A file's whole bytes, the new content of a member (fatal when it cannot be read).
Buffer loadpackfile(const std::string& file);

// "%s%s" of folder prefix and pack name, with a "/" between when the prefix does not end with
// "\", "/" or ":".
std::string packpath(const std::string& prefix, const std::string& pack);

// The commands: "-p"/"-p1" (replace members by files of the same name, else of the same base name,
// add the others) and "-d" (delete members). Each holds the pack's change lock from before its
// first read until the new pack is in place. The folder prefix is empty for the command line.
// False when the pack could not be scanned (its line is printed); every other failure is fatal.
bool updatepack(const std::string& prefix, const std::string& pack, const std::vector<std::string>& files,
                bool compress);
// The update after its checks: each file replaces the member named like the file's whole name
// (without regard to case, "/" and "\" alike), else the member named like its base name, else it
// is added under its name as given, with the bytes `content` gives for it; the pack is rewritten
// with the update's lines. Also used by "-r" for an SHPI file inside a pack. The caller holds the
// pack's change lock.
bool updatemembers(const std::string& path, const std::vector<std::string>& files,
                   const std::function<Buffer(const std::string&)>& content, bool compress);
bool deletefiles(const std::string& prefix, const std::string& pack, const std::vector<std::string>& names);

} // namespace nardex
