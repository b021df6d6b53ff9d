#pragma once
// The text block Ctrl+C puts on the clipboard: caption, message and the captions
// of the box's buttons between separator lines.

#include <string>
#include <vector>

struct ChildWindowText {
    std::u16string className;
    std::u16string caption;
};

// Longest text produced, terminator excluded (the block is built in 8192 characters).
constexpr std::size_t kClipboardMaxChars = 8191;

// children in window order; only those of class "Button" (any case) are listed.
std::u16string FormatClipboardText(const std::u16string& caption, const std::u16string& message,
                                   const std::vector<ChildWindowText>& children);
