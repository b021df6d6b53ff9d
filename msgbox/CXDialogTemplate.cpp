/*
 * Builds an in-memory dialog template for the message box. The constructor normalises its own copy
 * of the parameters, chooses the Vista look and background brush, and then runs LoadCaptions,
 * LoadIcon, CreateMessageFont, Measure and BuildItems in that order. The captions and icon feed
 * the measurements, the font is selected into the measuring DC, and Measure's layout feeds
 * BuildItems. TemplateBytes then serialises the header with the items built so far; m_buttons and
 * m_layout.buttons match index by index.
 */
#include "msgbox/CXDialogTemplate.h"

#include "msgbox/Captions.h"
#include "msgbox/WideText.h"

#include <algorithm>

namespace {

constexpr uint32_t kDialogStyle = 0x90C80880;  // popup, visible, caption, system menu, modal frame, centred
// Caps the captions taken from the custom string; the report button is appended beyond this cap.
constexpr int kMaxCustomButtons = 4;
constexpr int kMaxTitleChars = 1023;
constexpr UINT kNonClientMetricsSize = 500;  // the record without its last field, accepted everywhere

// Screen device context with the message font selected for the measurements.
class ScreenMeasureDC {
public:
    // When GetDC fails, every measurement below comes out as zero.
    explicit ScreenMeasureDC(HFONT font) : m_dc(GetDC(nullptr))
    {
        if (m_dc && font) {
            m_old = SelectObject(m_dc, font);
        }
    }
    ~ScreenMeasureDC()
    {
        // The original font is selected back before the DC is released.
        if (m_dc) {
            if (m_old) {
                SelectObject(m_dc, m_old);
            }
            ReleaseDC(nullptr, m_dc);
        }
    }
    ScreenMeasureDC(const ScreenMeasureDC&) = delete;
    ScreenMeasureDC& operator=(const ScreenMeasureDC&) = delete;

