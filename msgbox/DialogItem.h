#pragma once
// The controls of the in-memory dialog and the bytes of the template the system
// creates the dialog from. Portable: the layout of a dialog template is plain
// little-endian data.

#include "msgbox/BoxLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kAtomButton = 0x0080;
constexpr uint16_t kAtomStatic = 0x0082;

class CXDialogItem {
public:
    CXDialogItem(uint32_t style, uint32_t exStyle, const DluRect& rect, int16_t id, uint16_t classAtom,
                 std::u16string caption)
        : m_style(style), m_exStyle(exStyle), m_rect(rect), m_id(id), m_classAtom(classAtom),
          m_caption(std::move(caption))
    {
    }

    uint32_t style() const { return m_style; }
    uint32_t exStyle() const { return m_exStyle; }
    const DluRect& rect() const { return m_rect; }
    int16_t id() const { return m_id; }
    uint16_t classAtom() const { return m_classAtom; }
    const std::u16string& caption() const { return m_caption; }

private:
    uint32_t m_style;
    uint32_t m_exStyle;
    DluRect m_rect;
    int16_t m_id;
    uint16_t m_classAtom;
    std::u16string m_caption;
};

struct DialogHeader {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    DluRect rect;
    std::u16string title;
};

// At most kMaxItems controls; Add refuses more.
class DialogItemList {
public:
    static constexpr std::size_t kMaxItems = 20;

    bool Add(CXDialogItem item);
    std::size_t size() const { return m_items.size(); }
    const CXDialogItem& operator[](std::size_t i) const { return m_items[i]; }

    // Header, then each item on a 4-byte boundary from the start of the block.
    std::vector<uint8_t> TemplateBytes(const DialogHeader& header) const;

private:
    std::vector<CXDialogItem> m_items;
};
