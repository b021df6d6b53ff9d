// The window set-up: turns the plain dialog template into the skinned fan-control
// window once, at start-up. Every decision (pictures, places, fonts, first fan
// state) comes from the portable tables; this file only applies them.

#include "app/VantrelZEVOvuZizorevDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "adapters/Registry.h"
#include "controls/GdiGuards.h"
#include "fan/ManualControl.h"
#include "fan/StartupFanState.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "resources/resource.h"
#include "ui/MainLayout.h"
#include "ui/ControlColours.h"
#include "ui/MainWindowTexts.h"
#include "ui/ReadoutFonts.h"
#include "ui/SkinCatalog.h"

namespace {

constexpr WPARAM kEditBoxCharacters = 3;

void ApplyImages(CxSkinButton& button, const std::optional<ButtonImages>& images)
{
    if (!images) {
        return;  // a skin without the role leaves the button as it is
    }
    button.SetSkin(images->normal, images->down, images->over, images->disabled);
    button.Invalidate();
}

void ApplyImages(CBitmapSlider& slider, const std::optional<SliderImages>& images)
{
    if (!images) {
        return;
    }
    slider.SetTrackBitmaps(images->trackNormal, images->trackFilled);
    slider.SetKnobBitmaps(images->knobNormal, images->knobPressed);
}

void MoveControl(HWND control, const LayoutRect& rect)
{
    ::MoveWindow(control, rect.x, rect.y, rect.width, rect.height, TRUE);
}

// Adds the embedded seven-segment face to this process only. Once per process:
// every later request for "DS-Digital" finds the same registration, and a second
// dialog in the same process does not add a second copy.
HANDLE RegisterDigitalFont()
{
    static const HANDLE registered = [] {
        const HMODULE module = ::GetModuleHandleW(nullptr);
        const HRSRC resource =
            ::FindResourceW(module, MAKEINTRESOURCEW(kDigitalFontResourceId), kDigitalFontResourceType);
        const HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
        void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (!bytes) {
            return HANDLE{};  // no font: "DS-Digital" resolves to whatever the system substitutes
        }
        DWORD installed = 0;
        return ::AddFontMemResourceEx(bytes, ::SizeofResource(module, resource), nullptr, &installed);
    }();
    return registered;
}

// The line height in pixels of `label`'s font at `points`.
int LineHeightAt(const CLabel& label, int points)
{
    LOGFONTW description = label.GetLogFont();
    description.lfHeight = CPointFontCache::HeightFor(points * 10);
    description.lfWidth = 0;
    const UniqueHFont font(::CreateFontIndirectW(&description));
    CClientDC screen(nullptr);
    const CSelectObject select(screen.get(), font.get());
    TEXTMETRICW metrics{};
    return ::GetTextMetricsW(screen.get(), &metrics) ? metrics.tmHeight : 0;
}

// An "Arial" text label at the table's size where that fits its height, else at
// the largest size that does.
void SetArialFont(CLabel& label, int points, COLORREF colour)
{
    label.SetTypeface(kArialFace, ANSI_CHARSET);
    const RECT client = label.GetClientRect();
    const int size =
        FitPointSize(points, client.bottom - client.top, [&](int p) { return LineHeightAt(label, p); });
    label.SetPointSize(size).SetForeground(colour);
}

}  // namespace