    int TextWidth(const std::wstring& text) const
    {
        SIZE size{};
        if (m_dc) {
            GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        }
        return size.cx;
    }
    // Word-broken layout in a rectangle `limit` wide.
    SIZE LaidOut(const std::wstring& text, int limit) const
    {
        // DT_CALCRECT only computes the rectangle, starting from zero height; DT_NOPREFIX keeps an
        // ampersand literal.
        RECT rc{0, 0, limit, 0};
        if (m_dc) {
            DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &rc,
                      DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
        }
        return {rc.right - rc.left, rc.bottom - rc.top};
    }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// At most maxChars characters of string `id`; empty when there is none.
std::wstring LoadStringText(HMODULE module, UINT id, std::size_t maxChars = kBoxCaptionMaxChars)
{
    // One extra character gives LoadStringW room for its terminator. An id of 0 skips the call and
    // gives an empty string, as does a non-positive length.
    std::wstring text(maxChars + 1, L'\0');
    const int length = id != 0 ? LoadStringW(module, id, text.data(), static_cast<int>(text.size())) : 0;
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

std::wstring Cut(std::wstring text, std::size_t chars)
{
    if (text.size() > chars) {
        text.resize(chars);
    }
    return text;
}

bool IsVistaOrLater()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExW(&info) && info.dwMajorVersion >= 6;
}

}  // namespace

CXDialogTemplate::CXDialogTemplate(HWND owner, std::wstring message, std::wstring caption,
                                   const MessageBoxParams& params)
    : m_owner(owner), m_message(Cut(std::move(message), 65535)), m_caption(Cut(std::move(caption), 65535)),
      m_params(params)
{
    // The copy's texts end inside their fields even when a caller filled one to the brim.
    m_params.iconName[kBoxTextChars - 1] = L'\0';
    m_params.customButtons[kBoxTextChars - 1] = L'\0';
    m_params.reportCaption[kBoxTextChars - 1] = L'\0';
    for (auto& caption : m_params.userCaptions) {
        caption[kBoxTextChars - 1] = L'\0';
    }
    // Clamped here, so Measure and the time-out logic see at most the replaced value.
    m_params.timeoutSeconds = ClampBoxSeconds(m_params.timeoutSeconds);
    m_params.disabledSeconds = ClampBoxSeconds(m_params.disabledSeconds);
    if (IsVistaOrLater()) {
        m_params.options |= kBoxOptionVistaLook;
    }
    const LONG units = GetDialogBaseUnits();
    // At least 1, so the divisions by the base units in ToDialogUnits and MulDivRounded never
    // divide by zero.
    m_baseUnitX = std::max<int>(1, LOWORD(units));
    m_baseUnitY = std::max<int>(1, HIWORD(units));

    COLORREF background = m_params.backgroundColour;
    // CLR_INVALID means no colour; the Vista look falls back to the window colour, and any brush
    // also lowers the button row by 9 pixels.
    if (background == CLR_INVALID && (m_params.options & kBoxOptionVistaLook)) {
        background = GetSysColor(COLOR_WINDOW);
    }
    if (background != CLR_INVALID) {
        m_brush.reset(CreateSolidBrush(background));
    }

    // The order matters: Measure needs the captions, the icon and the font, and BuildItems needs
    // Measure's layout.
    LoadCaptions();
    LoadIcon();
    CreateMessageFont();
    Measure();
    BuildItems();
}

CXDialogTemplate::~CXDialogTemplate() = default;

void CXDialogTemplate::LoadCaptions()
{
    HMODULE strings = m_params.stringModule ? m_params.stringModule : GetModuleHandleW(nullptr);
    for (std::size_t i = 0; i < kBoxCaptionCount; ++i) {
        std::wstring text;
        // The report button's own caption wins over the caller's captions too.
        if (i == kCaptionReport) {
            text = LoadStringText(strings, m_params.reportCaptionId);
            if (text.empty()) {
                text = m_params.reportCaption;
            }
        }
        // With user captions on, an empty user caption stays empty; it does not fall back to the
        // string table.
        if (text.empty() && m_params.useUserCaptions) {
            text = m_params.userCaptions[i];
        } else if (text.empty()) {
            text = LoadStringText(strings, kBoxCaptions[i].stringId);
            if (text.empty()) {
                text = ToWide(kBoxCaptions[i].defaultText);
            }
        }
        m_captions[i] = Cut(std::move(text), kBoxCaptionMaxChars);
    }

    // Up to four captions in one string: as long as the record's own field, not one caption.
    std::wstring custom = LoadStringText(strings, m_params.customButtonsId, kBoxTextChars - 1);
    if (custom.empty()) {
        custom = m_params.customButtons;
    }
    if (custom.empty()) {
        m_buttons.push_back({IDOK, m_captions[kCaptionOk]});
        m_hasOk = true;
    } else {
        std::size_t start = 0;
        // Each newline ends one caption: "A\nB\nC\nD\nE" gives four buttons with consecutive ids
        // from kBoxFirstCustomButtonId, and "E" is dropped.
        while (static_cast<int>(m_buttons.size()) < kMaxCustomButtons && start <= custom.size()) {
            const std::size_t end = std::min(custom.find(L'\n', start), custom.size());
            const int id = kBoxFirstCustomButtonId + static_cast<int>(m_buttons.size());
            m_buttons.push_back({id, Cut(custom.substr(start, end - start), kBoxCaptionMaxChars)});
            start = end + 1;
        }
    }
    // The report button always comes last, after the OK button or the custom ones.
    if (m_params.reportFunction) {
        m_buttons.push_back({kBoxReportButtonId, m_captions[kCaptionReport]});
    }
}

void CXDialogTemplate::LoadIcon()
{
    // The layout uses the system icon size rather than the loaded image's size.
    m_iconWidth = GetSystemMetrics(SM_CXICON);
    m_iconHeight = GetSystemMetrics(SM_CYICON);
    HMODULE module = m_params.iconModule ? m_params.iconModule : GetModuleHandleW(nullptr);
    // A numeric id is preferred over a name; when loading fails the icon stays empty and the
    // layout gets no icon.
    if (m_params.iconId != 0) {
        m_icon.reset(static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(m_params.iconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    } else if (m_params.iconName[0] != L'\0') {
        m_icon.reset(static_cast<HICON>(LoadImageW(module, m_params.iconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    } else {
        // The system's icon is shared; a private copy keeps ownership uniform.
        const HICON shared = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(32516), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        if (shared) {
            m_icon.reset(CopyIcon(shared));
        }
    }
}

void CXDialogTemplate::CreateMessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    // The shorter record size is tried first, and the full size only if that is rejected.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        metrics.cbSize = sizeof(metrics);
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
            return;  // controls keep the dialog's system font
        }
    }
    m_font.reset(CreateFontIndirectW(&metrics.lfMessageFont));
}

void CXDialogTemplate::Measure()
{
    const bool vista = (m_params.options & kBoxOptionVistaLook) != 0;
    // A time-out widens every caption by the countdown allowance, not just the counting button's.
    const bool hasTimeout = m_params.timeoutSeconds != 0;
    const BoxMetrics metrics = ComputeBoxMetrics(m_baseUnitX, m_baseUnitY, vista);
    ScreenMeasureDC dc(m_font.get());

    std::array<int, kBoxCaptionCount> widths{};
    for (std::size_t i = 0; i < kBoxCaptionCount; ++i) {
        widths[i] = CaptionWidth(dc.TextWidth(m_captions[i]), metrics, hasTimeout);
    }

    LayoutInput in;
    in.baseUnitX = m_baseUnitX;
    in.baseUnitY = m_baseUnitY;
    in.options = m_params.options;
    const int limit = MessageWidthLimit(GetSystemMetrics(SM_CXSCREEN), m_params.options, m_iconWidth);
    const SIZE text = dc.LaidOut(m_message, limit);
    in.textWidth = text.cx;
    in.textHeight = text.cy;
    in.lineHeight = dc.LaidOut(L"My", limit).cy;
    in.hasIcon = static_cast<bool>(m_icon);
    in.iconWidth = m_iconWidth;
    in.iconHeight = m_iconHeight;
    in.hasBackground = static_cast<bool>(m_brush);
    for (const Button& b : m_buttons) {
        // OK and report buttons reuse the widths computed above; custom captions are measured one
        // by one.
        if (b.id == IDOK && m_hasOk) {
            in.buttonWidths.push_back(widths[kCaptionOk]);
        } else if (b.id == kBoxReportButtonId) {
            in.buttonWidths.push_back(widths[kCaptionReport]);
        } else {
            in.buttonWidths.push_back(CaptionWidth(dc.TextWidth(b.caption), metrics, hasTimeout));
        }
    }
    // The check box width comes from the "don't show again" caption.
    in.checkCaptionWidth = widths[kCaptionDontShowAgain];
    m_layout = ComputeBoxLayout(in);
}

void CXDialogTemplate::AddItem(uint32_t style, const PixelRect& r, int id, uint16_t atom, const std::wstring& caption)
{
    m_items.Add(CXDialogItem(style, 0, ToDialogUnits(r, m_baseUnitX, m_baseUnitY), static_cast<int16_t>(id), atom,
                             ToU16(caption)));
}

void CXDialogTemplate::BuildItems()
{
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    if (m_layout.hasIcon) {
        AddItem(child, m_layout.icon, kBoxIconId, kAtomStatic, L"");
    }
    AddItem(child | SS_LEFT, m_layout.message, kBoxMessageId, kAtomStatic, m_message);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // The first button in m_buttons becomes the default push button.
        const uint32_t kind = i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        AddItem(child | WS_TABSTOP | kind, m_layout.buttons[i], m_buttons[i].id, kAtomButton, m_buttons[i].caption);
    }
    AddItem(child | WS_TABSTOP | BS_AUTOCHECKBOX, m_layout.checkBox, kBoxCheckBoxId, kAtomButton,
            m_captions[kCaptionDontShowAgain]);
    // Only the size is kept; x and y are set to zero.
    m_dialogRect = ToDialogUnits(m_layout.dialog, m_baseUnitX, m_baseUnitY);
    m_dialogRect.x = 0;
    m_dialogRect.y = 0;
}

std::vector<uint8_t> CXDialogTemplate::TemplateBytes() const
{
    DialogHeader header;
    header.style = kDialogStyle;
    header.rect = m_dialogRect;
    // The title is cut to 1023 characters, shorter than the 65535 kept in m_caption.
    header.title = ToU16(Cut(m_caption, kMaxTitleChars));
    return m_items.TemplateBytes(header);
}
