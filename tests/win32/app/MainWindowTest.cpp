// The program's real main dialog on the simulated card, for each skin and vendor:
// where every control sits (read back from the windows), the window's shape, the
// pictures, fonts and colours on the screen, the first fan values and modes, the
// tray icon and the tool tips. The expected places, pictures and sizes come from
// the portable tables (tested natively against their published values); here they
// are checked against what the windows really show.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowHost.h"
#include "controls/GdiGuards.h"
#include "controls/WindowRegion.h"
#include "gpu/win32/Win32GpuBackend.h"
#include "resources/resource.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/controls/PerPixelRegion.h"
#include "tests/win32/controls/PixelCapture.h"
#include "tests/win32/gpu/SimFiles.h"
#include "ui/ControlColours.h"
#include "ui/MainLayout.h"
#include "ui/MainWindowTexts.h"
#include "ui/ReadoutFonts.h"
#include "ui/SkinCatalog.h"

// GoogleTest finds this PrintTo overload by argument lookup and uses it in failure messages, so a
// mismatched LayoutRect prints as "(x, y, w x h)" instead of raw bytes.
void PrintTo(const LayoutRect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

// Pure black: the edit fields' background and the backdrop PrintClient draws a label onto in
// ExpectReadoutsDrawn.
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The key colour of the skin pictures: pixels of exactly this red are cut out of the window's
// shape, and ExpectShapedBy checks the window reports it as its transparent colour.
constexpr COLORREF kTransparent = RGB(255, 0, 0);

// Where a control sits in the dialog's client area.
LayoutRect PlaceOf(HWND dialog, HWND control)
{
    // GetWindowRect gives screen coordinates; mapping both corners (two POINTs) into the dialog
    // turns them into client coordinates, the frame the layout tables use. For example, a control
    // at screen (510, 320)-(540, 334) in a dialog whose client origin is at (500, 300) becomes
    // (10, 20, 30 x 14).
    RECT rc{};
    ::GetWindowRect(control, &rc);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// Each of the three channels must be within the tolerance on its own. With tolerance 12, RGB(250,
// 200, 0) and RGB(255, 190, 5) differ by 5, 10 and 5, so they count as near; a 13 in any one
// channel fails.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The pixels of one of the program's bitmap resources.
PixelImage ResourcePixels(WORD id)
{
    // Left at 0 x 0 with no pixels when loading fails; PixelsDifferingFrom then counts the whole
    // place as differing, so a missing resource fails the comparison instead of passing.
    PixelImage image;
    const UniqueHBitmap bitmap(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)));
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap.get(), sizeof(info), &info)) {
        return image;
    }
    // Asks GetDIBits for a 32-bit uncompressed copy, so each pixel arrives as one 32-bit word and
    // the vector below holds exactly width * height of them.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    // The screen DC only serves as the reference device GetDIBits needs for the conversion.
    CClientDC screen(nullptr);
    // GetDIBits returns the number of scan lines copied; anything short of the full height is
    // treated as failure and the empty image is returned.
    if (::GetDIBits(screen.get(), bitmap.get(), 0, info.bmHeight, pixels.data(), &format, DIB_RGB_COLORS) !=
        info.bmHeight) {
        return image;
    }
    image.width = info.bmWidth;
    image.height = info.bmHeight;
    // A 32-bit DIB word holds blue in the low byte and red in bits 16-23, while COLORREF keeps red
    // lowest, so the channels are pulled out and rebuilt with RGB; 0x00112233 becomes RGB(0x11,
    // 0x22, 0x33).
    for (const std::uint32_t p : pixels) {
        image.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    return image;
}

// How many pixels of `place` on the screen differ from `picture` drawn there.
int PixelsDifferingFrom(const PixelImage& screen, const LayoutRect& place, const PixelImage& picture)
{
    // A picture smaller than the place can't cover it, so every pixel counts as differing. A
    // larger picture is allowed; only its top-left place.width x place.height part is compared.
    if (picture.width < place.width || picture.height < place.height) {
        return place.width * place.height;
    }
    int differing = 0;
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
            // The screen is indexed in client coordinates offset by the place, the picture from
            // its own origin.
            differing += screen.At(place.x + x, place.y + y) != picture.At(x, y) ? 1 : 0;
        }
    }
    return differing;
}

std::wstring TextOf(HWND hwnd)
{
    // Captions longer than 255 characters come back cut short.
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

LOGFONTW FontOf(HFONT font)
{
    // Zero-initialised, so a handle GetObjectW can't read yields an empty face name and a height
    // of 0, which the callers' comparisons then reject.
    LOGFONTW description{};
    ::GetObjectW(font, sizeof(description), &description);
    return description;
}

// The face GDI really uses for `font` (a substitute's name when the face is missing).
std::wstring RealisedFace(HFONT font)
{
    CClientDC screen(nullptr);
    // GetTextFaceW reports the face of the font selected in the DC, so the font has to be selected
    // before asking.
    const CSelectObject select(screen.get(), font);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(screen.get(), LF_FACESIZE, face);
    return face;
}

// What is on the screen in the dialog now, with the pointer away from the window so
// no button shows its hover picture.
PixelImage Screen(MainWindow& window)
{
    ::SetCursorPos(0, 0);
    ::RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Lets the queued paint messages from the redraw, and any hover change from moving the cursor,
    // run before the client area is captured.
    PumpMessages(150);
    return CaptureClient(window.Hwnd());
}

// A picture of the window for the test's artifacts (VANTREL_MAIN_WINDOW_SHOTS).
void KeepPicture(const PixelImage& image, const std::string& name)
{
    char variable[512] = {};
    // Pictures are kept only when the variable is set; an empty capture is skipped as well.
    if (!::GetEnvironmentVariableA("VANTREL_MAIN_WINDOW_SHOTS", variable, sizeof(variable)) || image.pixels.empty()) {
        return;
    }
    // CTest gives the folder as a Unix path; Wine shows it below Z:.
    const std::string folder = variable[0] == '/' ? std::string("Z:") + variable : std::string(variable);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    // Binary PPM: the header "P6", width, height and maximum 255, then three bytes (R, G, B) per
    // pixel with rows from top to bottom; a 2 x 1 image gives six data bytes. Truncation
    // overwrites a picture left by an earlier run.
    std::ofstream out(folder + "\\" + name + ".ppm", std::ios::binary | std::ios::trunc);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (const COLORREF c : image.pixels) {
        const char rgb[3] = {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)),
                             static_cast<char>(GetBValue(c))};
        out.write(rgb, 3);
    }
}

