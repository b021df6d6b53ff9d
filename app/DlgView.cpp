// Shows the fan-control decisions: every change the portable logic asks for, applied
// to the controls, and the few control values it reads back.

#include "app/VantrelZEVOvuZizorevDlg.h"

#include <optional>
#include <string>

#include "app/DlgTimers.h"
#include "resources/resource.h"
#include "ui/SkinCatalog.h"

namespace {

constexpr COLORREF kFanStopLit = RGB(7, 205, 255);
constexpr COLORREF kFanStopDark = RGB(70, 70, 70);

// Only the three background roles map to a picture. Any other role gives nothing, and no
// background change is made.
std::optional<BackgroundRole> BackgroundRoleOf(ImageRole role)
{
    switch (role) {
    case ImageRole::BackgroundNeutral:
        return BackgroundRole::Neutral;
    case ImageRole::BackgroundFan1Highlighted:
        return BackgroundRole::Fan1Highlighted;
    case ImageRole::BackgroundFan2Highlighted:
        return BackgroundRole::Fan2Highlighted;
    default:
        return std::nullopt;
    }
}

// The four pictures of `button` in `role` under `skin`; none when the skin has none.
std::optional<ButtonImages> ButtonImagesOf(const std::wstring& skin, SkinButton button, ImageRole role)
{
    switch (role) {
    case ImageRole::AutoLit:
        return ButtonImagesFor(skin, button, ButtonRole::Lit);
    case ImageRole::AutoDark:
        return ButtonImagesFor(skin, button, ButtonRole::Dark);
    case ImageRole::AutoLitSmartFanBox:
        return SmartFanSwitchImagesFor(skin, button, ButtonRole::Lit);
    case ImageRole::AutoDarkSmartFanBox:
        return SmartFanSwitchImagesFor(skin, button, ButtonRole::Dark);
    case ImageRole::ApplyActive:
    case ImageRole::ResetActive:
        // APPLY and RESET share the Active and Inactive picture roles; the `button` argument tells
        // them apart.
        return ButtonImagesFor(skin, button, ButtonRole::Active);
    case ImageRole::ApplyInactive:
    case ImageRole::ResetInactive:
        return ButtonImagesFor(skin, button, ButtonRole::Inactive);
    default:
        return std::nullopt;
    }
}

// The readouts the monitoring tick empties before writing: on NVIDIA all of them, on
// AMD only fan 2's duty.
bool BlankedBeforeText(int controlId, const std::wstring& vendorName)
{
    // The vendor name is compared exactly, so case matters.
    return vendorName == L"NVIDIA" || controlId == IDC_LBL_DUTY_CENTRE;
}

}  // namespace

