// The fan-control handlers of the main dialog: the three timers, the user's input
// before APPLY, APPLY and RESET. Each asks the portable fan logic for a decision and
// shows it; the card is commanded only through the back-end the logic is given.

#include "app/VantrelZEVOvuZizorevDlg.h"

#include <commctrl.h>

#include <optional>

#include "app/DlgTimers.h"
#include "fan/ManualControl.h"
#include "fan/Monitoring.h"
#include "fan/SmartFan.h"
#include "gpu/ulps/Ulps.h"
#include "resources/resource.h"

// Starts the two timers that run for the whole session. Calling SetTimer with an id that is
// already running restarts it.
void CVantrelZEVOvuZizorevDlg::StartMonitoringTimers()
{
    ::SetTimer(m_hWnd, kMonitorTimer, kMonitorPeriodMs, nullptr);
    ::SetTimer(m_hWnd, kEditSyncTimer, kEditSyncPeriodMs, nullptr);
}

// The seams are the only way the fan logic reaches ULPS and sleeping. The lambda captures `this`,
// so it reads the selected adapter when it is called, not when it is built. The modulo folds that
// index into 0..kMaxAdapterSlots-1.
FanCommandSeams CVantrelZEVOvuZizorevDlg::CommandSeams()
{
    FanCommandSeams seams;
    seams.disableUlps = [this] {
        DisableUlpsForApply(m_table, m_strDeviceId[static_cast<size_t>(m_nSelectedAdapter) % kMaxAdapterSlots]);
    };
    seams.sleepMs = [](uint32_t milliseconds) { ::Sleep(milliseconds); };
    return seams;
}

void CVantrelZEVOvuZizorevDlg::OnTimer(UINT_PTR id)
{
    // Ids other than the three fan timers are ignored.
    switch (id) {
    case kMonitorTimer:
        OnMonitorTick();
        break;
    case kEditSyncTimer:
        OnEditSyncTick();
        break;
    case kSmartFanTimer:
        OnSmartFanTick();
        break;
    default:
        break;
    }
}

void CVantrelZEVOvuZizorevDlg::OnMonitorTick()
{
    // Each handler takes a fresh Snapshot of the controls, so the logic decides on what the dialog
    // shows at that moment.
    Show(RunMonitorTick(*this, m_table, Snapshot(), m_gpu, CommandSeams()));
}

void CVantrelZEVOvuZizorevDlg::OnEditSyncTick()
{
    Show(SyncEditFromSlider(*this, Snapshot()));
}

void CVantrelZEVOvuZizorevDlg::OnSmartFanTick()
{
    // The smart-fan tick receives only the box's state, and nothing it does is passed to Show.
    RunSmartFanTick(*this, m_table, m_gpu, Snapshot().smartFanChecked);
}

bool CVantrelZEVOvuZizorevDlg::PreTranslateMessage(MSG* msg)
{
    // Tooltips are relayed before any filtering, so they also see messages that are swallowed
    // below.
    if (m_toolTip && ::IsWindow(m_toolTip)) {
        ::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    }

    const auto fanOfEdit = [this](HWND hwnd) -> std::optional<Fan> {
        if (hwnd && hwnd == GetDlgItem(IDC_EDIT_FAN1)) {
            return Fan::One;
        }
        if (hwnd && hwnd == GetDlgItem(IDC_EDIT_FAN2)) {
            return Fan::Two;
        }
        return std::nullopt;
    };

    // Only digits and backspace reach the edit boxes.
    if (msg->message == WM_CHAR && fanOfEdit(msg->hwnd) && !IsAcceptedEditChar(static_cast<wchar_t>(msg->wParam))) {
        return true;
    }
    if (msg->message != WM_LBUTTONDOWN) {
        return CBitmapDialog::PreTranslateMessage(msg);
    }
    if (const auto fan = fanOfEdit(msg->hwnd)) {
        // A left click on a duty edit box is handled here and swallowed, so the edit control never
        // sees that click itself.
        Show(EditBoxClicked(*this, *fan, Snapshot()));
        return true;
    }

    struct Area {
        int id;
        ClickArea area;
    };
    static constexpr Area kAreas[] = {
        {IDC_ZONE_LEFT, ClickArea::ZoneLeft},     {IDC_ZONE_RIGHT, ClickArea::ZoneRight},
        {IDC_ZONE_CENTRE, ClickArea::ZoneCentre}, {IDC_LBL_DUTY_LEFT, ClickArea::DutyLeft},
        {IDC_LBL_DUTY_RIGHT, ClickArea::DutyRight}, {IDC_LBL_DUTY_CENTRE, ClickArea::DutyCentre},
    };
    for (const Area& a : kAreas) {
        if (msg->hwnd != GetDlgItem(a.id)) {
            continue;
        }
        // Which fan a zone or duty label belongs to depends on the selected skin; an area no fan
        // is mapped to does nothing. The click still goes on to the control afterwards.
        if (const auto fan = FanOfClickArea(a.area, SelectedSkin(*this, m_table))) {
            if (*fan == Fan::One) {
                OnBnClickedAuto1();
            } else {
                OnBnClickedAuto2();
            }
        }
        break;  // the click goes on to the control
    }
    return CBitmapDialog::PreTranslateMessage(msg);
}

void CVantrelZEVOvuZizorevDlg::OnSliderMoving(WPARAM sliderId, LPARAM /*unused*/)
{
    // Messages from other sliders are ignored.
    if (sliderId == IDC_SLIDER_FAN1) {
        Show(SliderMoving(*this, Fan::One, Snapshot()));
    } else if (sliderId == IDC_SLIDER_FAN2) {
        Show(SliderMoving(*this, Fan::Two, Snapshot()));
    }
}

void CVantrelZEVOvuZizorevDlg::OnEnterConfirm()
{
    Show(ConfirmTypedDuties(*this, Snapshot()));
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedAuto1()
{
    Show(ToggleFanMode(*this, Fan::One, Snapshot()));
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedAuto2()
{
    Show(ToggleFanMode(*this, Fan::Two, Snapshot()));
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedSmartFan()
{
    // This reads the box's check state at the moment the click is handled.
    Show(SmartFanBoxSwitched(*this, ::IsDlgButtonChecked(m_hWnd, IDC_CHK_SMART_FAN) == BST_CHECKED));
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedApply()
{
    Show(ApplyFanSettings(*this, m_table, Snapshot(), m_gpu, CommandSeams()));
}

void CVantrelZEVOvuZizorevDlg::OnBnClickedReset()
{
    Show(ResetFanControl(*this, m_table, Snapshot(), m_gpu));
}
