// The pack update commands: "-p"/"-p1" (members replaced by files or added) and "-d" (members
// deleted), with their lines; the editing itself is PackEdit's.
#include "commands/handlers.h"

#include "containers/packedit.h"
#include "host/host.h"

namespace nardex {

namespace {

// "%s%s" of folder prefix and pack name, with a "/" between when the prefix does not end with
// "\", "/" or ":".
std::string packpath(const std::string& prefix, const std::string& pack) {
    if (prefix.empty()) return pack;
    char last = prefix.back();
    return last == '\\' || last == '/' || last == ':' ? prefix + pack : prefix + "/" + pack;
}

// The pack must exist before anything else is looked at.
void requirepack(const std::string& path) {
    if (!openfile(path, false)) fatalerror("couldn't open packfile '%s'\n", path.c_str());
}

} // namespace

bool updatepack(const std::string& prefix, const std::string& pack, const Words& files, bool compress) {
    const std::string path = packpath(prefix, pack);
    const durable::ChangeLock lock = lockforchange(path);
    requirepack(path);
    printlog("updating packfile '%s'\n", path.c_str());
    for (const std::string& file : files) {
        if (basenameof(file).size() > 32) fatalerror("filename '%s' is too long\n", file.c_str());
        if (!openfile(file, false)) fatalerror("couldn't open '%s' for reading\n", file.c_str());
    }
    return updatemembers(
        path, files, [](const std::string& file) { return loadpackfile(file); }, compress);
}

bool updatemembers(const std::string& path, const Words& files,
                   const std::function<Buffer(const std::string&)>& content, bool compress) {
    auto edit = PackEdit::open(path);
    if (!edit) return false;
    const std::size_t total = edit->entries().size();
    int replaced = 0, added = 0;
    for (const std::string& file : files) {
        const PackEdit::Put put = edit->put(file, content(file), compress);
        if (put.added) {
            printlog("added '%s'\n", put.name.c_str());
            ++added;
        } else {
            printlog("replaced '%s'\n", put.name.c_str());
            ++replaced;
        }
    }
    printlog("total %d, replaced %d, added %d\n", static_cast<int>(total), replaced, added);
    edit->rewrite();
    printlog("packfile '%s' updated successfully\n", path.c_str());
    return true;
}

bool deletefiles(const std::string& prefix, const std::string& pack, const Words& names) {
    const std::string path = packpath(prefix, pack);
    const durable::ChangeLock lock = lockforchange(path);
    requirepack(path);
    printlog("deletes files from packfile '%s'\n", path.c_str());
    auto edit = PackEdit::open(path);
    if (!edit) return false;
    int deleted = 0;
    for (const std::string& name : names) {
        if (!edit->remove(name)) fatalerror("can't find '%s'", name.c_str());
        ++deleted;
    }
    printlog("total %d, deleted %d\n", static_cast<int>(edit->entries().size()), deleted);
    edit->rewrite();
    printlog("packfile '%s' updated successfully\n", path.c_str());
    return true;
}

} // namespace nardex
