// The window commands and system events of the main dialog: MINI and the tray icon's
// Show, the ways out (CLOSE, the tray icon's Close, Esc, the window's destruction,
// the end of the Windows session) with what each hands back to the card, and resume
// from sleep.

#include "app/VantrelZEVOvuZizorevDlg.h"

#include "gpu/ulps/Ulps.h"
#include "resources/resource.h"

namespace {

constexpr UINT kTrayIconId = 1;

}  // namespace

bool CVantrelZEVOvuZizorevDlg::OnCommand(WPARAM wParam)
{
    // Buttons and menu entries both notify with code 0 (BN_CLICKED).
    if (HIWORD(wParam) != BN_CLICKED) {
        return false;
    }
    switch (LOWORD(wParam)) {
    case IDOK:  // Enter confirms typed duties; it never ends the dialog
        OnEnterConfirm();
        return true;
    case IDC_BTN_AUTO1:
        OnBnClickedAuto1();
        return true;
    case IDC_BTN_AUTO2:
        OnBnClickedAuto2();
        return true;
    case IDC_BTN_APPLY:
        OnBnClickedApply();
        return true;
    case IDC_BTN_RESET:
        OnBnClickedReset();
        return true;
    case IDC_CHK_SMART_FAN:
        OnBnClickedSmartFan();
        return true;
    case IDC_BTN_MINI:
        OnBnClickedMini();
        return true;
    case IDC_BTN_CLOSE:
        OnBnClickedClose();
        return true;
    case ID_TRAY_SHOW:
    case ID_TRAY_SHOW_ICON:
        OnTrayShow();
        return true;
    case ID_TRAY_CLOSE:
        OnTrayClose();
        return true;
    default:
        return false;  // IDCANCEL (Esc) ends the dialog through the base class
    }
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedMini()
{
    // Timers and the smart fan keep running behind the tray icon.
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void CVantrelZEVOvuZizorevDlg::OnTrayShow()
{
    ::ShowWindow(m_hWnd, SW_SHOW);
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedClose()
{
    RestoreCardOnClose();
    CDialog::OnOK();
}

void CVantrelZEVOvuZizorevDlg::OnTrayClose()
{
    RestoreCardOnTrayClose();
    CDialog::OnOK();
}

void CVantrelZEVOvuZizorevDlg::OnDestroy()
{
    CBitmapDialog::OnDestroy();
    RestoreCardOnDestroy();
}

BOOL CVantrelZEVOvuZizorevDlg::OnQueryEndSession()
{
    RestoreCardAtSessionEnd();
    return TRUE;
}

BOOL CVantrelZEVOvuZizorevDlg::OnPowerBroadcast(WPARAM event)
{
    // The card may have lost every setting while it was powered down.
    if (event == PBT_APMRESUMESUSPEND) {
        OnBnClickedApply();
    }
    return TRUE;
}

void CVantrelZEVOvuZizorevDlg::RestoreCardOnClose()
{
    if (CardReachable(*this)) {
        OnBnClickedReset();
        if (m_table.vendorName == L"AMD") {
            RestoreUlpsOnExit(m_table, m_bSupported != 0,
                              m_strDeviceId[static_cast<size_t>(m_nSelectedAdapter) % kMaxAdapterSlots]);
            m_gpu.ShutdownAmdBackend();
            // The card is handed back and the library's context is gone: the RESET of
            // the window's destruction has nothing left to send.
            m_bDriverReady = 0;
        }
    }
    if (m_pTrayIcon) {
        m_pTrayIcon->RemoveIcon(kTrayIconId);
    }
}

void CVantrelZEVOvuZizorevDlg::RestoreCardOnTrayClose()
{
    if (CardReachable(*this) && m_table.vendorName == L"AMD") {
        RestoreUlpsOnExit(m_table, m_bSupported != 0,
                          m_strDeviceId[static_cast<size_t>(m_nSelectedAdapter) % kMaxAdapterSlots]);
    }
    if (m_pTrayIcon) {
        m_pTrayIcon->RemoveIcon(kTrayIconId);
    }
}

void CVantrelZEVOvuZizorevDlg::RestoreCardOnDestroy()
{
    if (CardReachable(*this)) {
        OnBnClickedReset();
    }
    if (m_pTrayIcon) {
        m_pTrayIcon->RemoveIcon(kTrayIconId);
    }
}

void CVantrelZEVOvuZizorevDlg::RestoreCardAtSessionEnd()
{
    if (CardReachable(*this)) {
        OnBnClickedReset();
    }
}
