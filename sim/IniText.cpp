/*
 * Reads and edits the scenario INI dialect line by line. SplitLines drops a leading byte-order
 * mark and carriage returns. SectionHeader and KeyLine classify each line after its comment is
 * cut; any other line (blank, comment, stray text) is ignored. ParseIni and ListIniSections walk
 * the lines in file order, and SetIniValue edits the line list and joins it back together.
 */
#include "sim/IniText.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace sim {

namespace {

// Windows editors start a UTF-8 file with a byte-order mark; left in place it
// would hide the first section header.
std::string WithoutByteOrderMark(const std::string& text)
{
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(WithoutByteOrderMark(text));
    while (std::getline(in, line)) {
        // This handles CRLF files; the last line is kept even without a final newline.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::string StripComment(const std::string& line)
{
    // The first '#' or ';' anywhere cuts the line, so a value cannot contain either character.
    const size_t pos = line.find_first_of("#;");
    return pos == std::string::npos ? line : line.substr(0, pos);
}

bool SectionHeader(const std::string& line, std::string* name)
{
    const std::string body = Trim(StripComment(line));
    // Brackets must be the first and last characters after trimming, and "[]" alone is too short.
    // For example, "  [Card0] # x" gives "card0".
    if (body.size() < 2 || body.front() != '[' || body.back() != ']') {
        return false;
    }
    *name = ToLower(Trim(body.substr(1, body.size() - 2)));
    return true;
}

bool KeyLine(const std::string& line, std::string* key, std::string* value)
{
    const std::string body = StripComment(line);
    const size_t eq = body.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    *key = ToLower(Trim(body.substr(0, eq)));
    *value = Trim(body.substr(eq + 1));
    // A line such as "= 5" has an empty key and is ignored.
    return !key->empty();
}

}  // namespace

std::string ToLower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    // The cast to unsigned char keeps bytes above 0x7F, such as UTF-8 text, out of isspace's
    // undefined negative range.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::vector<IniEntry> ParseIni(const std::string& text)
{
    std::vector<IniEntry> entries;
    std::string section;
    // Line numbers count every line from 1, blank and comment lines included, so warnings point at
    // the file's real line.
    int number = 0;
    for (const std::string& line : SplitLines(text)) {
        ++number;
        std::string name;
        std::string key;
        std::string value;
        if (SectionHeader(line, &name)) {
            // Keys before the first header belong to the empty section.
            section = name;
        } else if (KeyLine(line, &key, &value)) {
            entries.push_back(IniEntry{section, key, value, number});
        }
    }
    return entries;
}

std::vector<std::string> ListIniSections(const std::string& text)
{
    std::vector<std::string> sections;
    for (const std::string& line : SplitLines(text)) {
        std::string name;
        if (SectionHeader(line, &name) &&
            std::find(sections.begin(), sections.end(), name) == sections.end()) {
            sections.push_back(name);
        }
    }
    return sections;
}

std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value)
{
    const std::string wantSection = ToLower(Trim(section));
    const std::string wantKey = ToLower(Trim(key));
    std::vector<std::string> lines = SplitLines(text);
    std::string current;
    long lastLineOfSection = -1;  // index after which a new key goes
    // An empty section name means the keys before any header, which always count as present.
    bool sectionSeen = wantSection.empty();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        std::string k;
        std::string v;
        if (SectionHeader(lines[i], &name)) {
            current = name;
            // If the section appears more than once, every part is searched, and a new key goes
            // after the last part.
            if (current == wantSection) {
                sectionSeen = true;
                lastLineOfSection = static_cast<long>(i);
            }
            continue;
        }
        if (current != wantSection) {
            continue;
        }
        // Blank lines do not move the insertion point, so a new key lands before the blank lines
        // that separate sections. Comment lines do move it.
        if (!Trim(lines[i]).empty()) {
            lastLineOfSection = static_cast<long>(i);
        }
        if (KeyLine(lines[i], &k, &v) && k == wantKey) {
            const size_t comment = lines[i].find_first_of("#;");
            // The key is written as the caller spelled it, not lower-cased, and the old value and
            // its spacing are replaced.
            std::string replaced = key + " = " + value;
            if (comment != std::string::npos) {
                replaced += "  " + lines[i].substr(comment);
            }
            lines[i] = replaced;
            std::string out;
            // The result is rebuilt with "\n" after every line, so carriage returns and a
            // byte-order mark are not written back.
            for (const std::string& l : lines) {
                out += l + "\n";
            }
            return out;
        }
    }
    const std::string newLine = key + " = " + value;
    if (sectionSeen && lastLineOfSection >= 0) {
        lines.insert(lines.begin() + lastLineOfSection + 1, newLine);
    } else if (sectionSeen) {
        // Keys before any section header: put it first.
        lines.insert(lines.begin(), newLine);
    } else {
        // One blank line separates the new section from a non-blank last line.
        if (!lines.empty() && !Trim(lines.back()).empty()) {
            lines.push_back("");
        }
        lines.push_back("[" + section + "]");
        lines.push_back(newLine);
    }
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

}  // namespace sim
