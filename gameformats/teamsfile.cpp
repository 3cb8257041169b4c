// Reading and writing teams.ini: delimited sequential input over Windows-1252 text.
#include "gameformats/teamsfile.h"

#include <limits>

namespace lw {

namespace {
// The code points of 0x80-0x9F in Windows-1252; the five unassigned bytes map to themselves.
constexpr char16_t high1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes, enough for its caller here, whose largest code point is 0x2122.
// 0x20AC takes the last branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; malformed bytes give U+FFFD one byte at a time.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // A continuation byte or a lead of 0xF8 and above gets length 0 and is treated as malformed.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits of the lead: 0x1F stays for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead is passed over, so the byte that broke the sequence is read again as a
            // possible lead and plain text after it is not lost.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Reads delimited fields one at a time.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    // The next field, or false at the end of the data. Blank lines between fields are skipped;
    // a comma followed by a line end gives an empty field.
    bool next(std::string& field) {
        skipBlanks();
        // Right after a comma a line end closes an empty field, so it must not be skipped as a
        // blank line.
        if (!afterComma_) {
            while (pos_ < text_.size() && (isLineEnd(text_[pos_]) || isBlank(text_[pos_]))) ++pos_;
        }
        // A comma at the very end still owes one field: "A," gives "A", then an empty field, then
        // false, since afterComma_ is cleared below.
        if (pos_ >= text_.size() && !afterComma_) return false;
        field.clear();
        if (pos_ < text_.size() && text_[pos_] == '"') {
            // There is no escape for a quote inside a quoted field. Commas and line ends inside
            // quotes belong to the field, and without a closing quote it runs to the end of the
            // data.
            const std::size_t close = text_.find('"', pos_ + 1);
            const std::size_t end = close == std::string_view::npos ? text_.size() : close;
            field.assign(text_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = close == std::string_view::npos ? text_.size() : close + 1;
            // Anything between the closing quote and the delimiter is dropped.
            while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
            // Trailing blanks are trimmed here only; a quoted field keeps its own.
            std::size_t end = pos_;
            while (end > start && isBlank(text_[end - 1])) --end;
            field.assign(text_.substr(start, end - start));
        }
        afterComma_ = false;
        if (pos_ < text_.size()) {
            if (text_[pos_] == ',') {
                afterComma_ = true;
                ++pos_;
            } else {
                // One line end: CR LF, CR or LF.
                if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
                ++pos_;
            }
        }
        return true;
    }

private:
    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    }

    // Not owned: the text must outlive the reader.
    std::string_view text_;
    std::size_t pos_ = 0;
    bool afterComma_ = false;
};
} // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? high1252[b - 0x80] : b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // nextCodePoint moves i by at least one byte, malformed input included, so the loop ends.
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out += static_cast<char>(c);
            continue;
        }
        // 0x80-0x9F and everything above 0xFF go through the table backwards: 0x20AC is entry 0
        // and gives byte 0x80. U+FFFD is not in the table, so a malformed byte comes out as '?'.
        char encoded = '?';
        for (int k = 0; k < 32; ++k) {
            if (high1252[k] == c) encoded = static_cast<char>(0x80 + k);
        }
        out += encoded;
    }
    return out;
}

std::int32_t leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the 64-bit value from overflowing on long digit runs. The limit is
        // one above the maximum so that -2147483648 still gets through; the positive 2147483648 is
        // refused after the sign is applied.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return 0;
    }
    if (!digits) return 0;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

std::vector<TeamRecord> parseTeams(std::string_view bytes) {
    std::vector<TeamRecord> records;
    FieldReader reader(bytes);
    std::string name;
    std::string id;
    while (reader.next(name) && reader.next(id)) {
        records.push_back({cp1252ToUtf8(name), leadingNumber(id)});
    }
    return records;
}

std::string formatTeams(const std::vector<TeamRecord>& records) {
    std::string out;
    for (const TeamRecord& record : records) {
        // The quotes let commas and outer blanks in a name survive parseTeams.
        out += '"';
        out += utf8ToCp1252(record.name);
        out += "\",";
        out += std::to_string(record.id);
        out += "\r\n";
    }
    return out;
}

} // namespace lw
