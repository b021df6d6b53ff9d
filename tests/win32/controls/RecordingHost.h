/*
 * A CDialog whose HandleMessage override keeps each WM_NOTIFY and WM_COMMAND in public vectors and
 * counts WM_LBUTTONDOWN. It answers WM_CTLCOLORDLG with a brush it owns. Tests drive the controls,
 * then read these fields. Clicks picks the BN_CLICKED entries for one control id.
 */
#pragma once
// The controls host dialog, created modelessly, over a background of one known
// colour, recording the notifications and commands its controls send and the clicks
// that reach it.

#include <windows.h>

#include <vector>

#include "controls/Dialog.h"
#include "controls/UniqueHandle.h"
#include "tests/win32/controls/ControlsHost.h"

class RecordingHost : public CDialog {
public:
    struct Notification {
        WPARAM wParam;
        HWND from;
        UINT_PTR id;
        UINT code;
    };
    struct Command {
        int id;
        int code;
    };

    explicit RecordingHost(COLORREF background = RGB(0, 0, 160))
        : CDialog(IDD_CONTROLS_HOST), m_background(background), m_brush(::CreateSolidBrush(background))
    {
    }
    ~RecordingHost() override
    {
        // A modeless dialog is not destroyed by a dialog loop, so the host destroys it here when
        // the window still exists.
        if (m_hWnd) ::DestroyWindow(m_hWnd);
    }

    HWND Hwnd() const { return m_hWnd; }
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    COLORREF Background() const { return m_background; }
    int Clicks(int id) const
    {
        int n = 0;
        for (const Command& c : commands) n += (c.id == id && c.code == BN_CLICKED) ? 1 : 0;
        return n;
    }

    std::vector<Notification> notifications;
    std::vector<Command> commands;
    int buttonDowns = 0;  // clicks that reached the dialog itself

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message) {
        case WM_CTLCOLORDLG:
            // The handle is returned to the dialog on every background paint, so the brush is a
            // member and lives as long as the host.
            result = reinterpret_cast<LRESULT>(m_brush.get());
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Only the header's fields are copied, because the NMHDR pointer is valid just while
            // the message is being handled.
            notifications.push_back({wParam, header->hwndFrom, header->idFrom, header->code});
            result = 0;
            return true;
        }
        case WM_COMMAND:
            commands.push_back({LOWORD(wParam), HIWORD(wParam)});
            // The command is recorded first, then passed on, so the base class still handles it.
            return CDialog::HandleMessage(message, wParam, lParam, result);
        case WM_LBUTTONDOWN:
            ++buttonDowns;
            // Returning false leaves the click to default handling after counting it.
            return false;
        default:
            return CDialog::HandleMessage(message, wParam, lParam, result);
        }
    }

private:
    COLORREF m_background;
    UniqueHBrush m_brush;
};