DpiClass DpiClassOf(MainWindow& window)
{
    // Combines the AppliedDpi value the window read with its DPI-scaling switch into the class the
    // font tables are keyed by.
    return ClassifyDpi(window.AppliedDpi(), window.UseDpiScaling());
}

ProcessorGroup ProcessorGroupOfMachine(MainWindow& window)
{
    // The processor group comes from the brand string the window read; the font tables choose
    // sizes by this group and the DPI class.
    return ProcessorGroupOf(window.ProcessorBrand());
}

// ---------------------------------------------------------------- checks

void ExpectShapedBy(MainWindow& window, WORD background)
{
    // The picture's table entry gives the size the client area must have; the shape is then
    // rebuilt independently from the same bitmap by the test's per-pixel builder and compared
    // region to region.
    const std::optional<SkinImageInfo> picture = FindSkinImage(background);
    ASSERT_TRUE(picture);
    RECT client{};
    ::GetClientRect(window.Hwnd(), &client);
    EXPECT_EQ(client.right, picture->width) << "the client area is the picture's size";
    EXPECT_EQ(client.bottom, picture->height);

    const UniqueHBitmap bitmap(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(background)));
    const UniqueHRgn expected = PerPixelWindowRegion(bitmap.get(), kTransparent, ShapeOfWindow(window.Hwnd()));
    UniqueHRgn actual(::CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn returns ERROR when the window has no region set, which would make the EqualRgn
    // comparison meaningless.
    ASSERT_NE(::GetWindowRgn(window.Hwnd(), actual.get()), ERROR) << "the window has no shape";
    EXPECT_TRUE(::EqualRgn(actual.get(), expected.get())) << "the shape is not the picture's non-red pixels";
    // The window keeps these settings as integer flags, so they are compared with 1 rather than
    // true.
    EXPECT_EQ(window.TransparentRegion(), 1);
    EXPECT_EQ(window.TransparentColour(), kTransparent);
    EXPECT_EQ(window.DragAnywhere(), 1);
}

void ExpectPlacedFor(MainWindow& window, const std::wstring& skin)
{
    RECT frame{};
    ::GetWindowRect(window.Hwnd(), &frame);
    // The expected origin depends on the skin and the size of a maximised window, so the same skin
    // lands elsewhere on a different screen.
    const std::optional<WindowOrigin> origin =
        MainWindowOrigin(skin, ::GetSystemMetrics(SM_CXMAXIMIZED), ::GetSystemMetrics(SM_CYMAXIMIZED));
    ASSERT_TRUE(origin);
    EXPECT_EQ(frame.left, origin->x);
    EXPECT_EQ(frame.top, origin->y);
}

void ExpectLaidOutFor(MainWindow& window, const std::wstring& skin, bool smartFanBoxShown = true)
{
    // Each table row is checked in turn: hidden rows only need to be invisible (their place isn't
    // compared), visible rows must sit exactly on the table's rectangle.
    const LayoutTable* layout = MainLayoutFor(skin);
    ASSERT_NE(layout, nullptr);
    const FanStopFont fanStop = FanStopFontFor(ProcessorGroupOfMachine(window), DpiClassOf(window));
    // On the Dual skin the fan-stop font row can ask for the two fan-stop labels to be moved, and
    // then their moved rectangles replace the table's.
    const bool dualMovesIndicators = SkinFromName(skin) == Skin::Dual && fanStop.moveDualIndicators;
    for (const ControlPlacement& row : *layout) {
        // Adds the control id to every failure inside this iteration.
        SCOPED_TRACE(row.controlId);
        const HWND control = window.Item(row.controlId);
        if (row.hidden) {
            EXPECT_FALSE(::IsWindowVisible(control));
            continue;
        }
        LayoutRect expected = row.rect;
        if (dualMovesIndicators && row.controlId == IDC_LBL_FANSTOP_LEFT) {
            expected = kDualFanStopLeftMoved;
        } else if (dualMovesIndicators && row.controlId == IDC_LBL_FANSTOP_RIGHT) {
            expected = kDualFanStopRightMoved;
        }
        EXPECT_TRUE(::IsWindowVisible(control));
        EXPECT_EQ(PlaceOf(window.Hwnd(), control), expected);
    }
    // The Smart Fan box is checked apart from the table because its rectangle comes from
    // SmartFanBoxRect, and whether it shows depends on the caller's flag.
    const HWND box = window.Item(IDC_CHK_SMART_FAN);
    EXPECT_EQ(PlaceOf(window.Hwnd(), box), *SmartFanBoxRect(skin));
    EXPECT_EQ(::IsWindowVisible(box) != FALSE, smartFanBoxShown);
    EXPECT_EQ(TextOf(box), kSmartFanCaption);
    // These two controls stay hidden whatever the skin.
    EXPECT_FALSE(::IsWindowVisible(window.Item(IDC_LBL_FAN2_RPM)));
    EXPECT_FALSE(::IsWindowVisible(window.Item(IDC_CHK_HIDDEN)));
}

