/*
 * Tests the window wrapper: attaching objects to a dialog's controls, the one-to-one link between
 * object and handle, detaching when either side is destroyed, the dialog passing WM_DRAWITEM to an
 * owner-drawn control's object, windows the object creates itself, and the GDI scope guards. Most
 * tests create a HostDialog from the IDD_CONTROLS_HOST template and attach a RecordingWnd to one
 * of its controls. They then check what the object recorded in its fields, pumping the queue where
 * painting must be delivered first.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "controls/Dialog.h"
#include "controls/GdiGuards.h"
#include "controls/UniqueHandle.h"
#include "controls/Wnd.h"
#include "tests/win32/controls/ControlsHost.h"

namespace {

// A private message that RecordingWnd answers with 99, so a reply of 99 proves the message went
// through the object and not through the control's own procedure.
constexpr UINT kProbe = WM_APP + 7;

// A host for the test controls, created with Create rather than run modally.
class HostDialog : public CDialog {
public:
    HostDialog() : CDialog(IDD_CONTROLS_HOST) {}
    ~HostDialog() override
    {
        // Destroys the window only while a handle is still held, so a host whose window is already
        // gone is skipped.
        if (m_hWnd) ::DestroyWindow(m_hWnd);
    }
    HWND Hwnd() const { return m_hWnd; }
};

// Records what reaches it; answers kProbe itself and lets the rest go on.
class RecordingWnd : public CWnd {
public:
    // Every message the object received, in order, whether handled or not.
    std::vector<UINT> seen;
    // Each attach should call PreSubclassWindow exactly once; the tests count the calls.
    int presubclassCalls = 0;
    int drawCalls = 0;
    // hwndItem of the last DRAWITEMSTRUCT, which shows the draw was delivered for this control's
    // handle.
    HWND drawnItem = nullptr;
    int ncDestroyCalls = 0;
    std::wstring textSeenAfterDefault;

protected:
    void PreSubclassWindow() override { ++presubclassCalls; }
    // Returning true ends processing with result; returning false lets the message go on to the
    // procedure that was there before.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        seen.push_back(message);
        switch (message) {
        case kProbe:
            result = 99;
            return true;
        case WM_SETTEXT:
            // Default processing first, then look at what it did.
            result = Default(message, wParam, lParam);
            // Read after Default returns, so it shows the text the default procedure has just
            // stored.
            textSeenAfterDefault = GetWindowText();
            return true;
        default:
            return false;
        }
    }
    // Runs only when the dialog hands a WM_DRAWITEM to this object; counts the calls and records
    // which control was drawn.
    void DrawItem(const DRAWITEMSTRUCT& item) override
    {
        ++drawCalls;
        drawnItem = item.hwndItem;
    }
    // DestroyWindow on an attached window should cause exactly one call.
    void PostNcDestroy() override { ++ncDestroyCalls; }
};

// Drains the thread's queue so that posted paint and draw messages are dispatched before the
// checks run.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

TEST(WndTest, AttachedControlSeesItsMessagesAndTheRestGoOnToTheControl)
{
    HostDialog host;
    ASSERT_TRUE(host.Create());
    RecordingWnd wnd;
    // EM_LIMITTEXT is not handled by the object, yet setting the limit to 2 and reading back 2
    // shows it reached the edit control.
    ASSERT_TRUE(wnd.SubclassDlgItem(IDC_HOST_EDIT, host.Hwnd()));
    EXPECT_EQ(wnd.presubclassCalls, 1);
    EXPECT_EQ(CWnd::FromHandle(wnd.GetSafeHwnd()), &wnd);

    EXPECT_EQ(::SendMessageW(wnd.GetSafeHwnd(), kProbe, 0, 0), 99);
    // A handler that runs the default processing sees its effect.
    ::SetWindowTextW(wnd.GetSafeHwnd(), L"abc");
    EXPECT_EQ(wnd.textSeenAfterDefault, L"abc");
    // Unhandled messages reach the edit control's own procedure.
    ::SendMessageW(wnd.GetSafeHwnd(), EM_LIMITTEXT, 2, 0);
    EXPECT_EQ(::SendMessageW(wnd.GetSafeHwnd(), EM_GETLIMITTEXT, 0, 0), 2);
}

TEST(WndTest, OneObjectPerWindowAndOneWindowPerObject)
{
    HostDialog host;
    ASSERT_TRUE(host.Create());
    RecordingWnd first;
    RecordingWnd second;
    ASSERT_TRUE(first.SubclassDlgItem(IDC_HOST_EDIT, host.Hwnd()));
    // The edit already has an object, the first object already has a window, and id 9999 has no
    // control, so each of these attaches fails.
    EXPECT_FALSE(second.SubclassDlgItem(IDC_HOST_EDIT, host.Hwnd()));
    EXPECT_FALSE(first.SubclassDlgItem(IDC_HOST_BUTTON1, host.Hwnd()));
    EXPECT_FALSE(second.SubclassDlgItem(9999, host.Hwnd()));
    EXPECT_EQ(CWnd::FromHandle(first.GetSafeHwnd()), &first);
}

TEST(WndTest, DestroyedWindowDetachesAndADestroyedObjectLeavesTheWindowWorking)
{
    HostDialog host;
    ASSERT_TRUE(host.Create());
    HWND edit = ::GetDlgItem(host.Hwnd(), IDC_HOST_EDIT);
    {
        // This object is destroyed at the end of the block while the edit lives on, and the edit
        // must keep working afterwards.
        RecordingWnd wnd;
        ASSERT_TRUE(wnd.SubclassWindow(edit));
    }
    // The object is gone; the control answers through its own procedure again.
    EXPECT_EQ(CWnd::FromHandle(edit), nullptr);
    ::SetWindowTextW(edit, L"still");
    wchar_t text[16]{};
    ::GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(text, L"still");

    // The edit can be attached again, which shows the earlier object released it.
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(edit));
    ::DestroyWindow(edit);
    // Destroying the window from the window side clears the object's handle.
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(wnd.ncDestroyCalls, 1);
}

TEST(WndTest, DialogHandsDrawItemBackToTheOwnerDrawnControl)
{
    HostDialog host;
    ASSERT_TRUE(host.Create());
    HWND button = ::GetDlgItem(host.Hwnd(), IDC_HOST_BUTTON1);
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(button));
    // Makes the button owner-drawn so the dialog gets WM_DRAWITEM for it; RDW_UPDATENOW paints at
    // once.
    wnd.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_GE(wnd.drawCalls, 1);
    EXPECT_EQ(wnd.drawnItem, button);

    // An owner-drawn button without an object is left to the dialog's default.
    HWND other = ::GetDlgItem(host.Hwnd(), IDC_HOST_BUTTON2);
    ::SetWindowLongW(other, GWL_STYLE, (::GetWindowLongW(other, GWL_STYLE) & ~BS_TYPEMASK) | BS_OWNERDRAW);
    // No object is attached to the second button, so its draw must leave wnd's count unchanged.
    const int before = wnd.drawCalls;
    ::RedrawWindow(other, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(wnd.drawCalls, before);
}

TEST(WndTest, CreatedWindowBelongsToTheObject)
{
    HWND hwnd = nullptr;
    {
        RecordingWnd wnd;
        // No WS_VISIBLE is given, so the window must stay hidden; kProbe still answers 99 through
        // the object.
        ASSERT_TRUE(wnd.CreateEx(0, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 nullptr, nullptr));
        hwnd = wnd.GetSafeHwnd();
        EXPECT_FALSE(::IsWindowVisible(hwnd));
        EXPECT_EQ(::SendMessageW(hwnd, kProbe, 0, 0), 99);
        // A second CreateEx on an object that already holds a window fails.
        EXPECT_FALSE(wnd.CreateEx(0, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    }
    // Destroying the object destroyed its window as well.
    EXPECT_FALSE(::IsWindow(hwnd));
}

// CSelectObject puts back the brush it replaced. CSaveDC restores the text colour and background
// mode that were set inside its scope.
TEST(GdiGuardsTest, SelectionsAndStateComeBackAtTheEndOfTheScope)
{
    UniqueHDC dc(::CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    UniqueHBrush red(::CreateSolidBrush(RGB(255, 0, 0)));
    const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_BRUSH);
    {
        CSelectObject select(dc.get(), red.get());
        EXPECT_TRUE(select);
        EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BRUSH), red.get());
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BRUSH), original);

    ::SetTextColor(dc.get(), RGB(1, 2, 3));
    {
        CSaveDC saved(dc.get());
        ::SetTextColor(dc.get(), RGB(9, 9, 9));
        ::SetBkMode(dc.get(), TRANSPARENT);
    }
    EXPECT_EQ(::GetTextColor(dc.get()), RGB(1, 2, 3));
    // The background mode was never set before the save, so the DC's default OPAQUE must come back
    // in place of TRANSPARENT.
    EXPECT_EQ(::GetBkMode(dc.get()), OPAQUE);
}

}  // namespace
