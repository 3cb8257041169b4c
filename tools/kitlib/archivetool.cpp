// nardex1's commands. Members are streamed between files; an archive is never held whole.
#include "archivetool.h"

#include "bigfiles.h"
#include "containers/packedit.h"
#include "host/host.h"

#include <cctype>

namespace kittools {

namespace {

bool isoption(const std::string& word, const char* option)
{
    return word.size() == 2 && word[0] == '/' && std::tolower(static_cast<unsigned char>(word[1])) == option[1];
}

int extract(const std::string& archive, const std::string& entry, const std::string& file)
{
    auto pack = nardex::packedit::open(archive);
    if (!pack)
        return 1;  // the pack library printed why
    const nardex::packentry* member = pack->find(entry, nardex::namematch::slashesalike);
    if (!member || member->deleted) {
        nardex::printmsg("'%s' holds no entry '%s'\n", archive.c_str(), entry.c_str());
        return 1;
    }
    nardex::ReplacementFile out(file);
    ReplacementSink sink(out);
    if (!pack->copymember(*member, sink))
        nardex::fatalerror("couldn't read entry '%s' of '%s'", entry.c_str(), archive.c_str());
    out.commit();
    return 0;
}

int insert(const std::string& archive, const std::string& entry, const std::string& file, bool create)
{
    // The new bytes first: a missing input leaves the archive untouched.
    nardex::Buffer data = nardex::loadpackfile(file);
    auto pack = nardex::packedit::open(archive);
    if (!pack)
        return 1;
    if (nardex::packentry* member = pack->find(entry, nardex::namematch::slashesalike); member && !member->deleted) {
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

int rebuild(const std::string& archive)
{
    auto pack = nardex::packedit::open(archive);
    if (!pack)
        return 1;
    pack->rewrite();
    return 0;
}

} // namespace

int nardex1(const std::vector<std::string>& words)
{
    if (words.size() == 4 && isoption(words[0], "/e"))
        return extract(words[1], words[2], words[3]);
    if ((words.size() == 4 || (words.size() == 5 && isoption(words[4], "/c"))) && isoption(words[0], "/i"))
        return insert(words[1], words[2], words[3], words.size() == 5);
    if (words.size() == 2 && isoption(words[0], "/r"))
        return rebuild(words[1]);
    nardex::printmsg("usage: nardex1 /e ARCHIVE ENTRY FILE | /i ARCHIVE ENTRY FILE [/c] | /r ARCHIVE\n");
    return 2;
}

} // namespace kittools
