/*
 * Formats the guardian's four options into one command-line text and parses them back from the
 * words after the program name. The id is written in decimal and the handles in hex with "0x",
 * both forms the parser accepts, so non-zero arguments survive the round trip unchanged.
 */
#include "guardian/GuardianArguments.h"

#include <cwchar>

namespace {

// A whole word as a non-zero 32-bit number: decimal, or hexadecimal after "0x".
std::optional<uint32_t> ParseNumber(const std::wstring& text)
{
    size_t pos = 0;
    uint32_t base = 10;
    // "0x" alone has size 2, so the base stays 10 and the 'x' then fails as a digit.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        pos = 2;
    }
    if (pos >= text.size()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const wchar_t c = text[pos];
        uint32_t digit = 0;
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<uint32_t>(c - L'0');
        } else if (base == 16 && c >= L'a' && c <= L'f') {
            digit = static_cast<uint32_t>(c - L'a' + 10);
        } else if (base == 16 && c >= L'A' && c <= L'F') {
            digit = static_cast<uint32_t>(c - L'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // Checked after every digit in 64 bits, so "4294967296" fails at its last digit instead of
        // wrapping.
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    // Zero is rejected in any spelling: "0", "000" or "0x0".
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::wstring FormatGuardianArguments(const GuardianArguments& a)
{
    wchar_t text[128];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"--parent-pid %u --parent 0x%X --clean-exit 0x%X --hand-over 0x%X",
                  static_cast<unsigned>(a.parentPid), static_cast<unsigned>(a.parentProcess),
                  static_cast<unsigned>(a.cleanExitEvent), static_cast<unsigned>(a.handOver));
    return text;
}

std::optional<GuardianArguments> ParseGuardianArguments(const std::vector<std::wstring>& args)
{
    struct Option {
        const wchar_t* name;
        uint32_t GuardianArguments::*field;
        bool seen;
    };
    Option options[] = {
        {L"--parent-pid", &GuardianArguments::parentPid, false},
        {L"--parent", &GuardianArguments::parentProcess, false},
        {L"--clean-exit", &GuardianArguments::cleanExitEvent, false},
        {L"--hand-over", &GuardianArguments::handOver, false},
    };
    GuardianArguments result;
    // Exactly eight words, in name-value pairs, so args[i + 1] always exists.
    if (args.size() != 2 * (sizeof(options) / sizeof(options[0]))) {
        return std::nullopt;
    }
    for (size_t i = 0; i < args.size(); i += 2) {
        Option* option = nullptr;
        for (Option& o : options) {
            if (args[i] == o.name) {
                option = &o;
            }
        }
        // An unknown name or a repeated option rejects the whole line. Eight words with no repeats
        // means each option appears exactly once.
        if (option == nullptr || option->seen) {
            return std::nullopt;
        }
        const std::optional<uint32_t> value = ParseNumber(args[i + 1]);
        if (!value) {
            return std::nullopt;
        }
        option->seen = true;
        result.*(option->field) = *value;
    }
    return result;
}
