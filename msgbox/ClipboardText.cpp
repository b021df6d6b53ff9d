/*
 * Builds the text for Ctrl+C: the caption, the message and the button captions, each section
 * followed by a separator line. Each piece is cut to a fixed length, and so is the whole block.
 */
#include "msgbox/ClipboardText.h"

#include <algorithm>

namespace {
constexpr char16_t kSeparator[] = u"---------------------------\r\n";

// Folds only ASCII A to Z; the compared name is already lower case, so only one side needs
// folding.
char16_t Lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool IsButtonClass(const std::u16string& name)
{
    static const std::u16string kButton = u"button";
    return name.size() == kButton.size() &&
           std::equal(name.begin(), name.end(), kButton.begin(), [](char16_t a, char16_t b) { return Lower(a) == b; });
}
}  // namespace

std::u16string FormatClipboardText(const std::u16string& caption, const std::u16string& message,
                                   const std::vector<ChildWindowText>& children)
{
    std::u16string text = kSeparator;
    // Only the first 1000 caption characters and 4000 message characters are used.
    text += caption.substr(0, 1000);
    text += u"\r\n";
    text += kSeparator;
    text += message.substr(0, 4000);
    text += u"\r\n";
    text += kSeparator;
    for (const ChildWindowText& child : children) {
        if (!IsButtonClass(child.className)) {
            continue;
        }
        // Each caption is first cut to 199 characters and then loses its '&' markers, so "&Yes" is
        // listed as "Yes" followed by three spaces.
        for (char16_t c : child.caption.substr(0, 199)) {
            if (c != u'&') {
                text += c;
            }
        }
        text += u"   ";
    }
    text += u"\r\n";
    text += kSeparator;
    if (text.size() > kClipboardMaxChars) {
        text.resize(kClipboardMaxChars);
    }
    return text;
}
