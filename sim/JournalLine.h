#pragma once
// One line of the simulation's journal: the library (or tool), the call, then
// "key=value" fields: the arguments and record fields the call received, then
// "status=..." and what it gave back. Values never hold blanks: a blank, '%',
// '=', a control character or a byte above 0x7E is written as %XX.
//
//   adl ADL_Adapter_Active_Get adapter=0 status=0 active=1
//
// The first two words, then fields in the order written; the same line is
// produced for the same call, so tests can compare lines whole.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class JournalLine {
public:
    JournalLine(const std::string& library, const std::string& call);

    JournalLine& Add(const std::string& key, const std::string& value);
    JournalLine& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
    JournalLine& Add(const std::string& key, int64_t value);
    JournalLine& Add(const std::string& key, int32_t value) { return Add(key, static_cast<int64_t>(value)); }
    JournalLine& Add(const std::string& key, uint32_t value) { return Add(key, static_cast<int64_t>(value)); }
    JournalLine& AddHex(const std::string& key, uint32_t value, int digits = 2);

    const std::string& Library() const { return library_; }
    const std::string& Call() const { return call_; }
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
    // The value of the first field with this key, or "" when there is none.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const;

    // The line without its end-of-line.
    std::string Text() const;

    // Reads a line back; false for a line that is not one (fewer than two words).
    static bool Parse(const std::string& line, JournalLine* out);

private:
    std::string library_;
    std::string call_;
    std::vector<std::pair<std::string, std::string>> fields_;
};

std::string EscapeJournalValue(const std::string& value);
std::string UnescapeJournalValue(const std::string& value);

}  // namespace sim
