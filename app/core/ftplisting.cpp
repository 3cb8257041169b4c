// Reading MLSD and LIST replies line by line.
#include "core/ftplisting.h"

#include <vector>

namespace lw::ftplisting {

namespace {

// Cuts a server reply into lines, picks name and kind out of each, and passes them through one
// shared filter into the listing text. The two readers differ only in how they find the name: one
// reads facts before the first blank, the other counts columns. A line that does not fit is
// skipped without ending the reading, so one odd entry does not cost the rest. The lines are views
// into the reply, which must outlive them.
std::vector<std::string_view> lines(std::string_view reply) {
    std::vector<std::string_view> out;
    while (!reply.empty()) {
        const std::size_t end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        // A last line without a line feed still counts, while a reply ending in one gives no extra
        // empty line.
        if (end == std::string_view::npos) break;
        reply.remove_prefix(end + 1);
    }
    return out;
}

// Characters that make a name show as another one: controls (a tab, C1 controls), line and
// paragraph separators, and the marks that turn the order of the text around.
bool misleading(char32_t code) {
    // The range from 0x2028 takes in both separators and the five direction marks that follow
    // them.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Well-formed UTF-8 (no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF) that shows as what it is.
bool showable(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (misleading(lead)) return false;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        // Leads 0xC0 and 0xC1 could only encode values below 0x80, so they fall through to the
        // refusal below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Subtracting keeps this from overflowing, as i is below the size here; a sequence cut off
        // at the end is refused before its bytes are read.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms: E0 80 AF decodes to 0x2F, a slash, but three bytes must give at
        // least 0x800.
        const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (misleading(code)) return false;
        i += length;
    }
    return true;
}

void addEntry(std::string& listing, std::string_view name, bool folder) {
    if (name.empty() || name == "." || name == "..") return;
    // A closing slash marks a folder in the listing, so a file name holding one could be taken for
    // a folder.
    if (name.find('/') != std::string_view::npos) return;
    if (!showable(name)) return;
    listing.append(name);
    listing.append(folder ? "/\r\n" : "\r\n");
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

} // namespace

std::string fromMlsd(std::string_view reply) {
    std::string listing;
    for (std::string_view line : lines(reply)) {
        // "fact=value;fact=value; name": the name follows the first blank.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) continue;
        std::string type;
        std::string_view facts = line.substr(0, blank);
        while (!facts.empty()) {
            const std::size_t end = facts.find(';');
            const std::string_view fact = facts.substr(0, end);
            if (startsWithNoCase(fact, "type=")) type = lower(fact.substr(5));
            if (end == std::string_view::npos) break;
            facts.remove_prefix(end + 1);
        }
        // These lines stand for the listed folder and its parent and may bear real names, which
        // the dot check in addEntry would let through.
        if (type == "cdir" || type == "pdir") continue;
        // Everything after the first blank is the name, further blanks included: "type=dir;size=0;
        // My Kits" gives "My Kits/". An entry without a type is listed as a file.
        addEntry(listing, line.substr(blank + 1), type == "dir");
    }
    return listing;
}

std::string fromList(std::string_view reply) {
    std::string listing;
    for (std::string_view line : lines(reply)) {
        if (line.empty() || line.substr(0, 6) == "total ") continue;
        // Mode, links, owner, group, size, month, day, time or year, then the name.
        std::size_t pos = 0;
        bool complete = true;
        // Each turn skips a run of blanks and then one field, so padded columns count once.
        // Afterwards pos is on the blank before the name.
        for (int field = 0; field < 8; ++field) {
            while (pos < line.size() && line[pos] == ' ') ++pos;
            pos = line.find(' ', pos);
            if (pos == std::string_view::npos) {
                complete = false;
                break;
            }
        }
        if (!complete) continue;
        std::string_view name = line.substr(pos + 1);
        // A link shows its target behind the arrow; only its own name is kept, and it is listed as
        // a file.
        if (line.front() == 'l') name = name.substr(0, name.find(" -> "));
        addEntry(listing, name, line.front() == 'd');
    }
    return listing;
}

} // namespace lw::ftplisting
