/*
 * Tests a tray icon class against a fake shell that records every notification call, the icons it
 * holds and the adds it refuses. The life cycle under test runs in this order: `AddIcon` prepares
 * a record, `ShowIcon` adds it to the shell and then modifies it, `RemoveIcon` or the destructor
 * deletes it, and an announcement of a new taskbar adds again every icon that was shown. A
 * recording subclass logs which mouse callback ran, with the id and the coordinates it received.
 * The last test uses the real notification area under Wine.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/SysTrayIcon.h"
#include "tests/win32/controls/TrayTestSupport.h"

namespace {

// Records which callback ran, with what.
class RecordingTrayIcon : public CSysTrayIcon {
public:
    // One callback call: the handler's name, the icon id and the coordinates it was given.
    struct Event {
        std::string callback;
        UINT id;
        int x;
        int y;
    };
    using CSysTrayIcon::CSysTrayIcon;
    // Cleared by the tests before each message they check.
    std::vector<Event> events;

    void OnTrayLButtonDown(UINT id, int x, int y) override { events.push_back({"LButtonDown", id, x, y}); }
    void OnTrayRButtonDown(UINT id, int x, int y) override { events.push_back({"RButtonDown", id, x, y}); }
    void OnTrayMButtonDown(UINT id, int x, int y) override { events.push_back({"MButtonDown", id, x, y}); }
    void OnTrayLButtonUp(UINT id, int x, int y) override { events.push_back({"LButtonUp", id, x, y}); }
    void OnTrayRButtonUp(UINT id, int x, int y) override { events.push_back({"RButtonUp", id, x, y}); }
    void OnTrayMButtonUp(UINT id, int x, int y) override { events.push_back({"MButtonUp", id, x, y}); }
    void OnTrayLButtonDblClk(UINT id, int x, int y) override { events.push_back({"LButtonDblClk", id, x, y}); }
    void OnTrayRButtonDblClk(UINT id, int x, int y) override { events.push_back({"RButtonDblClk", id, x, y}); }
    void OnTrayMButtonDblClk(UINT id, int x, int y) override { events.push_back({"MButtonDblClk", id, x, y}); }
    void OnTrayMouseMove(UINT id, int x, int y) override { events.push_back({"MouseMove", id, x, y}); }
};

class SysTrayIconTest : public ::testing::Test {
protected:
    // Each test gets a fresh fake shell, so calls never carry over between tests.
    FakeShell shell;
    // Stock icons, so the tests load no resources of their own.
    HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
    HICON otherIcon = ::LoadIconW(nullptr, IDI_WARNING);
};

TEST_F(SysTrayIconTest, AddIconPreparesOneRecordAndKeepsTheFirst)
{
    CSysTrayIcon tray(shell.Notifier());
    // The tray's window exists as soon as the object is built, and it stays hidden.
    ASSERT_NE(tray.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(tray.GetSafeHwnd()));
    // Without an icon nothing is prepared.
    EXPECT_FALSE(tray.AddIcon(nullptr));
    EXPECT_EQ(tray.GetIconCount(), 0u);

    ASSERT_TRUE(tray.AddIcon(icon));
    // The first record gets id 1.
    const NOTIFYICONDATAW* record = tray.FindIcon(1);
    ASSERT_NE(record, nullptr);
    // These values are pinned exactly: the record size, no flags until the icon is shown, the
    // callback message and the tip text.
    EXPECT_EQ(record->cbSize, 956u);
    EXPECT_EQ(record->hWnd, tray.GetSafeHwnd());
    EXPECT_EQ(record->uFlags, 0u);
    EXPECT_EQ(record->uCallbackMessage, 0x401u);
    EXPECT_EQ(record->hIcon, icon);
    EXPECT_STREQ(record->szTip, L"Vantrel ZEV Ovu Zizorev");
    EXPECT_EQ(record->hBalloonIcon, nullptr);

    // A second add, even with another icon (or none), keeps the first record as it is.
    EXPECT_TRUE(tray.AddIcon(otherIcon));
    // Once a record exists, a second add succeeds whatever icon is passed, and the record is not
    // touched.
    EXPECT_TRUE(tray.AddIcon(nullptr));
    EXPECT_EQ(tray.GetIconCount(), 1u);
    // The same address: the record is neither copied nor rebuilt.
    EXPECT_EQ(tray.FindIcon(1), record);
    EXPECT_EQ(record->hIcon, icon);
    // Preparing shows nothing.
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(SysTrayIconTest, ShowAddsThenModifiesAndRemoveDeletes)
{
    CSysTrayIcon tray(shell.Notifier());
    ASSERT_TRUE(tray.AddIcon(icon));
    // A show for an id without a record is ignored.
    tray.ShowIcon(2);  // no such record
    EXPECT_TRUE(shell.calls.empty());

    tray.ShowIcon(1);
    tray.ShowIcon(1);
    // The first show adds the icon, and the second modifies it because the shell accepted the add.
    ASSERT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    for (const auto& call : shell.calls) {
        // Every shown record carries the message, icon and tip flags.
        EXPECT_EQ(call.record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(call.record.cbSize, 956u);
        EXPECT_EQ(call.record.uID, 1u);
        EXPECT_EQ(call.record.hIcon, icon);
    }
    EXPECT_EQ(shell.held.size(), 1u);

    // An unknown id changes nothing and asks the shell nothing.
    EXPECT_EQ(tray.RemoveIcon(2), FALSE);
    // Still only the two earlier calls.
    EXPECT_EQ(shell.calls.size(), 2u);
    ASSERT_NE(tray.FindIcon(1), nullptr);
    EXPECT_EQ(tray.FindIcon(1)->uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));

    EXPECT_EQ(tray.RemoveIcon(1), TRUE);
    ASSERT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
    // The delete call is sent with no flags set.
    EXPECT_EQ(shell.calls.back().record.uFlags, 0u);
    EXPECT_EQ(tray.GetIconCount(), 0u);
    EXPECT_TRUE(shell.held.empty());

    // Nothing shows the icon again once its record is gone.
    tray.ShowIcon(1);
    // After the record is gone, a show sends nothing.
    EXPECT_EQ(shell.calls.size(), 3u);
}

TEST_F(SysTrayIconTest, DestructorRemovesTheShownIconAndTheWindow)
{
    HWND hwnd = nullptr;
    {
        CSysTrayIcon tray(shell.Notifier());
        hwnd = tray.GetSafeHwnd();
        ASSERT_TRUE(tray.AddIcon(icon));
        tray.ShowIcon(1);
    }
    // Leaving scope deletes the shown icon and destroys the window.
    EXPECT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));
    EXPECT_TRUE(shell.held.empty());
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(SysTrayIconTest, MouseCallbacksReachTheMatchingHandlerWithTheCursor)
{
    struct Case {
        UINT mouseMessage;
        const char* callback;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, "LButtonDown"},     {WM_RBUTTONDOWN, "RButtonDown"},
        {WM_MBUTTONDOWN, "MButtonDown"},     {WM_LBUTTONUP, "LButtonUp"},
        {WM_RBUTTONUP, "RButtonUp"},         {WM_MBUTTONUP, "MButtonUp"},
        {WM_LBUTTONDBLCLK, "LButtonDblClk"}, {WM_RBUTTONDBLCLK, "RButtonDblClk"},
        {WM_MBUTTONDBLCLK, "MButtonDblClk"}, {WM_MOUSEMOVE, "MouseMove"},
    };
    RecordingTrayIcon tray(shell.Notifier());
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        tray.events.clear();
        // The cursor moves for every case: step 0 puts it at (100, 50) and step 3 at (151, 83).
        // Matching these coordinates shows the handler reports the cursor position at the time of
        // the message.
        const POINT cursor{100 + 17 * step, 50 + 11 * step};
        ++step;
        ASSERT_TRUE(::SetCursorPos(cursor.x, cursor.y));
        // The id travels in `wParam` and the mouse message in `lParam`. The handler returns 0.
        EXPECT_EQ(::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 7, c.mouseMessage), 0);
        ASSERT_EQ(tray.events.size(), 1u);
        EXPECT_EQ(tray.events[0].callback, c.callback);
        EXPECT_EQ(tray.events[0].id, 7u);
        EXPECT_EQ(tray.events[0].x, cursor.x);
        EXPECT_EQ(tray.events[0].y, cursor.y);
    }
    // Other notifications (keyboard selection, context menu, balloons, wheel) run no callback.
    tray.events.clear();
    // Keyboard selection, context menu, balloon, wheel and zero notifications are all answered
    // with 0 and start no callback.
    for (const UINT other : {UINT{WM_USER}, UINT{WM_CONTEXTMENU}, UINT{WM_USER + 2}, UINT{WM_MOUSEWHEEL}, 0u}) {
        EXPECT_EQ(::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 1, other), 0);
    }
    EXPECT_TRUE(tray.events.empty());
}

// The shell restarts: it forgets every icon and announces itself to all top-level windows.
TEST_F(SysTrayIconTest, NewTaskbarGetsEveryShownIconOncePerAnnouncement)
{
    CSysTrayIcon tray(shell.Notifier());
    ASSERT_TRUE(tray.AddIcon(icon));
    tray.ShowIcon(1);
    // The record as the shell last received it, to compare with the re-added one.
    const NOTIFYICONDATAW shown = shell.calls.back().record;

    shell.Restart();
    BroadcastTaskbarCreated();
    // After a restart, one add is sent with the same fields as the shown record.
    ASSERT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD}));
    const NOTIFYICONDATAW& again = shell.calls[0].record;
    EXPECT_EQ(again.cbSize, shown.cbSize);
    EXPECT_EQ(again.hWnd, tray.GetSafeHwnd());
    EXPECT_EQ(again.uID, shown.uID);
    EXPECT_EQ(again.uFlags, shown.uFlags);
    EXPECT_EQ(again.uCallbackMessage, shown.uCallbackMessage);
    EXPECT_EQ(again.hIcon, shown.hIcon);
    EXPECT_STREQ(again.szTip, shown.szTip);
    EXPECT_EQ(shell.held.size(), 1u);

    // A second announcement while the shell holds the icon: one add again, which the
    // shell refuses; no second icon, no second record.
    shell.calls.clear();
    // The tray adds again on every announcement. The fake shell refuses the duplicate, and the
    // tray keeps a single record.
    BroadcastTaskbarCreated();
    EXPECT_EQ(shell.CountOf(NIM_ADD), 1);
    EXPECT_EQ(shell.held.size(), 1u);
    EXPECT_EQ(shell.addsRefused, 1);
    EXPECT_EQ(tray.GetIconCount(), 1u);

    // The icon is known to be in the shell: the next show modifies it.
    shell.calls.clear();
    tray.ShowIcon(1);
    // The icon is known to be in the shell, so the next show modifies it.
    EXPECT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_MODIFY}));
}

TEST_F(SysTrayIconTest, IconThatCouldNotBeAddedAtStartUpComesWithTheTaskbar)
{
    // While no shell is running, each add fails, and the tray keeps treating the icon as not yet
    // in the shell.
    shell.running = false;  // no shell yet
    CSysTrayIcon tray(shell.Notifier());
    ASSERT_TRUE(tray.AddIcon(icon));
    tray.ShowIcon(1);
    // The shell never had the icon: showing again tries to add it, not to modify it.
    tray.ShowIcon(1);
    EXPECT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_ADD}));
    EXPECT_TRUE(shell.held.empty());

    shell.running = true;
    shell.calls.clear();
    BroadcastTaskbarCreated();
    // Once the shell runs, the announcement brings the icon in.
    EXPECT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD}));
    EXPECT_EQ(shell.held.size(), 1u);
}

TEST_F(SysTrayIconTest, NewTaskbarLeavesAnIconThatWasNeverShownOrWasRemoved)
{
    CSysTrayIcon prepared(shell.Notifier());
    ASSERT_TRUE(prepared.AddIcon(icon));
    CSysTrayIcon removed(shell.Notifier());
    ASSERT_TRUE(removed.AddIcon(icon));
    removed.ShowIcon(1);
    removed.RemoveIcon(1);

    shell.calls.clear();
    BroadcastTaskbarCreated();
    // An icon that was only prepared, or that was removed, is not re-added.
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(shell.held.empty());
}

// The real notification area under Wine accepts the 956-byte record: Wine shows
// its tray window while it holds an icon.
TEST_F(SysTrayIconTest, RealShellTakesTheRecord)
{
    // Without a notifier the tray talks to the real shell. Wine's tray window becomes visible
    // while it holds an icon.
    CSysTrayIcon tray;
    ASSERT_TRUE(tray.AddIcon(icon));
    tray.ShowIcon(1);
    const HWND trayWindow = ::FindWindowW(nullptr, L"Wine System Tray");
    ASSERT_NE(trayWindow, nullptr);
    EXPECT_TRUE(::IsWindowVisible(trayWindow));
    tray.ShowIcon(1);  // modify
    EXPECT_EQ(tray.RemoveIcon(1), TRUE);
    // A second removal fails because the record is already gone.
    EXPECT_EQ(tray.RemoveIcon(1), FALSE);
}

}  // namespace