// Each button and slider shows the picture its role gives: buttons their normal
// image (a disabled button's image is the same), a disabled slider its empty track.
struct PictureExpectation {
    // Dialog control id of the button.
    int id;
    // Which skin button its pictures belong to.
    SkinButton button;
    // The state whose picture set the button should use; only the set's normal image is compared.
    ButtonRole role;
};

void ExpectPictures(MainWindow& window, const std::wstring& skin, const std::vector<PictureExpectation>& buttons,
                    bool slider1Enabled, bool slider2Enabled)
{
    // One capture serves all comparisons; each expected bitmap is loaded afresh and must match the
    // button's place pixel for pixel.
    const PixelImage screen = Screen(window);
    for (const PictureExpectation& b : buttons) {
        const std::optional<ButtonImages> images = ButtonImagesFor(skin, b.button, b.role);
        ASSERT_TRUE(images);
        EXPECT_EQ(PixelsDifferingFrom(screen, PlaceOf(window.Hwnd(), window.Item(b.id)), ResourcePixels(images->normal)),
                  0)
            << "button " << b.id << " does not show picture " << images->normal;
    }
    // Pairs each slider's control id with its skin slider and the enabled state the caller
    // expects.
    const struct {
        int id;
        SkinSlider slider;
        bool enabled;
    } sliders[] = {{IDC_SLIDER_FAN1, SkinSlider::Fan1, slider1Enabled}, {IDC_SLIDER_FAN2, SkinSlider::Fan2, slider2Enabled}};
    for (const auto& s : sliders) {
        if (s.enabled) {
            continue;  // a live slider shows its fill and knob; the empty track only when disabled
        }
        const std::optional<SliderImages> images = SliderImagesFor(skin, s.slider);
        ASSERT_TRUE(images);
        EXPECT_EQ(PixelsDifferingFrom(screen, PlaceOf(window.Hwnd(), window.Item(s.id)), ResourcePixels(images->trackNormal)),
                  0)
            << "slider " << s.id << " does not show its track " << images->trackNormal;
    }
}

// The readouts draw in the skin's colour with the embedded seven-segment face: every
// pixel that the label's own drawing lights fully is that colour on the screen too,
// over the background and under the click areas.
void ExpectReadoutsDrawn(MainWindow& window, COLORREF colour, const std::vector<int>& ids)
{
    for (const int id : ids) {
        // Eights light every segment, giving many pixels to check; the temperature readout gets no
        // percent sign.
        window.Label(id).SetCaption(id == IDC_LBL_GPU_TEMP ? L"88" : L"88%");
    }
    const PixelImage screen = Screen(window);
    for (const int id : ids) {
        SCOPED_TRACE(id);
        CLabel& label = window.Label(id);
        EXPECT_EQ(std::wstring(FontOf(label.GetFont()).lfFaceName), kDigitalFace);
        // The requested face can be the digital face while GDI falls back to another font; the
        // realised face tells them apart.
        EXPECT_EQ(RealisedFace(label.GetFont()), kDigitalFace) << "the embedded face is not registered";

        // The label drawn alone on black marks which pixels its digits light: exactly those that
        // come out in the skin colour. Each such pixel must have that exact colour at the same
        // spot on the screen, and more than 40 must exist so a blank or tiny rendering doesn't
        // pass.
        const PixelImage drawn = PrintClient(label.GetSafeHwnd(), kBlack);
        const LayoutRect place = PlaceOf(window.Hwnd(), label.GetSafeHwnd());
        int lit = 0;
        int wrong = 0;
        for (int y = 0; y < drawn.height; ++y) {
            for (int x = 0; x < drawn.width; ++x) {
                if (drawn.At(x, y) == colour) {
                    ++lit;
                    wrong += screen.At(place.x + x, place.y + y) == colour ? 0 : 1;
                }
            }
        }
        EXPECT_GT(lit, 40) << "the digits light too few pixels";
        EXPECT_EQ(wrong, 0) << "digit pixels on the screen are not the skin's colour";
    }
}

// The edit boxes: black fields; a live one shows typed digits in the skin's colour.
void ExpectEditBoxes(MainWindow& window, COLORREF colour)
{
    const HWND edit = window.Item(IDC_EDIT_FAN2);
    // The monitoring and edit timers would put an automatic fan's reading back into the
    // box and disable it (grey text) between the typing and the picture.
    ::KillTimer(window.Hwnd(), 0);
    ::KillTimer(window.Hwnd(), 1);
    // The box's enabled state is restored afterwards so later checks see the window's own state;
    // the timers stay stopped.
    const bool wasEnabled = ::IsWindowEnabled(edit) != FALSE;
    ::EnableWindow(edit, TRUE);
    ::SetWindowTextW(edit, L"55");
    const PixelImage screen = Screen(window);
    for (const int id : {IDC_EDIT_FAN1, IDC_EDIT_FAN2}) {
        SCOPED_TRACE(id);
        const LayoutRect place = PlaceOf(window.Hwnd(), window.Item(id));
        int inColour = 0;
        int light = 0;
        for (int y = 0; y < place.height; ++y) {
            for (int x = 0; x < place.width; ++x) {
                // A pixel counts as in colour when each channel is within 12 of the skin colour,
                // and as light when all three channels are above 200.
                const COLORREF c = screen.At(place.x + x, place.y + y);
                inColour += Near(c, colour, 12) ? 1 : 0;
                light += (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) ? 1 : 0;
            }
        }
        // Two opposite corners must be exactly black, and no pixel light, so neither a default
        // white field nor a frame is drawn.
        EXPECT_EQ(screen.At(place.x, place.y), kBlack) << "the field is not black";
        EXPECT_EQ(screen.At(place.x + place.width - 1, place.y + place.height - 1), kBlack);
        EXPECT_EQ(light, 0) << "a light frame or text";
        if (id == IDC_EDIT_FAN2) {
            // Only fan 2's box holds typed text ("55"); fan 1's box is checked for its black field
            // alone.
            EXPECT_GT(inColour, 8) << "the typed digits are not in the skin's colour";
        }
    }
    ::EnableWindow(edit, wasEnabled ? TRUE : FALSE);
}

