/*
 * Tests the message box text helpers. These are the clipboard text built from the caption, the
 * message and the button captions, the table of caption string ids and default texts, and the
 * fixed notice text along with where it is centred on screen.
 */
#include "msgbox/Captions.h"
#include "msgbox/ClipboardText.h"
#include "msgbox/Disclaimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(ClipboardText, FixedFormListsOkAndTheCheckBox)
{
    // Static children are skipped. The message comes from its own argument, and only Button
    // children supply the bottom line.
    const std::vector<ChildWindowText> children = {
        {u"Static", u""},
        {u"Static", u"Hello\nworld"},
        {u"Button", u"OK"},
        {u"Button", u"Don't show again"},
    };
    // Each part is followed by CRLF between 27-dash rules. A newline inside the message stays a
    // bare LF, and each button caption is followed by three spaces.
    EXPECT_EQ(FormatClipboardText(u"ZIVIVAREVOV OVA VIDIRAD", u"Hello\nworld", children),
              u"---------------------------\r\n"
              u"ZIVIVAREVOV OVA VIDIRAD\r\n"
              u"---------------------------\r\n"
              u"Hello\nworld\r\n"
              u"---------------------------\r\n"
              u"OK   Don't show again   \r\n"
              u"---------------------------\r\n");
}

TEST(ClipboardText, ButtonClassIgnoresCaseAndAmpersandsAreDropped)
{
    // The class must be exactly "button" ignoring case, so "ButtonX" is left out. Every ampersand
    // is removed, and "&&" becomes nothing rather than a single "&".
    const std::vector<ChildWindowText> children = {
        {u"BUTTON", u"Re&port"},
        {u"ButtonX", u"not a button"},
        {u"button", u"&&Yes"},
    };
    const std::u16string text = FormatClipboardText(u"c", u"m", children);
    EXPECT_NE(text.find(u"\r\nReport   Yes   \r\n"), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(text.find(u"not a button"), std::u16string::npos);
}

TEST(ClipboardText, LongPartsAreCut)
{
    const std::u16string caption(1200, u'c');
    const std::u16string message(5000, u'm');
    const std::vector<ChildWindowText> children = {{u"Button", std::u16string(300, u'b')}};
    const std::u16string text = FormatClipboardText(caption, message, children);
    // The first rule plus its CRLF takes 29 characters, so a caption cut to 1000 leaves no 'c'
    // from offset 1029 onward.
    EXPECT_EQ(text.find(u'c', 1000 + 29), std::u16string::npos);
    EXPECT_NE(text.find(std::u16string(1000, u'c') + u"\r\n"), std::u16string::npos);
    // The message is cut to 4000 characters and each button caption to 199. The whole result stays
    // within kClipboardMaxChars.
    EXPECT_NE(text.find(u"\r\n" + std::u16string(4000, u'm') + u"\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\r\n" + std::u16string(199, u'b') + u"   \r\n"), std::u16string::npos);
    EXPECT_LE(text.size(), kClipboardMaxChars);
}

TEST(Captions, IdsAreDistinctAndTheFixedFormTextsAreInPlace)
{
    std::set<uint32_t> ids;
    for (const BoxCaption& c : kBoxCaptions) {
        // insert reports false for a duplicate id, so each id must be new. Each default text must
        // also fit in kBoxCaptionMaxChars.
        EXPECT_TRUE(ids.insert(c.stringId).second) << c.stringId;
        EXPECT_LE(std::u16string(c.defaultText).size(), kBoxCaptionMaxChars);
    }
    EXPECT_EQ(std::u16string(kBoxCaptions[kCaptionOk].defaultText), u"OK");
    EXPECT_EQ(kBoxCaptions[kCaptionOk].stringId, 9001u);
    EXPECT_EQ(std::u16string(kBoxCaptions[kCaptionDontShowAgain].defaultText), u"Don't show again");
    EXPECT_EQ(kBoxCaptions[kCaptionDontShowAgain].stringId, 9012u);
    // The table keeps the ampersand; it is only dropped when clipboard text is built.
    EXPECT_EQ(std::u16string(kBoxCaptions[kCaptionReport].defaultText), u"Re&port");
}

TEST(Disclaimer, TextIsTheFullNoticeWithDegreeSigns)
{
    const std::u16string_view text = DisclaimerText();
    // Seven line breaks, two of them together before the second paragraph.
    EXPECT_EQ(text.size(), 385u);
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 7);
    EXPECT_EQ(text.substr(0, 70), u"To prevent loss of performance or possible damage due to overheating,\n");
    EXPECT_NE(text.find(u"a temperature of 85 \u00B0C or 185 \u00B0F.\n\nAfter this"), std::u16string_view::npos);
    EXPECT_EQ(text.substr(text.size() - 67), u"Vantrel ZENTRA Graphics Card keeps giving you maximum performance.\n");
}

TEST(Disclaimer, PositionCentresOnTheMaximisedAreaRoundingTowardZero)
{
    struct Case {
        int w, h, maxW, maxH, x, y;
    };
    // The position is half the spare width and height, truncated: (1288 - 401) / 2 = 443.5 gives
    // 443, and (1002 - 301) / 2 = 350.5 gives 350.
    const Case cases[] = {
        {400, 300, 1288, 1002, 444, 351},
        {401, 301, 1288, 1002, 443, 350},
        // Wider than the area: -100.5 becomes -100, not -101.
        {1489, 1203, 1288, 1002, -100, -100},
    };
    for (const Case& c : cases) {
        const BoxPosition p = DisclaimerPosition(c.w, c.h, c.maxW, c.maxH);
        EXPECT_EQ(p.x, c.x) << c.w;
        EXPECT_EQ(p.y, c.y) << c.h;
    }
}

}  // namespace
