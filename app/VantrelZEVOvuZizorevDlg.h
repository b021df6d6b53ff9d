#pragma once
// The main dialog: owns the controller state, the skinned controls and the back-ends
// for the whole run. Its member functions live in one file per concern:
//   VantrelZEVOvuZizorevDlg.cpp  construction, start-up, message dispatch
//   DlgWindowSetUp.cpp           the window set-up (skin, layout, fonts, first values)
//   DlgPainting.cpp              painting and control colours
//   DlgFanControl.cpp            monitoring, manual control, smart fan, APPLY and RESET
//   DlgWindowCommands.cpp        MINI, tray, CLOSE, Esc, session end, sleep and resume

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "adapters/SystemQuery.h"
#include "app/PointFontCache.h"
#include "controls/BitmapDialog.h"
#include "controls/BitmapSlider.h"
#include "controls/Label.h"
#include "controls/MyAppTrayIcon.h"
#include "controls/SkinButton.h"
#include "controls/UniqueHandle.h"
#include "fan/ControllerState.h"
#include "gpu/win32/Win32GpuBackend.h"

// Gives the raw device identifiers of the graphics adapters in enumeration order.
// The program asks WMI; tests give their own list.
using AdapterLister = std::function<void(std::array<std::wstring, kMaxAdapterSlots>&)>;

class CVantrelZEVOvuZizorevDlg : public CBitmapDialog, public ControllerState {
public:
    CVantrelZEVOvuZizorevDlg();
    explicit CVantrelZEVOvuZizorevDlg(AdapterLister listAdapters);
    ~CVantrelZEVOvuZizorevDlg() override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // ---- start-up (VantrelZEVOvuZizorevDlg.cpp)
    // Attaches the control objects to the template's controls.
    void DoDataExchange();
    void CloseOtherInstance(const wchar_t* executableName);
    void ClearReadouts();
    void ShowDisclaimer();
    void ReadWindowsVersion();
    bool InitDriverLibrary();
    bool InitBackendForVendor(const std::wstring& vendorId);
    void ShowApplicationMessage(const wchar_t* text);
    void ShowDriverMessage(const wchar_t* text);
    HICON OnQueryDragIcon() const { return m_hIcon; }

    // ---- presentation (DlgWindowSetUp.cpp, DlgPainting.cpp)
    // Skins, lays out and fills the window once at start-up, after the adapter is
    // chosen and its back-end is up; also sets the first fan values and modes.
    void SetUpWindow();
    void FitClientToBackground();
    void CreateTrayIcon();
    void CreateToolTips();
    void PlaceWindow(const std::wstring& skin);
    void ApplyLayout(const std::wstring& skin);
    void ApplySkinImages(const std::wstring& skin);
    void PlaceSmartFanBox(const std::wstring& skin);
    void SetCaptions();
    void SetFirstFanValues(const std::wstring& skin);
    void ShowStartupFanMode(const std::wstring& skin, Fan fan, bool automatic);
    void ReadDisplayScaling();
    void ApplyReadoutFonts(const std::wstring& skin);
    void ApplyInputFonts(const std::wstring& skin);
    // WM_PAINT: false when the window is not minimised (the default painting runs).
    bool OnPaint();
    // The minimised window's look: the program's icon centred in `client`.
    void PaintMinimisedIcon(HDC dc, const RECT& client) const;
    // Every WM_CTLCOLOR* query; `message` is the query's message.
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message);
    HBRUSH EditBoxColours(HDC dc, HWND edit, int id, HBRUSH defaultAnswer);
    HBRUSH BackgroundBrushFor(HDC dc, HWND control, HBRUSH defaultAnswer);
    CPointFontCache m_ctlColourFonts;  // fonts of the colour answers, kept for the window's life
    UniqueHBrush m_backgroundBrush;    // the picture as a brush, for the last control that asked

    // ---- fan control (DlgFanControl.cpp)
    void OnBnClickedReset();

    // ---- the skinned controls, attached by DoDataExchange
    CxSkinButton m_btnMini;
    CxSkinButton m_btnClose;
    CxSkinButton m_btnReset;
    CxSkinButton m_btnApply;
    CxSkinButton m_btnAuto1;
    CxSkinButton m_btnAuto2;
    CBitmapSlider m_sliderFan1;
    CBitmapSlider m_sliderFan2;
    CLabel m_lblMarketName;
    CLabel m_lblGpuTempUnit;
    CLabel m_lblBoardTempUnit;
    CLabel m_lblGpuTemp;
    CLabel m_lblBoardTemp;
    CLabel m_lblDutyLeft;
    CLabel m_lblDutyRight;
    CLabel m_lblDutyCentre;
    CLabel m_lblFan2Rpm;
    CLabel m_lblFanStopLeft;
    CLabel m_lblFanStopRight;
    // The zones, edit boxes and check boxes keep their own window classes; they are
    // reached through GetDlgItem.

    AdapterTable& m_table;
    RECT m_rcWindow{};
    UniqueHBrush m_brush;           // black background of the edit boxes
    HANDLE m_hFontResource = nullptr;  // the embedded font; kept until the process ends
    HWND m_toolTip = nullptr;       // destroyed with the dialog
    std::unique_ptr<CMyAppTrayIcon> m_pTrayIcon;
    DWORD m_nAppliedDpi = 0;
    DWORD m_nUseDpiScaling = 0;
    CSystemQuery m_systemQuery;
    AdapterLister m_listAdapters;
    Win32GpuBackend m_gpu;  // both vendors' back-end state; only the configured one is filled
    HICON m_hIcon = nullptr;
};