// The Smart Fan box sits on the picture (no grey box) with its caption in the
// skin's colour.
void ExpectSmartFanBox(MainWindow& window, COLORREF colour, WORD background)
{
    const HWND box = window.Item(IDC_CHK_SMART_FAN);
    // The font is asked for through WM_GETFONT and must be the shell dialog face at the size the
    // control's colour answer gives, converted from tenths of a point by HeightFor.
    const LOGFONTW font = FontOf(reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    EXPECT_EQ(std::wstring(font.lfFaceName), kShellDlgFace);
    EXPECT_EQ(font.lfHeight, CPointFontCache::HeightFor(ColourAnswerFor(IDC_CHK_SMART_FAN).pointTenths));

    const PixelImage screen = Screen(window);
    const PixelImage picture = ResourcePixels(background);
    const LayoutRect place = PlaceOf(window.Hwnd(), box);
    int caption = 0;
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
            // A wider tolerance of 40 per channel lets anti-aliased caption edges count; more than
            // 20 such pixels are needed.
            caption += Near(screen.At(place.x + x, place.y + y), colour, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(caption, 20) << "the caption is not in the skin's colour";
    // The last columns hold no text: they show the picture.
    for (int x = place.x + place.width - 3; x < place.x + place.width; ++x) {
        for (int y = place.y; y < place.y + place.height; ++y) {
            EXPECT_EQ(screen.At(x, y), picture.At(x, y)) << x << ", " << y;
        }
    }
}

void ExpectTrayIconAndToolTips(MainWindow& window)
{
    // The tray icon with id 1 must carry a message, an icon and the tray tip text, and restore the
    // window on a double click.
    ASSERT_NE(window.TrayIcon(), nullptr);
    EXPECT_TRUE(window.TrayIcon()->m_bShowOnDoubleClick);
    const NOTIFYICONDATAW* icon = window.TrayIcon()->FindIcon(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_NE(icon->hIcon, nullptr);
    EXPECT_EQ(std::wstring(icon->szTip), kTrayToolTip);

    ASSERT_NE(window.ToolTip(), nullptr);
    // Exactly two tools are registered; each is looked up by the dialog window together with the
    // control's handle as tool id, and the tip text is read into an 80-character buffer.
    EXPECT_EQ(::SendMessageW(window.ToolTip(), TTM_GETTOOLCOUNT, 0, 0), 2);
    for (const auto& [id, text] : {std::pair{IDC_BTN_RESET, kResetToolTip}, std::pair{IDC_BTN_APPLY, kApplyToolTip}}) {
        wchar_t buffer[80] = {};
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = window.Hwnd();
        info.uId = reinterpret_cast<UINT_PTR>(window.Item(id));
        info.lpszText = buffer;
        ::SendMessageW(window.ToolTip(), TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(std::wstring(buffer), text) << id;
    }
}

void ExpectCaptions(MainWindow& window, const std::string& marketName)
{
    // The card name label shows the simulated card's market name converted to wide text.
    EXPECT_EQ(TextOf(window.Item(IDC_LBL_MARKET_NAME)), Wide(marketName));
    EXPECT_EQ(TextOf(window.Item(IDC_LBL_FANSTOP_LEFT)), kFanStopCaption);
    EXPECT_EQ(TextOf(window.Item(IDC_LBL_FANSTOP_RIGHT)), kFanStopCaption);
    EXPECT_EQ(TextOf(window.Item(IDC_LBL_GPU_TEMP_UNIT)), kGpuTemperatureUnit);
    for (const int id : kControlsWithEmptyCaption) {
        // The temperature unit label appears in the empty-caption list but holds its unit text,
        // checked above, so it is skipped here.
        if (id != IDC_LBL_GPU_TEMP_UNIT) {
            EXPECT_EQ(TextOf(window.Item(id)), L"") << id;
        }
    }
    // Fan 1's duty readout tells the dialog when it is clicked.
    EXPECT_NE(::GetWindowLongW(window.Item(IDC_LBL_DUTY_LEFT), GWL_STYLE) & SS_NOTIFY, 0);
}

int JournalNumber(const SimCall& call, const std::string& field)
{
    // Base 0 lets the journal use decimal, "0x" hexadecimal or leading-zero octal: "0x60" gives
    // 96, "077" gives 63. A field that isn't a number throws, which fails the test.
    return static_cast<int>(std::stol(call.Field(field), nullptr, 0));
}

// The first readings the set-up took from the card (the journal shows them) are in
// the sliders and the duty texts; both fans start automatic on a card at power-on.
void ExpectFirstValuesFromTheCard(MainWindow& window, bool nvidia)
{
    int fan1 = 0;
    // Starts at -1 so that a journal without the matching read trips the assertion below instead
    // of passing with 0.
    int fan2Byte = -1;
    if (nvidia) {
        // On NVIDIA, fan 1's reading is the level in the first cooler-settings call and fan 2's
        // the data of the first I2C read of register 0x60; on AMD, the first fan-speed call and
        // the first I2C read action at offset 0x60.
        const auto cooler = SimFiles::Calls("nvapi", "NvAPI_GPU_GetCoolerSettings");
        ASSERT_FALSE(cooler.empty());
        fan1 = JournalNumber(cooler[0], "level");
        EXPECT_EQ(JournalNumber(cooler[0], "policy"), 16);
        for (const SimCall& c : SimFiles::Calls("nvapi", "NvAPI_I2CRead")) {
            if (JournalNumber(c, "register") == 0x60) {
                fan2Byte = JournalNumber(c, "data");
                break;
            }
        }
    } else {
        const auto speed = SimFiles::Calls("atiadlxx", "ADL_Overdrive5_FanSpeed_Get");
        ASSERT_FALSE(speed.empty());
        fan1 = JournalNumber(speed[0], "speed");
        for (const SimCall& c : SimFiles::Calls("atiadlxx", "ADL_Display_WriteAndReadI2C")) {
            if (c.Field("action") == "read" && JournalNumber(c, "offset") == 0x60) {
                fan2Byte = JournalNumber(c, "data");
                break;
            }
        }
    }
    ASSERT_GE(fan2Byte, 0) << "the set-up did not read fan 2's duty register";
    // Slider 1's lower bound depends on the vendor: 26 for NVIDIA, 30 for AMD. The slider holds
    // the reading clamped into range, while the duty text shows the raw reading.
    const int fan1Min = nvidia ? 26 : 30;
    EXPECT_EQ(window.Slider1().GetRangeMin(), fan1Min);
    EXPECT_EQ(window.Slider1().GetRangeMax(), 100);
    EXPECT_EQ(window.Slider1().GetValue(), std::clamp(fan1, fan1Min, 100));
    EXPECT_EQ(window.m_strFan1Duty, std::to_wstring(fan1));
    // The register byte is scaled to a percentage. Byte 178 gives 69.80: the slider gets 69 (the
    // cast truncates) and the text "70" (%.0f rounds). Byte 77 gives 30.20, so both show 30.
    const float fan2 = static_cast<float>(fan2Byte) / 255.0f * 100.0f;
    EXPECT_EQ(window.Slider2().GetRangeMin(), 30);
    EXPECT_EQ(window.Slider2().GetValue(), std::clamp(static_cast<int>(fan2), 30, 100));
    wchar_t text[16];
    std::swprintf(text, 16, L"%.0f", static_cast<double>(fan2));
    EXPECT_EQ(window.m_strFan2Duty, text);

    // Both fans automatic means the sliders, edit boxes and Reset button start disabled.
    EXPECT_EQ(window.m_bFan1Auto, 1);
    EXPECT_EQ(window.m_bFan2Auto, 1);
    EXPECT_FALSE(window.Slider1().IsEnabled());
    EXPECT_FALSE(window.Slider2().IsEnabled());
    EXPECT_FALSE(::IsWindowEnabled(window.Item(IDC_EDIT_FAN1)));
    EXPECT_FALSE(::IsWindowEnabled(window.Item(IDC_EDIT_FAN2)));
    EXPECT_FALSE(::IsWindowEnabled(window.Item(IDC_BTN_RESET)));
    for (const int id : {IDC_EDIT_FAN1, IDC_EDIT_FAN2}) {
        // The edit boxes accept at most three characters, enough for "100".
        EXPECT_EQ(::SendMessageW(window.Item(id), EM_GETLIMITTEXT, 0, 0), 3) << id;
    }
}

// At start both fans are automatic: the Auto buttons show their lit pictures and Reset and Apply
// their inactive ones.
const std::vector<PictureExpectation> kStartPictures = {
    {IDC_BTN_MINI, SkinButton::Mini, ButtonRole::Plain},       {IDC_BTN_CLOSE, SkinButton::Close, ButtonRole::Plain},
    {IDC_BTN_RESET, SkinButton::Reset, ButtonRole::Inactive},  {IDC_BTN_APPLY, SkinButton::Apply, ButtonRole::Inactive},
    {IDC_BTN_AUTO1, SkinButton::Auto1, ButtonRole::Lit},       {IDC_BTN_AUTO2, SkinButton::Auto2, ButtonRole::Lit},
};

// ---------------------------------------------------------------- tests

TEST(MainWindow, EachSkinAndVendorOnTheSimulatedCard)
{
    struct Case {
        const char* skin;
        const SimulatedCard* card;
        const wchar_t* vendor;
    };
    // Every skin is run once with each vendor's simulated card.
    const Case cases[] = {
        {"yallow", &kSimulatedAmdCard, L"AMD"}, {"yallow", &kSimulatedNvidiaCard, L"NVIDIA"},
        {"red", &kSimulatedAmdCard, L"AMD"},    {"red", &kSimulatedNvidiaCard, L"NVIDIA"},
        {"dual", &kSimulatedAmdCard, L"AMD"},   {"dual", &kSimulatedNvidiaCard, L"NVIDIA"},
    };
    for (const Case& c : cases) {
        // The name labels failures and names the kept picture, e.g. "dual-nvidia".
        const std::string name = std::string(c.skin) + (c.vendor == std::wstring(L"AMD") ? "-amd" : "-nvidia");
        SCOPED_TRACE(name);
        // The simulated machine is written before the settings and the window read it. Declaring
        // settings before window means it is destroyed after the window.
        PrepareMachine(OneCardMachine(*c.card, c.skin));
        const ProgramSettings settings(SimulationFolder());
        MainWindow window({Wide(c.card->key)});
        ASSERT_TRUE(window.Open());
        const std::wstring skin = Wide(c.skin);
        // The neutral background for the vendor; both lookups are dereferenced without a check, so
        // the skin must be in the tables.
        const WORD background = *BackgroundImage(skin, BackgroundRole::Neutral, c.vendor);
        const COLORREF colour = *SkinTextColour(skin);

        ExpectShapedBy(window, background);
        ExpectPlacedFor(window, skin);
        ExpectLaidOutFor(window, skin);
        ExpectPictures(window, skin, kStartPictures, false, false);
        ExpectCaptions(window, c.card->marketName);
        ExpectFirstValuesFromTheCard(window, c.vendor == std::wstring(L"NVIDIA"));
        ExpectTrayIconAndToolTips(window);
        EXPECT_NE(window.FontResource(), nullptr);
        const bool yallow = SkinFromName(skin) == Skin::Yallow;
        // On the yallow skin the right duty readout is drawn as well; the other skins are checked
        // on three readouts.
        ExpectReadoutsDrawn(window, colour,
                            yallow ? std::vector<int>{IDC_LBL_GPU_TEMP, IDC_LBL_DUTY_LEFT, IDC_LBL_DUTY_RIGHT,
                                                      IDC_LBL_DUTY_CENTRE}
                                   : std::vector<int>{IDC_LBL_GPU_TEMP, IDC_LBL_DUTY_LEFT, IDC_LBL_DUTY_CENTRE});
        ExpectEditBoxes(window, colour);
        ExpectSmartFanBox(window, colour, background);
        // Taken after all checks, so the kept picture includes the text typed into the edit box.
        KeepPicture(Screen(window), name);
    }
}

TEST(MainWindow, TwoCardsAreLaidOutForTheSelectedOneOnTheLastOnesPicture)
{
    // Two NVIDIA cards where only card 0 has display = 1; the support sections give the first card
    // the red skin and the name "First", the second the dual skin.
    const std::string scenario =
        "[card0]\nid = 10DE_1B80_3170_7E3A\ndisplay = 1\ncurve = 40 55 70 85 / 77 115 178 255\n"
        "[card1]\nid = 10DE_1B81_3170_7E3A\ndisplay = 0\ncurve = 40 55 70 85 / 77 115 178 255\n";
    PrepareMachine({scenario, {L"10DE_1B80_3170_7E3A", L"10DE_1B81_3170_7E3A"},
                    SupportSection("10DE_1B80_3170_7E3A", "red", "First") +
                        SupportSection("10DE_1B81_3170_7E3A", "dual", "Second")});
    const ProgramSettings settings(SimulationFolder());
    MainWindow window({L"10DE_1B80_3170_7E3A", L"10DE_1B81_3170_7E3A"});
    ASSERT_TRUE(window.Open());
    // The window selects card 0, and the layout, shape, pictures and captions must all be the red
    // skin's and the first card's.
    EXPECT_EQ(window.m_nSelectedAdapter, 0);
    ExpectShapedBy(window, 195);
    ExpectPlacedFor(window, L"red");
    ExpectLaidOutFor(window, L"red");
    ExpectPictures(window, L"red", kStartPictures, false, false);
    ExpectCaptions(window, "First");
    KeepPicture(Screen(window), "two-cards-red-dual");
}

TEST(MainWindow, FanModesFollowTheCardAsFound)
{
    {
        SCOPED_TRACE("AMD card whose fan controller holds a fixed duty: fan 2 starts manual");
        // The curve is replaced by a flat duty of 128 at all four temperatures, which the window
        // is expected to find as fan 2 held at a fixed duty, so fan 2 starts manual.
        SimulatedMachine machine = OneCardMachine(kSimulatedAmdCard, "red");
        const size_t curve = machine.scenario.find("curve = ");
        ASSERT_NE(curve, std::string::npos);
        // Replacing up to npos drops everything after "curve = " in the scenario, so the new curve
        // line ends it.
        machine.scenario.replace(curve, std::string::npos, "curve = 40 55 70 85 / 128 128 128 128\n");
        PrepareMachine(machine);
        const ProgramSettings settings(SimulationFolder());
        MainWindow window({Wide(kSimulatedAmdCard.key)});
        ASSERT_TRUE(window.Open());
        EXPECT_EQ(window.m_bFan1Auto, 1);
        EXPECT_EQ(window.m_bFan2Auto, 0);
        EXPECT_FALSE(window.Slider1().IsEnabled());
        EXPECT_TRUE(window.Slider2().IsEnabled());
        EXPECT_FALSE(::IsWindowEnabled(window.Item(IDC_EDIT_FAN1)));
        EXPECT_TRUE(::IsWindowEnabled(window.Item(IDC_EDIT_FAN2)));
        EXPECT_TRUE(::IsWindowEnabled(window.Item(IDC_BTN_RESET)));
        // Only slider 1 is disabled here, so only its empty track is compared; slider 2 is live.
        ExpectPictures(window, L"red",
                       {{IDC_BTN_RESET, SkinButton::Reset, ButtonRole::Active},
                        {IDC_BTN_AUTO1, SkinButton::Auto1, ButtonRole::Lit},
                        {IDC_BTN_AUTO2, SkinButton::Auto2, ButtonRole::Dark}},
                       false, true);
    }
    {
        SCOPED_TRACE("NVIDIA card whose fan 1 a program holds at 60 %: fan 1 starts manual");
        PrepareMachine(OneCardMachine(kSimulatedNvidiaCard, "yallow"));
        {
            // The backend lives in its own scope, so it is gone before the window opens; it sets
            // fan 1's duty to 60 on the simulated card, which the window is expected to find as a
            // manual fan 1 with its slider at 60.
            Win32GpuBackend gpu;
            AdapterTable table;
            table.vendorName = L"NVIDIA";
            ASSERT_TRUE(gpu.InitNvidiaBackend(table));
            gpu.SetFan1Duty(table, gpu.BackendTarget(table, 0), 60);
        }
        const ProgramSettings settings(SimulationFolder());
        MainWindow window({Wide(kSimulatedNvidiaCard.key)});
        ASSERT_TRUE(window.Open());
        EXPECT_EQ(window.m_bFan1Auto, 0);
        EXPECT_EQ(window.m_bFan2Auto, 1);
        EXPECT_EQ(window.Slider1().GetValue(), 60);
        EXPECT_TRUE(window.Slider1().IsEnabled());
        EXPECT_TRUE(::IsWindowEnabled(window.Item(IDC_EDIT_FAN1)));
        EXPECT_FALSE(window.Slider2().IsEnabled());
        EXPECT_TRUE(::IsWindowEnabled(window.Item(IDC_BTN_RESET)));
        // The mirror of the first case: fan 1 manual, so Auto1 is dark, Reset active and only
        // slider 2's track is compared.
        ExpectPictures(window, L"yallow",
                       {{IDC_BTN_RESET, SkinButton::Reset, ButtonRole::Active},
                        {IDC_BTN_AUTO1, SkinButton::Auto1, ButtonRole::Dark},
                        {IDC_BTN_AUTO2, SkinButton::Auto2, ButtonRole::Lit}},
                       true, false);
    }
}

TEST(MainWindow, EditBoxEmptiesItselfOnceAfterAClick)
{
    PrepareMachine(OneCardMachine(kSimulatedAmdCard, "red"));
    const ProgramSettings settings(SimulationFolder());
    MainWindow window({Wide(kSimulatedAmdCard.key)});
    ASSERT_TRUE(window.Open());
    const HWND edit = window.Item(IDC_EDIT_FAN1);
    ::EnableWindow(edit, TRUE);
    ::SetWindowTextW(edit, L"45");
    // Repaints only the edit box and waits for the paint, so any clearing happens inside the call.
    const auto repaint = [&] { ::RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); };

    // Not being edited: a repaint keeps the text even with the mark set.
    window.m_bFan1EditClearPending = 1;
    repaint();
    EXPECT_EQ(TextOf(edit), L"45");

    // The click marks the box: its next repaint empties it, once.
    window.m_bFan1Editing = 1;
    repaint();
    EXPECT_EQ(TextOf(edit), L"");
    // Clearing resets the pending mark, so the later repaint keeps the newly typed "7".
    EXPECT_EQ(window.m_bFan1EditClearPending, 0);
    ::SetWindowTextW(edit, L"7");
    repaint();
    EXPECT_EQ(TextOf(edit), L"7");
    // Fan 2's box has its own marks.
    EXPECT_EQ(TextOf(window.Item(IDC_EDIT_FAN2)), L"");
}

TEST(MainWindow, DisplayScalingChoosesTheFontSizes)
{
    // AppliedDPI 130 with scaling off is the class "above 120"; the switch read where
    // the reported Windows version keeps it makes it "normal".
    const UserDwordSetting applied(kWindowMetricsKey, kAppliedDpiValue, 130);
    // Run with the scaling switch off and on. Whether the switch is read at all depends on the
    // Windows version flags the window detected; when it isn't, the window's value is 0.
    for (const DWORD scaling : {0u, 1u}) {
        SCOPED_TRACE(scaling);
        const UserDwordSetting useScaling(kDwmKey, kUseDpiScalingValue, scaling);
        PrepareMachine(OneCardMachine(kSimulatedAmdCard, "red"));
        const ProgramSettings settings(SimulationFolder());
        MainWindow window({Wide(kSimulatedAmdCard.key)});
        ASSERT_TRUE(window.Open());
        EXPECT_EQ(window.AppliedDpi(), 130u);
        const bool readsSwitch =
            UseDpiScalingSource(window.m_bWinVista, window.m_bWin7, window.m_bWin8, window.m_bWin81) ==
            DpiScalingSource::CurrentUser;
        EXPECT_EQ(window.UseDpiScaling(), readsSwitch ? scaling : 0u);
        // AppliedDPI 130 counts as Normal only when the switch is read and set to 1; in every
        // other case it is Above120.
        const DpiClass expectedClass = readsSwitch && scaling ? DpiClass::Normal : DpiClass::Above120;
        const ReadoutFontSizes sizes = *ReadoutFontSizesFor(L"red", ProcessorGroupOfMachine(window), expectedClass);
        // Table sizes are whole points, and HeightFor takes tenths, hence the factor of ten.
        EXPECT_EQ(FontOf(window.Label(IDC_LBL_DUTY_LEFT).GetFont()).lfHeight, CPointFontCache::HeightFor(sizes.duty * 10));
        EXPECT_EQ(FontOf(window.Label(IDC_LBL_GPU_TEMP).GetFont()).lfHeight,
                  CPointFontCache::HeightFor(sizes.gpuTemperature * 10));
        for (const int id : {IDC_EDIT_FAN1, IDC_EDIT_FAN2}) {
            const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window.Item(id), WM_GETFONT, 0, 0));
            // The edit boxes' size depends on the DPI value, the scaling switch and the box
            // itself.
            EXPECT_EQ(FontOf(font).lfHeight,
                      CPointFontCache::HeightFor(EditBoxFontTenths(130, window.UseDpiScaling(), id)))
                << id;
        }
    }
}

int LineHeight(const LOGFONTW& description, int points)
{
    // A copy of the label's font description at the given point size, measured in a screen DC;
    // tmHeight is the full line height in pixels.
    LOGFONTW sized = description;
    sized.lfHeight = CPointFontCache::HeightFor(points * 10);
    const UniqueHFont font(::CreateFontIndirectW(&sized));
    CClientDC screen(nullptr);
    const CSelectObject select(screen.get(), font.get());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen.get(), &metrics);
    return metrics.tmHeight;
}

