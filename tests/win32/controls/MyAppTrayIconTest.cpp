#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/MyAppTrayIcon.h"
#include "resources/resource.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/controls/TrayTestSupport.h"

namespace {

constexpr UINT kMenuGetHandle = 0x01E1;  // MN_GETHMENU

// Watches for the tray menu from a timer, which runs inside the menu's own loop:
// notes what it shows, then picks an item with the keyboard or cancels it.
struct MenuVisit {
    int downs = -1;  // Down presses before Return; negative: cancel the menu
    bool seen = false;
    RECT rect{};
    HWND foreground = nullptr;
    std::vector<std::pair<UINT, std::wstring>> items;
    int ticks = 0;
};
MenuVisit* g_visit = nullptr;

void CALLBACK WatchMenu(HWND, UINT, UINT_PTR, DWORD)
{
    MenuVisit& visit = *g_visit;
    if (++visit.ticks > 200) {
        ::EndMenu();  // never hang the test on a menu that did not behave
        return;
    }
    const HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
    if (visit.seen || !menuWindow || !::IsWindowVisible(menuWindow)) {
        return;
    }
    visit.seen = true;
    visit.foreground = ::GetForegroundWindow();
    ::GetWindowRect(menuWindow, &visit.rect);
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, kMenuGetHandle, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[32]{};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 32, MF_BYPOSITION);
        visit.items.emplace_back(::GetMenuItemID(menu, i), text);
    }
    if (visit.downs < 0) {
        ::EndMenu();
        return;
    }
    for (int i = 0; i < visit.downs; ++i) {
        ::PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    }
    ::PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
}

class MyAppTrayIconTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(main.Create()); }

    // A right-button press on the icon at `at`, with the menu handled as `visit` says.
    void PressRightButton(CMyAppTrayIcon& tray, MenuVisit& visit, POINT at)
    {
        g_visit = &visit;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, WatchMenu);
        ::SetCursorPos(at.x, at.y);
        ::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 1, WM_RBUTTONDOWN);
        ::KillTimer(nullptr, timer);
        g_visit = nullptr;
        PumpMessages();  // the chosen command is posted
    }

    RecordingMainWindow main;
    FakeShell shell;
};

TEST_F(MyAppTrayIconTest, DoubleClickAsksTheMainWindowToShowOnlyWhenEnabled)
{
    CMyAppTrayIcon tray(main.GetSafeHwnd(), shell.Notifier());
    EXPECT_EQ(tray.m_bShowOnDoubleClick, FALSE);
    ::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(main.commands.empty());

    tray.m_bShowOnDoubleClick = TRUE;
    ::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 1, WM_LBUTTONDBLCLK);
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0].wParam, 32768u);
    EXPECT_EQ(main.commands[0].lParam, 0);
    // The other buttons' events do nothing in the program.
    for (const UINT other : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDBLCLK, WM_MOUSEMOVE}) {
        ::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 1, other);
    }
    PumpMessages();
    EXPECT_EQ(main.commands.size(), 1u);
}

TEST_F(MyAppTrayIconTest, RightButtonOpensTheMenuAtTheCursorWithTheMainWindowInFront)
{
    struct Case {
        const char* what;
        int downs;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        {"Show", 1, {ID_TRAY_SHOW}},
        {"Close", 2, {ID_TRAY_CLOSE}},
        {"cancelled", -1, {}},
    };
    CMyAppTrayIcon tray(main.GetSafeHwnd(), shell.Notifier());
    // Another window of the program is in front before each press.
    RecordingMainWindow other;
    ASSERT_TRUE(other.Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.commands.clear();
        ::SetForegroundWindow(other.GetSafeHwnd());
        MenuVisit visit;
        visit.downs = c.downs;
        PressRightButton(tray, visit, POINT{150, 120});
        ASSERT_TRUE(visit.seen);
        EXPECT_EQ(visit.foreground, main.GetSafeHwnd());
        EXPECT_EQ(visit.rect.left, 150);
        EXPECT_EQ(visit.rect.top, 120);
        EXPECT_EQ(visit.items, (std::vector<std::pair<UINT, std::wstring>>{{ID_TRAY_SHOW, L"Show"},
                                                                          {ID_TRAY_CLOSE, L"Close"}}));
        std::vector<WPARAM> commands;
        for (const auto& command : main.commands) {
            EXPECT_EQ(command.lParam, 0);
            commands.push_back(command.wParam);
        }
        EXPECT_EQ(commands, c.commands);
        EXPECT_TRUE(other.commands.empty());
    }
}

// The program's tray object through the real notification area: no GDI object and
// no window is left behind.
TEST_F(MyAppTrayIconTest, CreateShowAndDestroyThousandTimesLeavesNothingBehind)
{
    const HICON icon = ::LoadIconW(nullptr, IDI_APPLICATION);
    // Wine hides its tray window when its last icon goes, and hiding an unmanaged
    // window without a window manager waits 2 s: another icon keeps it shown.
    CSysTrayIcon keeper;
    ASSERT_TRUE(keeper.AddIcon(icon));
    keeper.ShowIcon(1);
    const auto roundTrip = [&] {
        CMyAppTrayIcon tray(main.GetSafeHwnd());
        tray.m_bShowOnDoubleClick = TRUE;
        if (!tray.AddIcon(icon)) {
            return false;
        }
        tray.ShowIcon(1);
        ::SendMessageW(tray.GetSafeHwnd(), UM_TRAY_CALLBACK, 1, WM_LBUTTONDBLCLK);
        PumpMessages();
        return true;
    };
    ASSERT_TRUE(roundTrip());  // first-use caches of the shell
    main.commands.clear();

    const int windowsBefore = CountThreadWindows();
    const long freeBefore = FreeGdiSlots();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(roundTrip());
    }
    EXPECT_EQ(GdiObjectsLeakedSince(freeBefore), 0);
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
    EXPECT_EQ(main.commands.size(), 1000u);
}

}  // namespace
