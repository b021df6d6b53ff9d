#pragma once
// Registry value name under which a "Don't show again" answer is stored: the
// module name scrambled over a 64-character alphabet, then the line number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The module name is cut to this many characters before it is encoded.
constexpr std::size_t kValueNameModuleChars = 490;

// Rewrites the text in place; the length does not change.
void EncodeValueName(char16_t* text, std::size_t length);
void EncodeValueName(std::u16string& text);

// Encoded (cut) module name followed by the line number in decimal.
std::u16string DontShowValueName(std::u16string_view moduleName, int32_t lineNumber);