void CVantrelZEVOvuZizorevDlg::SetUpWindow()
{
    const std::wstring& skin = SelectedSkin(*this, m_table);

    m_brush.reset(::CreateSolidBrush(RGB(0, 0, 0)));

    // With several supported cards the last one with a known skin gives the picture.
    for (const uint16_t id : StartupBackgrounds(m_table)) {
        SetBitmap(id);
    }
    FitClientToBackground();
    m_bTransparentRegion = 1;
    MakeWindowRegion();
    m_crTransparent = kTransparentColour;
    MakeWindowRegion();
    m_bDragAnywhere = 1;

    m_hFontResource = RegisterDigitalFont();
    CreateTrayIcon();
    CreateToolTips();
    PlaceWindow(skin);
    ApplyLayout(skin);
    ApplySkinImages(skin);
    ::ShowWindow(GetDlgItem(IDC_LBL_FAN2_RPM), SW_HIDE);
    PlaceSmartFanBox(skin);
    SetCaptions();
    SetFirstFanValues(skin);
    m_lblGpuTempUnit.SetCaption(kGpuTemperatureUnit);
    ReadDisplayScaling();
    ApplyReadoutFonts(skin);
    ApplyInputFonts(skin);

    // See-through controls leave their old text on the screen when it changes (their
    // background is the dialog's), and some painted the template's captions while
    // the set-up ran: the whole window is drawn afresh once, now.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CVantrelZEVOvuZizorevDlg::FitClientToBackground()
{
    // The template's size in pixels follows the system font, the pictures do not: a
    // client area smaller than the picture would cut controls off, a larger one would
    // hold unpainted space. The window is made exactly as large as its picture.
    BITMAP picture{};
    if (!m_bPaintBitmap || !m_pBitmap || !::GetObjectW(m_pBitmap.get(), sizeof(picture), &picture)) {
        return;
    }
    RECT frame{0, 0, picture.bmWidth, picture.bmHeight};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVantrelZEVOvuZizorevDlg::CreateTrayIcon()
{
    m_pTrayIcon = std::make_unique<CMyAppTrayIcon>(m_hWnd);
    m_pTrayIcon->m_bShowOnDoubleClick = TRUE;
    const auto icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                      IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                      ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (m_pTrayIcon->AddIcon(icon)) {
        m_pTrayIcon->ShowIcon(1);
    }
}

void CVantrelZEVOvuZizorevDlg::CreateToolTips()
{
    // Destroyed by the system with the dialog, which owns it.
    m_toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, ::GetModuleHandleW(nullptr),
                                  nullptr);
    if (!m_toolTip) {
        return;
    }
    const struct {
        int id;
        const wchar_t* text;
    } tools[] = {{IDC_BTN_RESET, kResetToolTip}, {IDC_BTN_APPLY, kApplyToolTip}};
    for (const auto& tool : tools) {
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        // The tool is the button itself; the tool tip watches its mouse messages.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = m_hWnd;
        info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(tool.id));
        info.lpszText = const_cast<wchar_t*>(tool.text);
        ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    ::SendMessageW(m_toolTip, TTM_ACTIVATE, TRUE, 0);
}

void CVantrelZEVOvuZizorevDlg::PlaceWindow(const std::wstring& skin)
{
    ::GetWindowRect(m_hWnd, &m_rcWindow);
    const std::optional<WindowOrigin> origin =
        MainWindowOrigin(skin, ::GetSystemMetrics(SM_CXMAXIMIZED), ::GetSystemMetrics(SM_CYMAXIMIZED));
    if (!origin) {
        return;  // an unknown skin stays where the system put the window
    }
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, origin->x, origin->y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CVantrelZEVOvuZizorevDlg::ApplyLayout(const std::wstring& skin)
{
    const LayoutTable* layout = MainLayoutFor(skin);
    if (!layout) {
        return;
    }
    for (const ControlPlacement& row : *layout) {
        const HWND control = GetDlgItem(row.controlId);
        if (row.hidden) {
            ::ShowWindow(control, SW_HIDE);
        } else {
            MoveControl(control, row.rect);
        }
    }
}

void CVantrelZEVOvuZizorevDlg::ApplySkinImages(const std::wstring& skin)
{
    ApplyImages(m_btnMini, ButtonImagesFor(skin, SkinButton::Mini, ButtonRole::Plain));
    ApplyImages(m_btnClose, ButtonImagesFor(skin, SkinButton::Close, ButtonRole::Plain));
    ApplyImages(m_btnReset, ButtonImagesFor(skin, SkinButton::Reset, ButtonRole::Inactive));
    ApplyImages(m_btnApply, ButtonImagesFor(skin, SkinButton::Apply, ButtonRole::Inactive));
    ApplyImages(m_btnAuto1, ButtonImagesFor(skin, SkinButton::Auto1, ButtonRole::Lit));
    ApplyImages(m_sliderFan1, SliderImagesFor(skin, SkinSlider::Fan1));
    ApplyImages(m_sliderFan2, SliderImagesFor(skin, SkinSlider::Fan2));
}

void CVantrelZEVOvuZizorevDlg::PlaceSmartFanBox(const std::wstring& skin)
{
    const HWND box = GetDlgItem(IDC_CHK_SMART_FAN);
    if (const std::optional<LayoutRect> rect = SmartFanBoxRect(skin)) {
        MoveControl(box, *rect);
        ::SetWindowTextW(box, kSmartFanCaption);
    }
    if (!m_bHasSmartCurves) {
        ::ShowWindow(box, SW_HIDE);
    }
}

void CVantrelZEVOvuZizorevDlg::SetCaptions()
{
    const size_t slot = static_cast<size_t>(std::clamp(m_nSelectedAdapter, 0, kMaxAdapterSlots - 1));
    m_lblMarketName.SetCaption(m_table.marketName[slot].c_str());
    m_lblFanStopLeft.SetCaption(kFanStopCaption);
    m_lblFanStopRight.SetCaption(kFanStopCaption);
    for (const int id : kControlsWithEmptyCaption) {
        ::SetWindowTextW(GetDlgItem(id), L"");
    }
    // A click on fan 1's duty readout only tells the dialog (it is fan 1's click zone).
    m_lblDutyLeft.SetClickAction(true, true);
}

void CVantrelZEVOvuZizorevDlg::SetFirstFanValues(const std::wstring& skin)
{
    const size_t slot = static_cast<size_t>(std::clamp(m_nSelectedAdapter, 0, kMaxAdapterSlots - 1));
    StartupReadings readings;
    readings.specialCard = m_bSpecialCard != 0;
    readings.savedCurve = m_savedCurve[slot];
    if (m_table.vendorName == L"AMD") {
        readings.fan1Percent = m_gpu.ReadFan1Duty();
    } else if (m_table.vendorName == L"NVIDIA") {
        readings.nvidia = true;
        const NvCoolerReading cooler = m_gpu.ReadCoolerSettings();
        readings.fan1Percent = cooler.level;
        readings.coolerPolicy = cooler.policy;
    } else {
        return;  // the start-up has ended before the set-up for any other vendor
    }
    readings.fan2DutyByte = m_gpu.ReadControllerByte(m_table, m_gpu.ReadingTarget(m_table), kRegFan2Duty);
    const StartupFanState start = DecideStartupFanState(readings);

    const struct {
        CBitmapSlider& slider;
        const StartupSlider& values;
    } sliders[] = {{m_sliderFan1, start[Fan::One]}, {m_sliderFan2, start[Fan::Two]}};
    for (const auto& s : sliders) {
        // The range first, so the position is held within the range the slider shows.
        s.slider.SetRange(s.values.rangeMin, s.values.rangeMax);
        s.slider.SetInsets(0, 0);
        s.slider.SetValue(s.values.position);
    }
    m_strFan1Duty = start.fan1Text;
    m_strFan2Duty = start.fan2Text;
    for (const int id : {IDC_EDIT_FAN1, IDC_EDIT_FAN2}) {
        ::SendMessageW(GetDlgItem(id), EM_LIMITTEXT, kEditBoxCharacters, 0);
    }

    if (start.fan1Automatic) {
        ShowStartupFanMode(skin, Fan::One, *start.fan1Automatic);
    }
    ShowStartupFanMode(skin, Fan::Two, start.fan2Automatic);
    ::EnableWindow(m_btnReset.GetSafeHwnd(), start.resetActive ? TRUE : FALSE);
    ApplyImages(m_btnReset,
                ButtonImagesFor(skin, SkinButton::Reset, start.resetActive ? ButtonRole::Active : ButtonRole::Inactive));
}

void CVantrelZEVOvuZizorevDlg::ShowStartupFanMode(const std::wstring& skin, Fan fan, bool automatic)
{
    AutoFlag(*this, fan) = automatic ? 1 : 0;
    const bool one = fan == Fan::One;
    (one ? m_sliderFan1 : m_sliderFan2).Enable(!automatic);
    ::EnableWindow(GetDlgItem(one ? IDC_EDIT_FAN1 : IDC_EDIT_FAN2), automatic ? FALSE : TRUE);
    ApplyImages(one ? m_btnAuto1 : m_btnAuto2, ButtonImagesFor(skin, one ? SkinButton::Auto1 : SkinButton::Auto2,
                                                               automatic ? ButtonRole::Lit : ButtonRole::Dark));
}

void CVantrelZEVOvuZizorevDlg::ReadDisplayScaling()
{
    m_nUseDpiScaling = 0;
    switch (UseDpiScalingSource(m_bWinVista != 0, m_bWin7 != 0, m_bWin8 != 0, m_bWin81 != 0)) {
    case DpiScalingSource::LocalMachine:
        m_nUseDpiScaling = ReadRegistryDword(HKEY_LOCAL_MACHINE, kDwmKey, kUseDpiScalingValue, 0);
        break;
    case DpiScalingSource::CurrentUser:
        m_nUseDpiScaling = ReadRegistryDword(HKEY_CURRENT_USER, kDwmKey, kUseDpiScalingValue, 0);
        break;
    case DpiScalingSource::None:
        break;
    }
    m_nAppliedDpi = ReadRegistryDword(HKEY_CURRENT_USER, kWindowMetricsKey, kAppliedDpiValue, 0);
}

void CVantrelZEVOvuZizorevDlg::ApplyReadoutFonts(const std::wstring& skin)
{
    const ProcessorGroup group = ProcessorGroupOf(m_systemQuery.GetProcessorBrand());
    const DpiClass dpiClass = ClassifyDpi(m_nAppliedDpi, m_nUseDpiScaling);

    const std::optional<ReadoutFontSizes> sizes = ReadoutFontSizesFor(skin, group, dpiClass);
    const std::optional<uint32_t> colour = SkinTextColour(skin);
    if (sizes && colour) {
        SetArialFont(m_lblMarketName, sizes->cardName, *colour);
        const struct {
            CLabel& label;
            int points;
        } readouts[] = {
            {m_lblGpuTempUnit, sizes->unit}, {m_lblGpuTemp, sizes->gpuTemperature}, {m_lblDutyLeft, sizes->duty},
            {m_lblDutyRight, sizes->duty},   {m_lblDutyCentre, sizes->duty},
        };
        for (const auto& r : readouts) {
            r.label.SetTypeface(kDigitalFace, ANSI_CHARSET).SetPointSize(r.points).SetForeground(*colour);
        }
    }

    const FanStopFont fanStop = FanStopFontFor(group, dpiClass);
    if (SkinFromName(skin) == Skin::Dual && fanStop.moveDualIndicators) {
        MoveControl(m_lblFanStopLeft.GetSafeHwnd(), kDualFanStopLeftMoved);
        MoveControl(m_lblFanStopRight.GetSafeHwnd(), kDualFanStopRightMoved);
    }
    for (CLabel* indicator : {&m_lblFanStopLeft, &m_lblFanStopRight}) {
        SetArialFont(*indicator, fanStop.pointSize, fanStop.colour);
    }
}

void CVantrelZEVOvuZizorevDlg::ApplyInputFonts(const std::wstring& skin)
{
    // The controls whose colour answer selects a font get it as their own font too,
    // so they place their text and caret with the font they draw it in.
    for (const int id : {IDC_EDIT_FAN1, IDC_EDIT_FAN2, IDC_CHK_SMART_FAN}) {
        const ColourAnswer answer = ColourAnswerFor(id);
        const int tenths = answer.kind == ColourAnswerKind::EditBox
                               ? EditBoxFontTenths(m_nAppliedDpi, m_nUseDpiScaling, id)
                               : answer.pointTenths;
        if (const HFONT font = m_ctlColourFonts.Get(answer.face, tenths)) {
            ::SendMessageW(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    if (!SkinFromName(skin)) {
        return;
    }
    // On the artwork the edit boxes are plain black fields: the template's frame is
    // drawn in the system's light greys, a bright box on the dark picture.
    for (const int id : {IDC_EDIT_FAN1, IDC_EDIT_FAN2}) {
        const HWND edit = GetDlgItem(id);
        ::SetWindowLongW(edit, GWL_STYLE, ::GetWindowLongW(edit, GWL_STYLE) & ~WS_BORDER);
        ::SetWindowLongW(edit, GWL_EXSTYLE,
                         ::GetWindowLongW(edit, GWL_EXSTYLE) & ~(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE));
        ::SetWindowPos(edit, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}
