// The patch maker: comparing each pack of the patch-infofile with its reference, reducing changed
// SHPI files, and writing the per-pack patch BIGs and the patch file that holds them.
#include "commands/patchmaker.h"

#include "commands/handlers.h"
#include "commands/patchinfo.h"
#include "containers/scanners.h"
#include "host/host.h"
#include "containers/packrecords.h"
#include "host/bytes.h"
#include "shpi/shpifile.h"

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace nardex {

namespace {

// A pack as the messages name it (".\" + the line, or the folder + the line, as written) and the
// file it is: "\" separates folders there.
struct PackName {
    std::string shown;
    std::string path;
};

PackName packnamed(const std::string& shown) {
    std::string path = shown;
    std::replace(path.begin(), path.end(), '\\', '/');
    return {shown, path};
}

// The private folder of one run's temporary files, in the current folder. Pack and member names
// never become file names: every file here has a generated name. Whatever is still here when the
// run ends, also by a fatal error, is removed with the folder; the folder is locked while the run
// lives, so that a later run removes it when this one was killed.
class PatchFolder {
public:
    PatchFolder() : lock_(systable().files->createtempfolder(path_)) {
        if (lock_ < 0) fatalerror("couldn't create a temporary folder in the current folder");
    }
    ~PatchFolder() {
        for (const std::string& file : files_) systable().files->remove(file);
        systable().files->removefolder(path_);
        ::close(lock_);
    }
    PatchFolder(const PatchFolder&) = delete;
    PatchFolder& operator=(const PatchFolder&) = delete;

    // A new file of this folder, created empty and open for writing.
    std::unique_ptr<File> create(const std::string& name, std::string& path) {
        path = path_ + "/" + name;
        files_.push_back(path);
        auto file = openfile(path, true);
        if (!file) fatalerror("couldn't open '%s' for writing", path.c_str());
        return file;
    }
    void remove(const std::string& path) {
        deletefile(path);
        files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    }

private:
    std::string path_;
    int lock_;
    std::vector<std::string> files_;
};

// The state of one "-makepatch" run.
struct PatchRun {
    PatchFolder folder;
    unsigned patchcounter = 0;    // numbers the member files across all packs
    std::vector<PatchItem> items; // the entries of the pack being compared
};

// addpatchentry: one member (whole or reduced) into its own file, listed for the pack's patch.
void addpatchentry(PatchRun& run, const std::string& path, const std::string& name, const Buffer& data) {
    std::string file;
    {
        auto out = run.folder.create(formatted("m%04x.tmp", run.patchcounter++), file);
        if (out->write(data.data(), data.size()) != data.size()) fatalerror("couldn't write '%s'", file.c_str());
    }
    run.items.push_back({name, file, data.size()});
    printlog("'%s' size %ld added\n", path.c_str(), static_cast<long>(data.size()));
}

// nodepath: the names from the pack (as the messages name it) down to the entry, joined with "\".
std::string nodepath(const listentry& entry, const std::string& pack) {
    return entry.isroot() ? pack : nodepath(*entry.parent, pack) + "\\" + entry.name;
}

// The member's bytes as stored in its pack (the pack is open).
void storedbytes(listentry& entry, Buffer& bytes) {
    bytes.resize(static_cast<std::size_t>(entry.size));
    if (readlistat(*entry.parent, entry.offset, bytes.data(), bytes.size()) != bytes.size())
        fatalerror("read error ('%s')", entry.name.c_str());
}

Buffer content(listentry& entry) {
    std::optional<Buffer> data = loadlist(entry);
    if (!data) fatalerror("couldn't open '%s' for reading", entry.path.c_str());
    closelist(entry, false);
    return std::move(*data);
}

bool startsshp(const Buffer& data) {
    return ShpiFileHeader::recognised(data);
}

// The entry of a sorted directory named like `name`, searched from `from` on and moved forward;
// names come in the same sorted order, so each directory is walked once.
listentry* matching(ListDir& dir, std::size_t& from, const std::string& name) {
    while (from < dir.entries.size() && comparenames(dir.entries[from].name, name) < 0) ++from;
    return from < dir.entries.size() && comparenames(dir.entries[from].name, name) == 0 ? &dir.entries[from] : nullptr;
}

Buffer slice(const Buffer& data, const listentry& e) {
    return Buffer(data.begin() + static_cast<long>(e.offset), data.begin() + static_cast<long>(e.offset + e.size));
}

// diffshpi: a changed SHPI member goes in with only its new and changed images. When either file's
// directory cannot be read, the member goes in whole.
void diffshpi(PatchRun& run, listentry& a, listentry& b, const std::string& path, const Buffer& changed,
              const Buffer& reference) {
    ListDir* da = loaddir(a, 0);
    ListDir* db = loaddir(b, 0);
    std::vector<shpiitem> kept;
    if (da && db) {
        std::size_t from = 0;
        for (const listentry& image : da->entries) {
            const listentry* old = matching(*db, from, image.name);
            if (!old || old->size != image.size ||
                !std::equal(changed.begin() + static_cast<long>(image.offset),
                            changed.begin() + static_cast<long>(image.offset + image.size),
                            reference.begin() + static_cast<long>(old->offset)))
                kept.push_back({image.name, slice(changed, image)});
        }
    }
    closelist(a, false);
    closelist(b, false);
    a.children.reset();
    b.children.reset();
    if (!da || !db) {
        addpatchentry(run, path, a.name, changed);
        return;
    }
    if (!kept.empty()) addpatchentry(run, path, a.name, reducedshpi(changed, kept));
}

// writepatch: the listed entries as a patch BIG, the temporary files deleted once copied.
std::uint64_t writepatch(PatchRun& run, File& out, const std::string& shown, const std::vector<PatchItem>& items,
                         const std::string& message) {
    const std::uint64_t size = writepatchbig(out, shown, items, message);
    for (const PatchItem& item : items)
        if (!item.file.empty()) run.folder.remove(item.file);
    return size;
}

// A patch BIG is written only when it holds an entry besides the message.
bool worthwriting(const std::vector<PatchItem>& items, bool withmessage) {
    return items.size() > (withmessage ? 1u : 0u);
}

struct PackDiff {
    bool compared = false; // false: the pack was skipped with a message
    long count = 0;
    std::optional<PatchItem> patch; // the pack's patch BIG, when one was written
};

// diffpack: compares the pack with its reference and writes the patch BIG of its new and changed
// members. A pack that cannot be compared is skipped with a message.
PackDiff diffpack(PatchRun& run, const PackName& current, const PackName& reference, const std::string& line,
                  const std::string& tempname, unsigned number) {
    printlog("scanning original file '%s'\n", current.shown.c_str());
    auto file = openfile(current.path, false);
    if (!file) {
        printlog("Couldn't open '%s'\n", current.shown.c_str());
        return {};
    }
    const std::uint64_t size = file->size();
    std::uint8_t head[4] = {};
    file->read(head, sizeof head);
    file.reset();
    if (size < 100) {
        printlog("too small, ignored\n");
        return {};
    }
    const ByteReader first(head, sizeof head);
    if (!BigHeader::recognised(first) && !C0fbHeader::recognised(first) && !first.matches(0, "\x10\xFB")) {
        printlog("not BIGF or C0FB pack file or compressed file, ignored\n");
        return {};
    }
    auto root = makeroot(current.path, size);
    ListDir* dir = loaddir(*root, 0);
    if (!dir) {
        printlog("Couldn't load '%s'\n", current.shown.c_str());
        return {};
    }
    auto reffile = openfile(reference.path, false);
    if (!reffile) {
        printlog("Couldn't load '%s'\n", reference.shown.c_str());
        return {};
    }
    auto refroot = makeroot(reference.path, reffile->size());
    reffile.reset();
    ListDir* refdir = loaddir(*refroot, 0);
    if (!refdir) {
        printlog("Couldn't load directory '%s'\n", reference.shown.c_str());
        return {};
    }

    run.items.clear();
    PackDiff result;
    result.compared = true;
    Buffer stored, refstored;
    std::size_t from = 0;
    for (listentry& a : dir->entries) {
        listentry* b = matching(*refdir, from, a.name);
        if (!b) {
            // New members count too: a pack that goes into the patch never reports no differences.
            addpatchentry(run, nodepath(a, current.shown), a.name, content(a));
            ++result.count;
            continue;
        }
        // Equal stored bytes are equal contents; only members stored differently are unpacked.
        if (a.size == b->size) {
            storedbytes(a, stored);
            storedbytes(*b, refstored);
            if (stored == refstored) continue;
        }
        const Buffer changed = content(a);
        const Buffer old = content(*b);
        if (changed == old) continue;
        ++result.count;
        if (!startsshp(changed)) {
            addpatchentry(run, nodepath(a, current.shown), a.name, changed);
            continue;
        }
        if (!startsshp(old)) fatalerror("SHPI-file mismatch %s and %s", a.name.c_str(), b->name.c_str());
        diffshpi(run, a, *b, nodepath(a, current.shown), changed, old);
    }
    closelist(*root, true);
    closelist(*refroot, true);

    if (worthwriting(run.items, false)) {
        printlog("creating patch file '%s' (%ld entries)\n", tempname.c_str(), static_cast<long>(run.items.size()));
        std::string path;
        std::uint64_t written = 0;
        {
            auto out = run.folder.create(formatted("p%04X.tmp", number), path);
            written = writepatch(run, *out, tempname, run.items, "");
        }
        printlog("patch file created successfully\n");
        result.patch = PatchItem{line, path, written};
    }
    run.items.clear();
    return result;
}

} // namespace

Buffer reducedshpi(const Buffer& changed, const std::vector<shpiitem>& kept) {
    std::uint64_t total = ShpiDirEntry::at(kept.size());
    for (const shpiitem& item : kept) total += item.data.size();
    if (total > 0xFFFFFFFFu) fatalerror("reduced SHPI file too large");
    // The changed file's magic and directory id stay as they are.
    ShpiFileHeader header = ShpiFileHeader::read(changed);
    header.total = static_cast<std::uint32_t>(total);
    header.count = static_cast<std::uint32_t>(kept.size());
    Buffer out;
    ByteWriter w(out);
    header.write(w);
    std::uint64_t at = ShpiDirEntry::at(kept.size());
    for (const shpiitem& item : kept) {
        ShpiDirEntry{item.name, static_cast<std::uint32_t>(at)}.write(w);
        at += item.data.size();
    }
    for (const shpiitem& item : kept) out.insert(out.end(), item.data.begin(), item.data.end());
    return out;
}

std::uint64_t writepatchbig(File& out, const std::string& outname, const std::vector<PatchItem>& items,
                            const std::string& message) {
    std::uint64_t header = BigHeader::size;
    for (const PatchItem& item : items) header += BigEntry::nameat + item.name.size() + 1;
    header = round4(header);
    std::vector<std::uint64_t> sizes;
    std::uint64_t total = header;
    for (const PatchItem& item : items) {
        sizes.push_back(item.file.empty() ? message.size() : round4(item.size));
        total += sizes.back();
    }
    if (total > 0xFFFFFFFFu) fatalerror("patch file '%s' would be larger than 4 GB", outname.c_str());

    Buffer head;
    ByteWriter w(head);
    BigHeader{static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(items.size()),
              static_cast<std::uint32_t>(header)}
        .write(w);
    std::uint64_t offset = header;
    for (std::size_t i = 0; i < items.size(); ++i) {
        BigEntry{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(sizes[i]), items[i].name}.write(w);
        offset += sizes[i];
    }
    head.resize(static_cast<std::size_t>(header), 0);
    auto put = [&](const void* data, std::size_t size) {
        if (out.write(data, size) != size) fatalerror("couldn't write '%s'", outname.c_str());
    };
    put(head.data(), head.size());
    static const std::uint8_t zeros[4] = {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PatchItem& item = items[i];
        if (item.file.empty()) {
            put(message.data(), message.size());
            continue;
        }
        auto in = openfile(item.file, false);
        if (!in) fatalerror("couldn't open temporary file '%s'", item.file.c_str());
        // The file must still hold the bytes it was listed with.
        if (in->size() != item.size || out.copyfrom(*in, 0, static_cast<std::size_t>(item.size)) != item.size)
            fatalerror("couldn't write '%s'", outname.c_str());
        put(zeros, static_cast<std::size_t>(sizes[i] - item.size));
    }
    return total;
}

bool makepatch(const Words& args) {
    Buffer text;
    if (!loadfile(args[0], text)) fatalerror("couldn't open patch-infofile '%s'", args[0].c_str());
    const PatchInfo info = readpatchinfo(std::string(text.begin(), text.end()));
    PatchRun run;
    std::vector<PatchItem> packs;
    bool allcompared = true;
    unsigned number = 0x1000;
    for (const std::string& line : info.packs) {
        const std::string tempname = formatted("%s#%04X.tmp", line.c_str(), number);
        PackDiff d = diffpack(run, packnamed(".\\" + line), packnamed(args[2] + line), line, tempname, number);
        ++number;
        if (d.count != 0)
            printlog("%ld different files/images\n", d.count);
        else
            printlog("no differences found\n");
        if (d.patch) packs.push_back(*d.patch);
        allcompared = allcompared && d.compared;
    }
    packs.push_back({"#README.TXT", "", 0});
    if (!worthwriting(packs, true)) return false;
    printlog("creating patch file '%s' (%ld entries)\n", args[1].c_str(), static_cast<long>(packs.size()));
    durable::SaveFailure failed;
    const bool written = replacewith(
        args[1], [&](ReplacementFile& out) { writepatch(run, out.file(), args[1], packs, info.message); }, &failed);
    if (!written) fatalreason(failed.error, "couldn't open '%s' for writing", args[1].c_str());
    printlog("patch file created successfully\n");
    return allcompared;
}

} // namespace nardex
