/*
 * Keeps up to kMaxItems controls and writes them, after a header, into a little-endian dialog
 * template. The header gives styles, item count, rectangle and title. Each item gives styles,
 * rectangle, id, class atom and caption.
 */
#include "msgbox/DialogItem.h"

namespace {
class ByteWriter {
public:
    // Low byte first, the template's byte order.
    void Word(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v)
    {
        Word(static_cast<uint16_t>(v & 0xFFFF));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Short(int16_t v) { Word(static_cast<uint16_t>(v)); }
    void Text(const std::u16string& s)
    {
        for (char16_t c : s) {
            Word(static_cast<uint16_t>(c));
        }
        Word(0);
    }
    // Pads relative to the start of the block; the title and each caption end at any even offset,
    // so the next item may need two zero bytes.
    void AlignTo4()
    {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};
}  // namespace

bool DialogItemList::Add(CXDialogItem item)
{
    // A full list rejects the item, leaves the list unchanged and returns false.
    if (m_items.size() >= kMaxItems) {
        return false;
    }
    m_items.push_back(std::move(item));
    return true;
}

std::vector<uint8_t> DialogItemList::TemplateBytes(const DialogHeader& header) const
{
    ByteWriter w;
    w.Dword(header.style);
    w.Dword(header.exStyle);
    // The item count takes one word; kMaxItems keeps it well inside.
    w.Word(static_cast<uint16_t>(m_items.size()));
    w.Short(header.rect.x);
    w.Short(header.rect.y);
    w.Short(header.rect.cx);
    w.Short(header.rect.cy);
    w.Word(0);  // no menu
    w.Word(0);  // the standard dialog class
    w.Text(header.title);
    for (const CXDialogItem& item : m_items) {
        w.AlignTo4();
        w.Dword(item.style());
        w.Dword(item.exStyle());
        w.Short(item.rect().x);
        w.Short(item.rect().y);
        w.Short(item.rect().cx);
        w.Short(item.rect().cy);
        w.Short(item.id());
        // 0xFFFF announces that the class follows as a predefined atom rather than a name.
        w.Word(0xFFFF);
        w.Word(item.classAtom());
        w.Text(item.caption());
        w.Word(0);  // no creation data
    }
    return w.Take();
}
