// Output files of the commands written whole over their targets through a temporary file beside
// them, with the "couldn't open ... for writing" case told apart from a failed write.
#include "commands/handlers.h"
#include "host/host.h"

#include <optional>

namespace nardex {

bool replacewhole(const std::string& path, const Buffer& data, durable::SaveFailure* failure) {
    return replacewith(
        path, [&](ReplacementFile& out) { out.write(data); }, failure);
}

bool replacewith(const std::string& path, const std::function<void(ReplacementFile&)>& fill,
                 durable::SaveFailure* failure) {
    std::optional<ReplacementFile> out;
    try {
        out.emplace(path);
    } catch (const SaveError& e) {
        if (failure) *failure = e.failure;
        return false;
    }
    fill(*out);
    try {
        out->commit();
    } catch (const SaveError& e) {
        // The temporary file could not take the target's place (a folder of that name, say);
        // it is removed and the target left as it was.
        if (failure) *failure = e.failure;
        return false;
    }
    return true;
}

} // namespace nardex