// Every field of the update is optional, and only the fields that are set change a control. The
// order is: background, each fan's controls, the Smart Fan box, APPLY and RESET, focus, timers,
// readouts, and finally the redraw. Focus comes after enabling so that the enabled checks see the
// new state.
void CVantrelZEVOvuZizorevDlg::Show(const ViewUpdate& update)
{
    // The modulo folds the selected adapter into 0..kMaxAdapterSlots-1 before indexing the skin
    // table.
    const std::wstring& skin = m_table.skinName[static_cast<size_t>(m_nSelectedAdapter) % kMaxAdapterSlots];

    // Disabling the control that has the keyboard focus would leave the dialog with
    // none (no Tab, no Esc): the focus moves on to the next control first.
    const auto enable = [this](HWND control, bool enabled) {
        // WM_NEXTDLGCTL with wParam 0 and lParam FALSE moves the focus to the next control in tab
        // order.
        if (!enabled && control && ::GetFocus() == control) {
            ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(control, enabled ? TRUE : FALSE);
    };
    const auto skinButton = [&](CxSkinButton& button, SkinButton which, ImageRole role) {
        // When the skin has no pictures for this role, the button keeps the ones it already shows.
        if (const auto images = ButtonImagesOf(skin, which, role)) {
            button.SetSkin(images->normal, images->down, images->over, images->disabled);
            button.Invalidate(false);
        }
    };
    const auto readout = [&](CLabel& label, const std::optional<std::wstring>& text) {
        if (!text) {
            return;
        }
        // One control at a time, so the emptied text is never drawn.
        ::LockWindowUpdate(label.GetSafeHwnd());
        // The text is emptied first and written again inside the lock.
        if (BlankedBeforeText(label.GetDlgCtrlID(), m_table.vendorName)) {
            label.SetWindowText(L"");
        }
        label.SetWindowText(text->c_str());
        ::LockWindowUpdate(nullptr);
    };
    const auto fanStop = [](CLabel& label, const std::optional<IndicatorColour>& colour) {
        if (colour) {
            // No colour in the update leaves the indicator as it is.
            label.SetForeground(*colour == IndicatorColour::Lit ? kFanStopLit : kFanStopDark);
        }
    };

    if (update.background) {
        if (const auto role = BackgroundRoleOf(*update.background)) {
            // The picture depends on both the skin and the vendor. When there is none, the
            // background stays as it is and nothing is invalidated.
            if (const auto id = BackgroundImage(skin, *role, m_table.vendorName)) {
                SetBitmap(*id);
                ::InvalidateRect(m_hWnd, nullptr, TRUE);
            }
        }
    }

    struct FanControls {
        Fan fan;
        CBitmapSlider& slider;
        int editId;
        CxSkinButton& autoButton;
        SkinButton autoSkin;
    };
    // The fans are listed in the same order as the Fan values, and the second loop below reuses
    // this table for focus.
    const FanControls fans[] = {
        {Fan::One, m_sliderFan1, IDC_EDIT_FAN1, m_btnAuto1, SkinButton::Auto1},
        {Fan::Two, m_sliderFan2, IDC_EDIT_FAN2, m_btnAuto2, SkinButton::Auto2},
    };
    for (const FanControls& f : fans) {
        const FanControlsUpdate& change = update[f.fan];
        const HWND edit = GetDlgItem(f.editId);
        if (change.sliderPosition) {
            f.slider.SetValue(*change.sliderPosition);
        }
        if (change.sliderEnabled) {
            // The slider ends a drag itself when disabled; the window's own state
            // keeps clicks away from it too.
            f.slider.Enable(*change.sliderEnabled);
            enable(f.slider.GetSafeHwnd(), *change.sliderEnabled);
        }
        // The edit box is written only when its text differs, so text that is already shown is not
        // rewritten while the user types.
        if (change.editText && *change.editText != GetItemText(f.editId)) {
            ::SetWindowTextW(edit, change.editText->c_str());
        }
        if (change.editEnabled) {
            enable(edit, *change.editEnabled);
        }
        if (change.autoImage) {
            skinButton(f.autoButton, f.autoSkin, *change.autoImage);
        }
        if (change.autoEnabled) {
            enable(f.autoButton.GetSafeHwnd(), *change.autoEnabled);
        }
    }

    if (update.smartFanChecked) {
        ::CheckDlgButton(m_hWnd, IDC_CHK_SMART_FAN, *update.smartFanChecked ? BST_CHECKED : BST_UNCHECKED);
    }
    if (update.applyImage) {
        skinButton(m_btnApply, SkinButton::Apply, *update.applyImage);
    }
    if (update.applyEnabled) {
        enable(m_btnApply.GetSafeHwnd(), *update.applyEnabled);
    }
    // A disabled button takes no focus: APPLY ends with it only when it stays active.
    if (update.focusApply && ::IsWindowEnabled(m_btnApply.GetSafeHwnd())) {
        ::SetFocus(m_btnApply.GetSafeHwnd());
    }
    if (update.resetImage) {
        skinButton(m_btnReset, SkinButton::Reset, *update.resetImage);
    }
    if (update.resetEnabled) {
        enable(m_btnReset.GetSafeHwnd(), *update.resetEnabled);
    }
    for (const FanControls& f : fans) {
        // The selection from 0xFFFF to 0xFFFF places the caret at the end of any shorter text, and
        // EM_SCROLLCARET brings it into view.
        if (update[f.fan].focusEdit) {
            const HWND edit = GetDlgItem(f.editId);
            ::SetFocus(edit);
            ::SendMessageW(edit, EM_SETSEL, 0xFFFF, 0xFFFF);
            ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
        }
    }

    const auto timer = [this](TimerChange change, UINT_PTR id, UINT periodMs) {
        // A value that is neither Start nor Stop leaves the timer as it is.
        if (change == TimerChange::Start) {
            ::SetTimer(m_hWnd, id, periodMs, nullptr);  // restarts a running one
        } else if (change == TimerChange::Stop) {
            ::KillTimer(m_hWnd, id);
        }
    };
    // These use the same ids and periods as StartMonitoringTimers, so a restart keeps the same
    // rhythm.
    timer(update.editSyncTimer, kEditSyncTimer, kEditSyncPeriodMs);
    timer(update.smartFanTimer, kSmartFanTimer, kSmartFanPeriodMs);

    const ReadoutUpdate& readouts = update.readouts;
    // Readouts with no text in the update keep what they show.
    readout(m_lblGpuTemp, readouts.gpuTemperature);
    readout(m_lblDutyLeft, readouts.dutyLeft);
    readout(m_lblDutyRight, readouts.dutyRight);
    readout(m_lblDutyCentre, readouts.dutyCentre);
    fanStop(m_lblFanStopLeft, readouts.fanStopLeft);
    fanStop(m_lblFanStopRight, readouts.fanStopRight);

    // RDW_UPDATENOW paints before the call returns, not at the next idle moment.
    if (update.redrawWindow) {
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

ControlsSnapshot CVantrelZEVOvuZizorevDlg::Snapshot() const
{
    ControlsSnapshot snapshot;
    // Each fan's slider value, its range and its edit box text are read in one pass. Each fan is
    // stored at the index of its Fan value.
    const auto read = [this](const CBitmapSlider& slider, int editId) {
        FanControlsSnapshot fan;
        fan.sliderPosition = slider.GetValue();
        fan.sliderMin = slider.GetRangeMin();
        fan.sliderMax = slider.GetRangeMax();
        fan.editText = GetItemText(editId);
        return fan;
    };
    snapshot.fan[static_cast<size_t>(Fan::One)] = read(m_sliderFan1, IDC_EDIT_FAN1);
    snapshot.fan[static_cast<size_t>(Fan::Two)] = read(m_sliderFan2, IDC_EDIT_FAN2);
    snapshot.smartFanChecked = ::IsDlgButtonChecked(m_hWnd, IDC_CHK_SMART_FAN) == BST_CHECKED;
    return snapshot;
}

std::wstring CVantrelZEVOvuZizorevDlg::GetItemText(int id) const
{
    const HWND item = GetDlgItem(id);
    // One extra element makes room for the terminating null. A missing or empty control gives a
    // buffer of one.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
    // The text is shrunk to the count actually copied, which can be smaller than the length
    // queried a moment earlier.
    text.resize(static_cast<size_t>(::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}
