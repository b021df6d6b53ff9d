/*
 * Turns a module name into a registry value name. DontShowValueName cuts the name, EncodeValueName
 * replaces each character in place, and the line number's digits are appended unencoded.
 */
#include "msgbox/ValueName.h"

namespace {
// 64 entries: the last two are '9' and '8', not '+' and '/'.
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz98";
static_assert(sizeof(kAlphabet) / sizeof(kAlphabet[0]) == 65, "64 characters and the terminator");
}  // namespace

void EncodeValueName(char16_t* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const uint32_t c = static_cast<uint16_t>(text[i]);
        // Each unit maps to alphabet entry (5*i + code) mod 64, so position shifts the result: 'A'
        // (65) gives 'B' at index 0 and 'G' at index 1. Different names can map to the same text.
        text[i] = kAlphabet[(5u * static_cast<uint32_t>(i) + c) & 63u];
    }
}

void EncodeValueName(std::u16string& text)
{
    EncodeValueName(text.data(), text.size());
}

std::u16string DontShowValueName(std::u16string_view moduleName, int32_t lineNumber)
{
    std::u16string name(moduleName.substr(0, kValueNameModuleChars));
    EncodeValueName(name);
    // A negative line number keeps its '-' sign.
    const std::string digits = std::to_string(lineNumber);
    name.append(digits.begin(), digits.end());
    return name;
}
