#pragma once
// The small INI dialect of the scenario file: "[section]" lines, "key = value"
// lines, comments from '#' or ';' to the end of the line, names compared without
// regard to case.
#include <string>
#include <vector>

namespace sim {

struct IniEntry {
    std::string section;  // lower case
    std::string key;      // lower case
    std::string value;    // trimmed, comment removed
    int line = 0;
};

std::vector<IniEntry> ParseIni(const std::string& text);
// Section names (lower case) in the order they first appear, empty ones included.
std::vector<std::string> ListIniSections(const std::string& text);

// Returns text with section.key set to value: the first matching line is replaced
// in place (its comment kept), else the key is added at the end of its section,
// else the section is added at the end. Other lines are untouched.
std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);

std::string ToLower(std::string text);
std::string Trim(const std::string& text);

}  // namespace sim