// Each label must use the table's size if that line height fits its client height, otherwise the
// largest smaller size that fits, going no lower than 1. With a table size of 18 and a 14-pixel
// label, sizes 18, 17, 16 and so on are tried until tmHeight is at most 14.
TEST(MainWindow, ArialTextsGetTheTableSizeWhereItFitsTheLargestFittingOtherwise)
{
    // The "yallow" card name is asked for at 18 points on processors of the other
    // group: taller than its 14-pixel label.
    PrepareMachine(OneCardMachine(kSimulatedAmdCard, "yallow"));
    const ProgramSettings settings(SimulationFolder());
    MainWindow window({Wide(kSimulatedAmdCard.key)});
    ASSERT_TRUE(window.Open());
    const ProcessorGroup group = ProcessorGroupOfMachine(window);
    const DpiClass dpiClass = DpiClassOf(window);
    const struct {
        int id;
        int tableSize;
    } labels[] = {
        {IDC_LBL_MARKET_NAME, ReadoutFontSizesFor(L"yallow", group, dpiClass)->cardName},
        {IDC_LBL_FANSTOP_LEFT, FanStopFontFor(group, dpiClass).pointSize},
        {IDC_LBL_FANSTOP_RIGHT, FanStopFontFor(group, dpiClass).pointSize},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.id);
        CLabel& label = window.Label(l.id);
        const LOGFONTW font = FontOf(label.GetFont());
        EXPECT_EQ(std::wstring(font.lfFaceName), kArialFace);
        const int height = label.GetClientRect().bottom;
        int expected = l.tableSize;
        while (expected > 1 && LineHeight(font, expected) > height) {
            --expected;
        }
        EXPECT_EQ(font.lfHeight, CPointFontCache::HeightFor(expected * 10));
        EXPECT_LE(LineHeight(font, expected), height);
    }
}

