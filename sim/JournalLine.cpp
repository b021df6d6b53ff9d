/*
 * Builds, prints and parses journal lines. Text escapes the library, the call, each key and each
 * value, so every part is a single blank-free word. Parse splits on whitespace and unescapes word
 * by word. It finds a field's '=' before unescaping, so an escaped '=' stays inside the key or
 * value.
 */
#include "sim/JournalLine.h"

#include <cstdio>
#include <sstream>

namespace sim {

namespace {
bool NeedsEscape(unsigned char c)
{
    // Blanks, '%' and '=' are escaped so Parse can split words and fields back out; for example,
    // "a b" becomes "a%20b".
    return c <= 0x20 || c > 0x7E || c == '%' || c == '=';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}
}  // namespace

std::string EscapeJournalValue(const std::string& value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c)) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string UnescapeJournalValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A '%' not followed by two hex digits is copied as it stands. Lower-case hex digits are
        // accepted, although escaping writes upper case.
        if (value[i] == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
            HexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

JournalLine::JournalLine(const std::string& library, const std::string& call)
    : library_(library), call_(call)
{
}

JournalLine& JournalLine::Add(const std::string& key, const std::string& value)
{
    fields_.emplace_back(key, value);
    return *this;
}

JournalLine& JournalLine::Add(const std::string& key, int64_t value)
{
    return Add(key, std::to_string(value));
}

JournalLine& JournalLine::AddHex(const std::string& key, uint32_t value, int digits)
{
    char text[16];
    // The width pads with zeros but never cuts: 0x1A with 4 digits is "0x001A", and 0x12345 with 2
    // is "0x12345".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return Add(key, std::string(text));
}

std::string JournalLine::Get(const std::string& key) const
{
    // Keys may repeat, and the first one wins.
    for (const auto& [k, v] : fields_) {
        if (k == key) {
            return v;
        }
    }
    return std::string();
}

bool JournalLine::Has(const std::string& key) const
{
    for (const auto& field : fields_) {
        if (field.first == key) {
            return true;
        }
    }
    return false;
}

std::string JournalLine::Text() const
{
    std::string text = EscapeJournalValue(library_) + " " + EscapeJournalValue(call_);
    for (const auto& [k, v] : fields_) {
        text += " " + EscapeJournalValue(k) + "=" + EscapeJournalValue(v);
    }
    return text;
}

bool JournalLine::Parse(const std::string& line, JournalLine* out)
{
    std::istringstream in(line);
    std::string library;
    std::string call;
    // If the line has fewer than two words, out is left untouched.
    if (!(in >> library >> call)) {
        return false;
    }
    JournalLine parsed(UnescapeJournalValue(library), UnescapeJournalValue(call));
    std::string word;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            // A word without '=' becomes a key with an empty value.
            parsed.Add(UnescapeJournalValue(word), "");
        } else {
            parsed.Add(UnescapeJournalValue(word.substr(0, eq)), UnescapeJournalValue(word.substr(eq + 1)));
        }
    }
    *out = parsed;
    return true;
}

}  // namespace sim
