/*
 * Reads a dialog template from DialogItemList::TemplateBytes back, word by word in little-endian
 * order. It checks the header fields, each item's fields in order, that the padding before every
 * item is zero and ends on a four-byte boundary, and that no bytes are left at the end. A second
 * test shows the list refuses an item once it holds twenty.
 */
#include "msgbox/DialogItem.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Reads back what TemplateBytes wrote, checking alignment on the way.
class TemplateReader {
public:
    // Only a reference is kept, so the byte vector must outlive the reader.
    explicit TemplateReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    uint16_t Word()
    {
        // Reading past the end records a failure and returns 0. That zero also ends the loop in
        // Text, so a missing terminator cannot run past the buffer.
        EXPECT_LE(m_pos + 2, m_bytes.size());
        if (m_pos + 2 > m_bytes.size()) {
            return 0;
        }
        const uint16_t v = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    uint32_t Dword()
    {
        // The low word is read in its own statement because, inside one expression, the order of
        // the two Word calls would be unspecified.
        const uint32_t lo = Word();
        return lo | (static_cast<uint32_t>(Word()) << 16);
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    std::u16string Text()
    {
        std::u16string s;
        // Reads code units up to and including the zero terminator, so an empty string uses
        // exactly one word.
        while (uint16_t c = Word()) {
            s += static_cast<char16_t>(c);
        }
        return s;
    }
    void SkipPadding()
    {
        // Every byte skipped on the way to the next multiple of 4 must be zero.
        while (m_pos % 4 != 0) {
            EXPECT_EQ(m_bytes[m_pos], 0) << "padding at " << m_pos;
            ++m_pos;
        }
    }
    std::size_t pos() const { return m_pos; }

private:
    const std::vector<uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

TEST(DialogTemplateBytes, HeaderThenItemsOnFourByteBoundaries)
{
    DialogItemList items;
    // Captions of odd and even lengths put each following item on a different offset.
    ASSERT_TRUE(items.Add(CXDialogItem(0x50000000, 0, {1, 2, 3, 4}, 1001, kAtomStatic, u"Msg")));
    ASSERT_TRUE(items.Add(CXDialogItem(0x50010001, 0x4, {5, 6, 7, 8}, 1, kAtomButton, u"OK")));
    // A negative x and an empty caption check that signed shorts and a lone terminator come
    // through intact.
    ASSERT_TRUE(items.Add(CXDialogItem(0x50010003, 0, {-1, 9, 10, 11}, 5555, kAtomButton, u"")));

    DialogHeader header;
    header.style = 0x90C80880;
    header.rect = {0, 0, 200, 90};
    header.title = u"Abc";
    const std::vector<uint8_t> bytes = items.TemplateBytes(header);

    TemplateReader r(bytes);
    // The header order is style, extended style, item count, x, y, cx, cy, menu, class, then the
    // title.
    EXPECT_EQ(r.Dword(), 0x90C80880u);
    EXPECT_EQ(r.Dword(), 0u);
    EXPECT_EQ(r.Word(), 3u);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 200);
    EXPECT_EQ(r.Short(), 90);
    EXPECT_EQ(r.Word(), 0u);  // menu
    EXPECT_EQ(r.Word(), 0u);  // class
    EXPECT_EQ(r.Text(), u"Abc");

    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const CXDialogItem& item = items[i];
        r.SkipPadding();
        EXPECT_EQ(r.pos() % 4, 0u);
        EXPECT_EQ(r.Dword(), item.style());
        EXPECT_EQ(r.Dword(), item.exStyle());
        EXPECT_EQ(r.Short(), item.rect().x);
        EXPECT_EQ(r.Short(), item.rect().y);
        EXPECT_EQ(r.Short(), item.rect().cx);
        EXPECT_EQ(r.Short(), item.rect().cy);
        EXPECT_EQ(r.Short(), item.id());
        // 0xFFFF marks the window class as given by atom rather than by name.
        EXPECT_EQ(r.Word(), 0xFFFFu);
        EXPECT_EQ(r.Word(), item.classAtom());
        EXPECT_EQ(r.Text(), item.caption());
        EXPECT_EQ(r.Word(), 0u);  // creation data
    }
    // The stream ends exactly after the last item's creation-data word, with no padding after it.
    EXPECT_EQ(r.pos(), bytes.size());
}

TEST(DialogItemList, RefusesTheTwentyFirstItem)
{
    DialogItemList items;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(items.Add(CXDialogItem(0, 0, {}, static_cast<int16_t>(i), kAtomButton, u"b")));
    }
    // The refused Add returns false and leaves the list at twenty items.
    EXPECT_FALSE(items.Add(CXDialogItem(0, 0, {}, 99, kAtomButton, u"b")));
    EXPECT_EQ(items.size(), 20u);
}

}  // namespace