TEST(MainWindow, UnknownSkinKeepsTheTemplate)
{
    // "Red" matches no skin in the tables, so the window keeps its dialog template: no region,
    // template positions and the template's Smart Fan caption.
    PrepareMachine(OneCardMachine(kSimulatedAmdCard, "Red"));
    const ProgramSettings settings(SimulationFolder());
    MainWindow window({Wide(kSimulatedAmdCard.key)});
    ASSERT_TRUE(window.Open());
    UniqueHRgn shape(::CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(::GetWindowRgn(window.Hwnd(), shape.get()), ERROR) << "no picture, no shape";
    // MapDialogRect converts the template's dialog units into pixels with the dialog's own font,
    // so the comparison holds on any font size.
    RECT templatePlace{380, 6, 408, 18};  // MINI in dialog units
    ::MapDialogRect(window.Hwnd(), &templatePlace);
    EXPECT_EQ(PlaceOf(window.Hwnd(), window.Item(IDC_BTN_MINI)),
              (LayoutRect{templatePlace.left, templatePlace.top, templatePlace.right - templatePlace.left,
                          templatePlace.bottom - templatePlace.top}));
    EXPECT_EQ(TextOf(window.Item(IDC_CHK_SMART_FAN)), L"Smart Fan");
    EXPECT_FALSE(::IsWindowVisible(window.Item(IDC_LBL_FAN2_RPM)));
    // Only the fan-stop fonts are set.
    EXPECT_EQ(std::wstring(FontOf(window.Label(IDC_LBL_FANSTOP_LEFT).GetFont()).lfFaceName), kArialFace);
    EXPECT_NE(std::wstring(FontOf(window.Label(IDC_LBL_GPU_TEMP).GetFont()).lfFaceName), kDigitalFace);
    // The edit boxes keep the black field.
    const PixelImage screen = Screen(window);
    const LayoutRect edit = PlaceOf(window.Hwnd(), window.Item(IDC_EDIT_FAN1));
    // Only the centre pixel is checked: the black field is kept even without a skin.
    EXPECT_EQ(screen.At(edit.x + edit.width / 2, edit.y + edit.height / 2), kBlack);
}

TEST(MainWindow, RepaintingCreatesNoGdiObjects)
{
    PrepareMachine(OneCardMachine(kSimulatedNvidiaCard, "dual"));
    const ProgramSettings settings(SimulationFolder());
    MainWindow window({Wide(kSimulatedNvidiaCard.key)});
    ASSERT_TRUE(window.Open());
    ::EnableWindow(window.Item(IDC_EDIT_FAN1), TRUE);
    const auto repaint = [&] {
        ::RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    };
    // The first repaint creates every cached font and brush, so the free-slot count taken next
    // measures only what later repaints add.
    repaint();  // every font and brush the answers use exists from here on
    const long before = FreeGdiSlots();
    // Fifty full repaints with fan 1's edit box enabled must not leave more GDI objects in use
    // than before them.
    for (int i = 0; i < 50; ++i) {
        repaint();
    }
    EXPECT_LE(GdiObjectsLeakedSince(before), 0);
}

TEST(MainWindow, MinimisedWindowShowsTheIconCentred)
{
    // The window is never opened; only its icon painting is exercised.
    MainWindow window({});
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    // Odd spare room: the extra pixel goes after the icon, (w - icon + 1) / 2 before.
    const RECT client{0, 0, iconWidth + 13, iconHeight + 6};
    // Each drawing goes into a fresh memory DC over a DIB section filled white. GdiFlush makes
    // sure GDI has finished writing the bits before they are read back.
    const auto draw = [&](const std::function<void(HDC)>& paint) {
        CClientDC screen(nullptr);
        UniqueHDC memory(::CreateCompatibleDC(screen.get()));
        void* bits = nullptr;
        UniqueHBitmap section(pixel_capture_detail::CreateSection(screen.get(), client.right, client.bottom, &bits));
        {
            const CSelectObject select(memory.get(), section.get());
            ::FillRect(memory.get(), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            paint(memory.get());
        }
        ::GdiFlush();
        return pixel_capture_detail::ReadSection(bits, client.right, client.bottom);
    };
    const PixelImage painted = draw([&](HDC dc) { window.PaintMinimisedIcon(dc, client); });
    // The reference draws the icon at the offsets the centring formula gives: (13 + 1) / 2 = 7
    // across and (6 + 1) / 2 = 3 down.
    const PixelImage expected = draw([&](HDC dc) { ::DrawIcon(dc, 7, 3, window.Icon()); });
    EXPECT_EQ(painted.pixels, expected.pixels);
    // Guards against both drawings being blank, which would also make the pixel comparison pass.
    EXPECT_LT(painted.Count(RGB(255, 255, 255)), client.right * client.bottom) << "nothing was drawn";
}

}  // namespace
