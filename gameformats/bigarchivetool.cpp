// nardex1's commands. Members are streamed between files; an archive is never held whole.
#include "gameformats/bigarchivetool.h"

#include "gameformats/archivestatus.h"
#include "containers/packedit.h"
#include "gameformats/bigfiles.h"
#include "host/host.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>

namespace kittools {

namespace {

bool isOption(const std::string& word, const char* option) {
    return word.size() == 2 && word[0] == '/' && std::tolower(static_cast<unsigned char>(word[1])) == option[1];
}

// Reading the archive and writing the file fail apart: only the first answers "unreadable".
int extract(const std::string& archive, const std::string& entry, const std::string& file) {
    std::optional<nardex::PackEdit> pack;
    try {
        pack = nardex::PackEdit::open(archive);
    } catch (const nardex::FatalError& e) {
        nardex::printmsg("%s\n", e.what());
    }
    if (!pack) return archivestatus::unreadable; // the line printed says why
    const nardex::packentry* member = pack->find(entry, nardex::NameMatch::slashesalike);
    if (!member || member->deleted) {
        nardex::printmsg("'%s' holds no entry '%s'\n", archive.c_str(), entry.c_str());
        return archivestatus::noentry;
    }
    nardex::ReplacementFile out(file);
    ReplacementSink sink(out);
    if (!pack->copymember(*member, sink)) {
        nardex::printmsg("couldn't read entry '%s' of '%s'\n", entry.c_str(), archive.c_str());
        return archivestatus::unreadable;
    }
    out.commit();
    return archivestatus::done;
}

int insert(const std::string& archive, const std::string& entry, const std::string& file, bool create) {
    // The new bytes first: a missing input leaves the archive untouched.
    nardex::Buffer data = nardex::loadpackfile(file);
    // Another program's change of the archive ends before this one reads it.
    const durable::ChangeLock lock = nardex::lockforchange(archive);
    auto pack = nardex::PackEdit::open(archive);
    if (!pack) return 1;
    if (nardex::packentry* member = pack->find(entry, nardex::NameMatch::slashesalike); member && !member->deleted) {
        pack->setdata(*member, std::move(data));
    } else if (create) {
        pack->add(entry, std::move(data));
    } else {
        nardex::printmsg("'%s' holds no entry '%s'\n", archive.c_str(), entry.c_str());
        return 1;
    }
    pack->rewrite();
    return 0;
}

// Follows a rewrite of the pack without writing anything: true when every byte it would write
// already stands at its place in the file, members included (they would be copied onto
// themselves when the rewrite places them where they lie).
class UnchangedCheck : public nardex::PackSink {
public:
    explicit UnchangedCheck(const std::string& path) : file_(path, std::ios::binary) {}

    void write(const void* data, std::size_t size) override {
        if (same_) {
            std::vector<char> old(size);
            file_.seekg(std::streamoff(at_));
            same_ = file_.read(old.data(), std::streamsize(size)) && std::memcmp(old.data(), data, size) == 0;
        }
        at_ += size;
    }
    bool member(const nardex::packentry& m) {
        same_ = same_ && !m.data && m.offset == at_;
        at_ += m.size;
        return true;
    }
    bool unchanged() {
        file_.clear();
        file_.seekg(0, std::ios::end);
        return same_ && file_ && std::uint64_t(file_.tellg()) == at_;
    }
    bool showsprogress() const override { return false; } // nothing is written here

private:
    std::ifstream file_;
    std::uint64_t at_ = 0;
    bool same_ = true;
};

int rebuild(const std::string& archive) {
    const durable::ChangeLock lock = nardex::lockforchange(archive);
    auto pack = nardex::PackEdit::open(archive);
    if (!pack) return 1;
    // An archive just written whole (as an insertion leaves it) is already what a rebuild
    // makes; writing it again would only cost a second copy of every member.
    if (!pack->compressed()) {
        UnchangedCheck check(archive);
        nardex::writepack(pack->kind(), check, pack->entries(),
                          [&check](const nardex::packentry& m, nardex::PackSink&) { return check.member(m); });
        if (check.unchanged()) return 0;
    }
    pack->rewrite();
    return 0;
}

} // namespace

int nardex1(const std::vector<std::string>& words) {
    if (words.size() == 4 && isOption(words[0], "/e")) return extract(words[1], words[2], words[3]);
    if ((words.size() == 4 || (words.size() == 5 && isOption(words[4], "/c"))) && isOption(words[0], "/i"))
        return insert(words[1], words[2], words[3], words.size() == 5);
    if (words.size() == 2 && isOption(words[0], "/r")) return rebuild(words[1]);
    nardex::printmsg("usage: nardex1 /e ARCHIVE ENTRY FILE | /i ARCHIVE ENTRY FILE [/c] | /r ARCHIVE\n");
    return archivestatus::usage;
}

} // namespace kittools
