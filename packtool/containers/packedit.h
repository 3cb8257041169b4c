// Pack editing: reading an editable pack's directory (BIG, C0FB, FST, also stored compressed),
// replacing, adding and deleting members, and writing the pack anew through a temporary file
// that takes the old pack's place only when complete. Members that stay are streamed from the
// old pack in chunks; a large pack is never held whole unless it is stored compressed.
//
// Typical use (also by the stand-in archive tool):
//     auto pack = PackEdit::open(path);          // none after its printed reason
//     packentry* m = pack->find("sub\\kit.fsh", NameMatch::slashesalike);
//     pack->setdata(*m, newbytes);               // or pack->add(name, bytes), pack->put(word, bytes)
//     pack->rewrite();                           // fatal errors leave the pack as it was
#pragma once

#include "containers/listentry.h"
#include "containers/packformats.h"
#include "containers/packwriters.h"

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
    // A file's bytes put in for the file word: they replace the member named like the whole word
    // (without regard to case, "/" and "\" alike), else the member named like its base name;
    // else they are added under the word as given. Gives the member's name and whether it was
    // added.
    struct Put {
        std::string name;
        bool added;
    };
    Put put(const std::string& word, Buffer data, bool compress);
    // Marks the first member of that name deleted (one already marked counts again); false when
    // there is none.
    bool remove(std::string_view name);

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

// The part of a file word after its last "/", "\" or ":" (the whole word when there is none).
std::string basenameof(const std::string& word);

} // namespace nardex
