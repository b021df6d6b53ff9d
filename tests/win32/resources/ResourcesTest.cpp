/*
 * Checks the executable's own resources against what the UI code expects. Every bitmap in the skin
 * catalogue must be carried as an uncompressed 24-bit image under the Traditional Chinese language
 * and must load with its catalogued size. The embedded font must register from memory and draw the
 * readout characters inside their label boxes. The main dialog template must decode to the
 * expected header and controls, read through a small bounds-tracking reader and a parser that maps
 * each control id to its class, title and styles. A last test creates the dialog for real to
 * inspect its slider images and its frameless style.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/UniqueHandle.h"
#include "resources/resource.h"
#include "ui/MainWindowTexts.h"
#include "ui/ReadoutFonts.h"
#include "ui/SkinCatalog.h"

namespace {

// The exact language the bitmap test asks FindResourceExW for. The program's own load names no
// language, and each image must pass both lookups.
constexpr WORD kTaiwanChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);

// A raw view of a resource: a pointer into the module's image and its byte count. Both stay zero
// when the lookup failed, which callers detect through data.
struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Turns a FindResource handle into bytes. A null handle (resource not found) yields the empty
// ResourceBytes without calling LoadResource, and nothing is unlocked or freed afterwards.
ResourceBytes FindBytes(HRSRC found)
{
    if (!found) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    return {static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)};
}

// EnumResourceNamesW callback. It adds each integer id to the std::set whose address arrives in
// param and ignores string-named resources. It returns TRUE so that enumeration goes on over every
// name.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::set<int>*>(param)->insert(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

TEST(SkinResources, EveryCataloguedPictureIsAnUncompressed24BitBitmapInTaiwanChinese)
{
    // The check runs both ways: each catalogued image must exist with the right header, and the
    // ids enumerated from RT_BITMAP must equal the catalogue's ids, so a bitmap that is carried
    // but not catalogued also fails.
    std::set<int> carried;
    ::EnumResourceNamesW(nullptr, RT_BITMAP, CollectName, reinterpret_cast<LONG_PTR>(&carried));
    std::set<int> catalogued;
    for (const SkinImageInfo& image : AllSkinImages()) {
        catalogued.insert(image.id);
        // Tags each failure with the image id, since the loop asserts the same things for every
        // image.
        SCOPED_TRACE(image.id);
        const ResourceBytes bytes =
            FindBytes(::FindResourceExW(nullptr, RT_BITMAP, MAKEINTRESOURCEW(image.id), kTaiwanChinese));
        // An ASSERT here returns from the whole test, so no later image is checked after the first
        // missing one.
        ASSERT_TRUE(bytes.data);
        // Keeps the memcpy of the header below inside the resource bytes.
        ASSERT_GE(bytes.size, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes.data, sizeof(header));
        // RT_BITMAP data begins with the info header itself, with no file header. The value must
        // be exactly 40, the size of BITMAPINFOHEADER, which excludes the larger header versions.
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, image.width);
        EXPECT_EQ(header.biHeight, image.height);  // bottom-up
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        // Each 24-bit row is padded to a multiple of four bytes. For example, width 10 gives 30
        // bytes, and (30 + 3) & ~3 = 32.
        const DWORD stride = (static_cast<DWORD>(image.width) * 3 + 3) & ~3u;
        // A 24-bit BI_RGB image has no colour table, so the pixel rows follow the 40-byte header
        // directly and fill stride * height bytes.
        EXPECT_GE(bytes.size, 40 + stride * static_cast<DWORD>(image.height));

        // The program loads them without naming a language.
        const UniqueHBitmap loaded(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(image.id)));
        ASSERT_TRUE(loaded);
        BITMAP info{};
        // GetObjectW reports the size of the bitmap as GDI loaded it, which must match the
        // catalogue just as the raw header did.
        ASSERT_TRUE(::GetObjectW(loaded.get(), sizeof(info), &info));
        EXPECT_EQ(info.bmWidth, image.width);
        EXPECT_EQ(info.bmHeight, image.height);
    }
    // The sets compare as sorted ids, so any id present on only one side fails the test.
    EXPECT_EQ(carried, catalogued);
}

// Registers the font resource the way the window set-up does.
class DigitalFont : public ::testing::Test {
protected:
    // Finds the font by id and custom resource type, installs it from memory for this process
    // while expecting exactly one font in the data, and makes a memory DC to select it into. A
    // failed ASSERT in SetUp skips the test body.
    void SetUp() override
    {
        const ResourceBytes bytes =
            FindBytes(::FindResourceW(nullptr, MAKEINTRESOURCEW(kDigitalFontResourceId), kDigitalFontResourceType));
        ASSERT_TRUE(bytes.data);
        DWORD installed = 0;
        // AddFontMemResourceEx takes a non-const pointer. installed receives the number of fonts
        // added from the data.
        m_font.reset(::AddFontMemResourceEx(const_cast<BYTE*>(bytes.data), bytes.size, nullptr, &installed));
        ASSERT_TRUE(m_font);
        EXPECT_EQ(installed, 1u);
        m_dc.reset(::CreateCompatibleDC(nullptr));
        ASSERT_TRUE(m_dc);
    }

    // A negative height asks for that character height rather than cell height, so the argument is
    // the glyph size in pixels. The non-antialiased quality keeps rendered pixels plainly on or
    // off for the ink scan.
    UniqueHFont Create(int pixelHeight) const
    {
        // Character set 0, as the labels ask for their faces.
        return UniqueHFont(::CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                         DEFAULT_PITCH, kDigitalFace));
    }

    // Holds the memory-font registration made in SetUp.
    UniqueFontResource m_font;
    // A memory DC, compatible with the screen, into which the tests select fonts and bitmaps.
    UniqueHDC m_dc;
};

TEST_F(DigitalFont, IsFoundByItsFaceNameWithEveryReadoutCharacter)
{
    const UniqueHFont font = Create(48);
    ASSERT_TRUE(font);
    // Keeps the DC's previous font so that it can be selected back before the DC goes away.
    const HGDIOBJ old = ::SelectObject(m_dc.get(), font.get());
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(m_dc.get(), LF_FACESIZE, face);
    // Any other face name here means GDI substituted a different font for the one requested.
    EXPECT_STREQ(face, L"DS-Digital");

    // Every character a readout can show: the digits, percent, the degree sign, C, hyphen-minus,
    // the Unicode minus sign and a space.
    const std::wstring needed = L"0123456789%\u00B0C-\u2212 ";
    std::vector<WORD> glyphs(needed.size());
    // GGI_MARK_NONEXISTING_GLYPHS makes missing characters come back as 0xFFFF. The loop also
    // rejects index 0, a font's missing-glyph slot.
    ASSERT_NE(::GetGlyphIndicesW(m_dc.get(), needed.c_str(), static_cast<int>(needed.size()), glyphs.data(),
                                 GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    for (std::size_t i = 0; i < needed.size(); ++i) {
        EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << static_cast<int>(needed[i]);
        EXPECT_NE(glyphs[i], 0) << "no glyph for U+" << std::hex << static_cast<int>(needed[i]);
    }

    // Digits stand on the baseline inside the cell: the readout labels, as tall as
    // the cell or a little less, show them whole.
    TEXTMETRICW metrics{};
    ASSERT_TRUE(::GetTextMetricsW(m_dc.get(), &metrics));
    // At a 48-pixel character height, an ascent of 38 and a descent of 10 add up to 48, leaving 10
    // pixels below the baseline. The one-pixel tolerance absorbs rounding.
    EXPECT_NEAR(metrics.tmAscent, 38, 1);
    EXPECT_NEAR(metrics.tmDescent, 10, 1);
    ::SelectObject(m_dc.get(), old);
}

// Paints text white on black and returns the lit pixels' bounding box.
RECT InkBox(HDC dc, HFONT font, const wchar_t* text, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row y of the pixel array is drawn row y, and
    // top is the highest lit row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits per pixel each row is exactly width DWORDs, so pixel (x, y) is pixels[y * width +
    // x] with no row padding.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const UniqueHBitmap surface(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // The box starts inverted, with left and top at the far edge and right and bottom at -1, so
    // the first lit pixel sets all four sides. If nothing is lit, or the surface cannot be made,
    // the inverted box comes back with a negative height.
    RECT box{width, height, -1, -1};
    if (!surface) {
        return box;
    }
    const HGDIOBJ oldBitmap = ::SelectObject(dc, surface.get());
    const HGDIOBJ oldFont = ::SelectObject(dc, font);
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text, -1, &all, DT_LEFT | DT_SINGLELINE);
    ::GdiFlush();
    // GDI may batch drawing calls, so the flush just before this point makes the DIB bits hold the
    // text before they are read directly.
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only the RGB bytes are tested; the top byte of each 32-bit pixel is masked off.
            if (pixels[y * width + x] & 0x00FFFFFF) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // right and bottom are exclusive, one past the last lit column or row, so right -
                // left is the ink width.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    return box;
}

TEST_F(DigitalFont, ReadoutsFitTheirLabels)
{
    // The duty readouts of "yallow" and "red" (36 point = 48 pixels at 96 DPI) in
    // their 120 x 40 labels, and of "dual" (48 point = 64 pixels) in 135 x 60.
    struct Case {
        int pixels;
        int labelWidth;
        int labelHeight;
    };
    // Each case draws "100%" at the origin on a 200 x 100 surface, larger than either label. Ink
    // beyond a label's edge is therefore measured, not clipped, and it compares directly with the
    // label size.
    for (const Case c : {Case{48, 120, 40}, Case{64, 135, 60}}) {
        const UniqueHFont font = Create(c.pixels);
        const RECT ink = InkBox(m_dc.get(), font.get(), L"100%", 200, 100);
        SCOPED_TRACE(c.pixels);
        // More than half the pixel height in ink shows that real glyphs were drawn. With no ink at
        // all, the inverted box's height is negative.
        EXPECT_GT(ink.bottom - ink.top, c.pixels / 2) << "the digits are drawn in the face, not a blank";
        // A top of at least 1 keeps the first row free of ink, so the digits do not touch the
        // label's top edge.
        EXPECT_GE(ink.top, 1);
        EXPECT_LE(ink.bottom, c.labelHeight);
        EXPECT_LE(ink.right, c.labelWidth);
    }
    // An eight lights all seven segments: more ink than a one.
    const UniqueHFont font = Create(48);
    const RECT eight = InkBox(m_dc.get(), font.get(), L"8", 60, 60);
    const RECT one = InkBox(m_dc.get(), font.get(), L"1", 60, 60);
    // Compares the widths of the ink boxes: the 8's box must be more than twice as wide as the
    // 1's.
    EXPECT_GT(eight.right - eight.left, 2 * (one.right - one.left));
}

// The dialog template as the resource carries it.
class TemplateReader {
public:
    // m_end points one past the last resource byte. Reads beyond it are tracked rather than
    // prevented (see Take and Failed).
    explicit TemplateReader(ResourceBytes bytes) : m_p(bytes.data), m_end(bytes.data + bytes.size) {}

    // Reads the next WORD. Past the end it returns 0 and still advances, so Failed reports the
    // overrun.
    WORD Word()
    {
        WORD v = 0;
        Take(&v, sizeof(v));
        return v;
    }
    DWORD Dword()
    {
        DWORD v = 0;
        Take(&v, sizeof(v));
        return v;
    }
    // The WORD reinterpreted as signed, for the template's coordinates and sizes.
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte()
    {
        BYTE v = 0;
        Take(&v, sizeof(v));
        return v;
    }
    // A name or an ordinal: an ordinal comes back as "#<number>".
    std::wstring NameOrOrdinal()
    {
        // 0xFFFF marks an ordinal, and the next WORD is its number, so FFFF followed by 0x0082
        // reads as "#130". Otherwise the WORDs are UTF-16 characters up to a zero terminator, and
        // a lone 0 gives the empty string that means "none".
        const WORD first = Word();
        if (first == 0xFFFF) {
            return L"#" + std::to_wstring(Word());
        }
        std::wstring text;
        // The Failed check also ends the loop once reads have run past the resource.
        for (WORD c = first; c != 0 && !Failed(); c = Word()) {
            text += static_cast<wchar_t>(c);
        }
        return text;
    }
    // Pads to the next multiple of four bytes counted from start, the template's first byte;
    // offset 42, for example, moves to 44. Each control entry begins on such a boundary.
    void AlignToDword(const BYTE* start)
    {
        while ((m_p - start) % 4 != 0) {
            ++m_p;
        }
    }
    // Skip does no bounds check of its own; an overrun shows later through Failed.
    void Skip(std::size_t n) { m_p += n; }
    // True once any read or skip went past m_end. Stopping exactly at the end is not a failure.
    bool Failed() const { return m_p > m_end; }

private:
    void Take(void* out, std::size_t n)
    {
        // Copies only when all n bytes are inside. Otherwise out keeps its zero while the position
        // still moves on, so the overrun is remembered.
        if (m_p + n <= m_end) {
            std::memcpy(out, m_p, n);
        }
        m_p += n;
    }
    const BYTE* m_p;
    const BYTE* m_end;
};

// The parts of one control entry that the tests compare. Position, size and creation data are
// skipped.
struct TemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring className;
    std::wstring title;
};

TEST(MainDialogTemplate, HeaderAsPublished)
{
    const ResourceBytes bytes = FindBytes(::FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_VANTREL_DIALOG), RT_DIALOG));
    ASSERT_TRUE(bytes.data);
    TemplateReader r(bytes);
    EXPECT_EQ(r.Word(), 1);       // extended template
    // Together with version 1 just before it, 0xFFFF is the signature of an extended dialog
    // template.
    EXPECT_EQ(r.Word(), 0xFFFF);
    r.Dword();                    // help id
    const DWORD exStyle = r.Dword();
    const DWORD style = r.Dword();
    EXPECT_EQ(r.Word(), 26);      // controls
    // x and y are not checked; only the width and height, in dialog units, are.
    r.Short();
    r.Short();
    EXPECT_EQ(r.Short(), 445);
    EXPECT_EQ(r.Short(), 231);
    EXPECT_EQ(r.NameOrOrdinal(), L"");  // no menu
    EXPECT_EQ(r.NameOrOrdinal(), L"");  // the dialog class
    EXPECT_EQ(r.NameOrOrdinal(), L"");  // no title in the template
    EXPECT_EQ(r.Word(), 9);             // point size
    // Weight, italic and charset are read only to reach the face name.
    r.Word();
    r.Byte();
    r.Byte();
    EXPECT_EQ(r.NameOrOrdinal(), L"MS Shell Dlg");
    // Confirms the reader stayed inside the resource, so the values above came from real bytes and
    // not from the zero fill of an overrun.
    ASSERT_FALSE(r.Failed());

    EXPECT_EQ(exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    // The dialog must be a visible popup that takes its font from the template, with every
    // caption, border, frame and system-menu bit clear.
    EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE | DS_SETFONT), static_cast<DWORD>(WS_POPUP | WS_VISIBLE | DS_SETFONT));
    EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME | WS_SYSMENU), 0u);
}

// A control class given by name ("Static", as some resource compilers keep it) is
// the same class as its predefined ordinal.
std::wstring PredefinedClassAsOrdinal(std::wstring name)
{
    const struct {
        const wchar_t* name;
        const wchar_t* ordinal;
    } predefined[] = {{L"BUTTON", L"#128"}, {L"EDIT", L"#129"}, {L"STATIC", L"#130"}};
    for (const auto& p : predefined) {
        // The comparison ignores case, so "Static", "STATIC" and "static" all map to "#130". Any
        // other name comes back unchanged.
        if (::lstrcmpiW(name.c_str(), p.name) == 0) {
            return p.ordinal;
        }
    }
    return name;
}

std::map<int, TemplateItem> ReadItems()
{
    const ResourceBytes bytes = FindBytes(::FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_VANTREL_DIALOG), RT_DIALOG));
    std::map<int, TemplateItem> items;
    // A missing template yields an empty map, which then fails the caller's size check.
    if (!bytes.data) {
        return items;
    }
    TemplateReader r(bytes);
    // Skips version, signature, help id, extended style and style (2 + 2 + 4 + 4 + 4 = 16 bytes)
    // to reach the control count.
    r.Skip(2 + 2 + 4 + 4 + 4);
    const WORD count = r.Word();
    // x, y, cx and cy, four 2-byte shorts.
    r.Skip(4 * 2);
    // Menu, class and title are variable-length, so they must be parsed rather than skipped.
    r.NameOrOrdinal();
    r.NameOrOrdinal();
    r.NameOrOrdinal();
    // Point size, weight, italic and charset, followed by the face name.
    r.Skip(2 + 2 + 1 + 1);
    r.NameOrOrdinal();
    // Failed ends the loop early on a truncated template instead of reading zeros for the
    // remaining controls.
    for (WORD i = 0; i < count && !r.Failed(); ++i) {
        r.AlignToDword(bytes.data);
        TemplateItem item;
        r.Dword();  // help id
        item.exStyle = r.Dword();
        item.style = r.Dword();
        // x, y, cx and cy again; in the extended entry the id that follows is a full DWORD.
        r.Skip(4 * 2);
        const int id = static_cast<int>(r.Dword());
        // Normalises a class given by name so that the tests compare only ordinals.
        item.className = PredefinedClassAsOrdinal(r.NameOrOrdinal());
        item.title = r.NameOrOrdinal();
        // The WORD gives the size of the creation data, which is skipped.
        r.Skip(r.Word());
        // A duplicate id overwrites the earlier entry, leaving fewer items than count; the
        // caller's size check catches this.
        items[id] = item;
    }
    return items;
}

TEST(MainDialogTemplate, ControlsAsPublished)
{
    const std::wstring button = L"#128";
    const std::wstring edit = L"#129";
    const std::wstring stat = L"#130";
    struct Expected {
        int id;
        std::wstring className;
        std::wstring title;
        DWORD styleSet;      // bits that must be set
        DWORD exStyleSet;
    };
    const DWORD transparent = WS_EX_TRANSPARENT;
    const Expected expected[] = {
        {IDC_BTN_MINI, button, L"MINI", 0, 0},
        {IDC_BTN_CLOSE, button, L"CLOSE", 0, 0},
        {IDC_LBL_GPU_TEMP, stat, L"30", 0, 0},
        {IDC_LBL_DUTY_LEFT, stat, L"80%", SS_NOTIFY, transparent},
        {IDC_LBL_DUTY_RIGHT, stat, L"80%", 0, transparent},
        {IDC_LBL_DUTY_CENTRE, stat, L"25%", 0, 0},
        {IDC_LBL_BOARD_TEMP, stat, L"30", 0, 0},
        {IDC_EDIT_FAN1, edit, L"", ES_CENTER, WS_EX_STATICEDGE | transparent},
        {IDC_EDIT_FAN2, edit, L"", ES_CENTER, WS_EX_STATICEDGE | transparent},
        {IDC_BTN_RESET, button, L"RESET", WS_DISABLED, 0},
        {IDC_BTN_APPLY, button, L"APPLY", WS_DISABLED, 0},
        {IDC_SLIDER_FAN1, stat, L"#140", SS_BITMAP | SS_NOTIFY, 0},
        {IDC_SLIDER_FAN2, stat, L"#159", SS_BITMAP | SS_NOTIFY, 0},
        {IDC_LBL_GPU_TEMP_UNIT, stat, L" \u00B0C", 0, 0},
        {IDC_BTN_AUTO1, button, L"Auto1", 0, 0},
        {IDC_BTN_AUTO2, button, L"Auto2", 0, 0},
        {IDC_LBL_BOARD_TEMP_UNIT, stat, L" \u00B0C", 0, 0},
        {IDC_ZONE_LEFT, stat, L"Fan1_Zone", SS_NOTIFY, transparent},
        {IDC_ZONE_RIGHT, stat, L"Fan2_Zone", SS_NOTIFY, transparent},
        {IDC_ZONE_CENTRE, stat, L"Fan3_Zone", SS_NOTIFY, transparent},
        {IDC_CHK_SMART_FAN, button, L"Smart Fan", BS_AUTOCHECKBOX, 0},
        {IDC_LBL_FAN2_RPM, stat, L"Fan 2 RPM", 0, 0},
        {IDC_LBL_FANSTOP_LEFT, stat, L"Nivalo Active", 0, 0},
        {IDC_LBL_FANSTOP_RIGHT, stat, L"Nivalo Active", 0, 0},
        {IDC_LBL_MARKET_NAME, stat, L"Market Nme", 0, 0},
        {IDC_CHK_HIDDEN, button, L"Check1", BS_AUTOCHECKBOX, 0},
    };
    const std::map<int, TemplateItem> items = ReadItems();
    // Equal sizes, plus a successful find for every distinct expected id, mean the template holds
    // exactly these controls.
    ASSERT_EQ(items.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const auto it = items.find(e.id);
        ASSERT_NE(it, items.end());
        const TemplateItem& item = it->second;
        EXPECT_EQ(item.className, e.className);
        EXPECT_EQ(item.title, e.title);
        // Only the bits in styleSet and exStyleSet are required; any other bits may be set, except
        // the visible and disabled bits checked exactly below.
        EXPECT_EQ(item.style & e.styleSet, e.styleSet);
        EXPECT_EQ(item.exStyle & e.exStyleSet, e.exStyleSet);
        // Every control except the hidden checkbox is visible, and only Reset and Apply start
        // disabled.
        EXPECT_EQ((item.style & WS_VISIBLE) != 0, e.id != IDC_CHK_HIDDEN);
        EXPECT_EQ((item.style & WS_DISABLED) != 0, e.id == IDC_BTN_RESET || e.id == IDC_BTN_APPLY);
        // SS_TYPEMASK isolates the static type. The two sliders are SS_BITMAP statics, and every
        // other static must be SS_LEFT, which is 0.
        if (item.className == stat && e.id != IDC_SLIDER_FAN1 && e.id != IDC_SLIDER_FAN2) {
            EXPECT_EQ(item.style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT)) << "static texts are left-aligned";
        }
        // Buttons that are not checkboxes must be plain push buttons.
        if (item.className == button && e.styleSet != BS_AUTOCHECKBOX) {
            EXPECT_EQ(item.style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
        }
    }
}

// A dialog procedure that handles nothing. Returning TRUE for WM_INITDIALOG lets the system set
// the default focus, and every other message gets default handling.
INT_PTR CALLBACK KeepDefault(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

TEST(MainDialogTemplate, SlidersStartAsTheirGreyGrooves)
{
    // Creates the dialog modeless with no owner, so that its bitmap statics load the images named
    // by their titles.
    const HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_VANTREL_DIALOG),
                                             nullptr, KeepDefault, 0);
    ASSERT_TRUE(dialog);
    for (const int id : {IDC_SLIDER_FAN1, IDC_SLIDER_FAN2}) {
        const HWND slider = ::GetDlgItem(dialog, id);
        // STM_GETIMAGE returns the bitmap that the static loaded; the groove image must be 160 x
        // 25.
        const auto image = reinterpret_cast<HBITMAP>(::SendMessageW(slider, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_TRUE(image) << id;
        BITMAP info{};
        ASSERT_TRUE(::GetObjectW(image, sizeof(info), &info));
        EXPECT_EQ(info.bmWidth, 160);
        EXPECT_EQ(info.bmHeight, 25);
    }
    // The style of the created window is checked here as well as the template's.
    const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & WS_BORDER, 0);
    ::DestroyWindow(dialog);
}

}  // namespace
