// Parsing of the renderer's command line words and script bytes.
#include "gameformats/rendererrequest.h"

#include "gameformats/kitnames.h"

#include <cctype>
#include <charconv>

namespace kittools {

namespace {

// Compares only the first `length` characters of the word, so a key can be tested in place up to
// its '=' without copying it. Both sides must end together: "home" against "home_team" stops at
// length 4 with key characters left and is no match.
bool sameKey(const std::string& word, std::size_t length, const char* key) {
    std::size_t i = 0;
    for (; i < length && key[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != std::tolower(static_cast<unsigned char>(key[i])))
            return false;
    return i == length && key[i] == 0;
}

// The whole text has to be the number: "12" gives 12 and "-5" gives -5, while "", "12a", " 12" and
// "+12" give none, as does a value too large for int.
std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

RendererRequest parseRendererArgs(const std::vector<std::string>& words) {
    RendererRequest request;
    for (const auto& word : words) {
        if (sameKey(word, word.size(), "windowed")) {
            request.windowed = true;
            continue;
        }
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        const std::string value = word.substr(eq + 1);
        if (sameKey(word, eq, "home_team"))
            request.hometeam = number(value);
        else if (sameKey(word, eq, "Home_kit"))
            request.homekit = number(value);
        else if (sameKey(word, eq, "REF_KIT_OVERRIDE"))
            request.refereekit = number(value);
        else if (sameKey(word, eq, "RESOLUTION")) {
            // "800x600x32": width, height, colour depth.
            const std::size_t x1 = value.find('x');
            // With "800x600x32" x1 is 3 and x2 is 7, so the height is the 3 characters from 4. In
            // "800x600" x2 is npos, and substr cuts the oversized count at the end of the text.
            const std::size_t x2 = value.find('x', x1 == std::string::npos ? x1 : x1 + 1);
            const auto w = number(value.substr(0, x1));
            const auto h = x1 == std::string::npos ? std::nullopt : number(value.substr(x1 + 1, x2 - x1 - 1));
            // Width and height are taken together or not at all, so one bad half leaves the size
            // as it was.
            if (w && h && *w >= 64 && *h >= 48 && *w <= 8192 && *h <= 8192) {
                request.width = *w;
                request.height = *h;
            }
        }
    }
    return request;
}

std::optional<int> scriptByte(const Bytes& file, std::size_t at) {
    if (at >= file.size()) return std::nullopt;
    return file[at];
}

std::optional<std::string> requestedTexture(const RendererRequest& request, int kitclass) {
    if (kitclass == drcscript::refereekit) {
        if (!request.refereekit) return std::nullopt;
        return kitTextureName(refereecode, *request.refereekit);
    }
    if (!request.hometeam) return std::nullopt;
    return kitTextureName(request.homekit.value_or(0), *request.hometeam);
}

const char* viewName(int view) {
    switch (view) {
    case drcscript::back: return "back";
    case drcscript::side: return "side";
    case drcscript::closeup: return "close-up";
    // A number that is no known view code is named "front" too, so the result is never null.
    default: return "front";
    }
}

} // namespace kittools
