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
#include "fan/ApplyReset.h"
#include "fan/ControllerState.h"
#include "fan/FanView.h"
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
    // Every handler asks the portable fan logic (fan/) for a decision and shows the
    // returned update; none of them touches a control directly.
    bool PreTranslateMessage(MSG* msg) override;
    // Start-up, last step: monitoring (timer 0) and edit synchronisation (timer 1).
    void StartMonitoringTimers();
    void OnTimer(UINT_PTR id);
    void OnMonitorTick();
    void OnEditSyncTick();
    void OnSmartFanTick();
    void OnSliderMoving(WPARAM sliderId, LPARAM unused);
    void OnEnterConfirm();
    void OnBnClickedAuto1();
    void OnBnClickedAuto2();
    void OnBnClickedSmartFan();
    void OnBnClickedApply();
    void OnBnClickedReset();
    // The AMD low-power-state switch and the real waits for APPLY.
    FanCommandSeams CommandSeams();

    // ---- showing a decision (DlgView.cpp)
    // Applies an update to the controls: pictures by role through the skin catalogue,
    // readouts, fan-stop colours, sliders, edit boxes, buttons, focus, timers 1 and 2,
    // and at the end one redraw of the whole window when asked.
    void Show(const ViewUpdate& update);
    // What the decisions read from the controls.
    ControlsSnapshot Snapshot() const;
    std::wstring GetItemText(int id) const;

    // ---- window commands and system events (DlgWindowCommands.cpp)
    bool OnCommand(WPARAM wParam);
    void OnBnClickedMini();
    void OnTrayShow();
    void OnBnClickedClose();
    void OnTrayClose();
    BOOL OnQueryEndSession();
    BOOL OnPowerBroadcast(WPARAM event);

public:
    // The ways out, one function each: what each sends to the card before the window
    // goes. Nothing reaches a card whose driver library never came up.
    // CLOSE: RESET, the AMD low-power state back as found, the AMD library context
    // closed, the tray icon removed.
    void RestoreCardOnClose();
    // The tray icon's Close: the AMD low-power state back as found, the tray icon
    // removed (RESET follows from the window's destruction).
    void RestoreCardOnTrayClose();
    // The window is destroyed (every way out, Esc included): RESET, tray icon removed.
    void RestoreCardOnDestroy();
    // Windows ends the session: RESET.
    void RestoreCardAtSessionEnd();

protected:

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
