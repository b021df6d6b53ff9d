/*
 * Runs the message box on the test thread while a BoxDriver inspects and presses it from a second
 * thread. The tests check its controls, colours, answers, stored answers under HKLM, timers,
 * ownership, position and clipboard copy. MessageBoxTest creates a visible popup owner and fills
 * MessageBoxParams with a test module and line. It deletes that pair's stored value before and
 * after each test, so no answer carries over. Show joins the driver only after ShowMessageBox has
 * returned. DisclaimerBoxTest works on the real disclaimer identity and puts back whatever value
 * it held before.
 */
#include "BoxDriver.h"
#include "ClipboardReader.h"

#include "msgbox/Captions.h"
#include "msgbox/Disclaimer.h"
#include "msgbox/ShowDisclaimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr wchar_t kTestModule[] = L".\\MsgBoxTests";
constexpr INT32 kTestLine = 4711;
// The two lines let tests check that the newline is kept both in the message control and in the
// clipboard copy.
constexpr wchar_t kMessage[] = L"The fans are now under your control.\nSecond line.";

void DeleteStored(LPCWSTR module, INT32 line)
{
    HKEY key = nullptr;
    // The key is opened for writing only. If it does not exist, nothing is deleted and no error is
    // reported, so a first run needs no key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStoredAnswerKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, StoredAnswerValueName(module, line).c_str());
        RegCloseKey(key);
    }
}

// A stored value with its type, or nothing.
bool QueryStored(LPCWSTR module, INT32 line, DWORD* value, DWORD* type)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStoredAnswerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    // Starting from sizeof(DWORD), a larger value fails with ERROR_MORE_DATA and counts as not
    // found. The type is returned so tests can require REG_DWORD.
    DWORD size = sizeof(*value);
    const bool found = RegQueryValueExW(key, StoredAnswerValueName(module, line).c_str(), nullptr, type,
                                        reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteStored(kTestModule, kTestLine);
        // The owner is a visible 500x400 popup at 100,100. The disclaimer test uses that 500x400
        // size in its expected centred position.
        m_owner = CreateWindowExW(0, L"STATIC", L"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_owner, nullptr);
        // lstrcpynW counts the terminator within kBoxTextChars, so the copy never passes the
        // field's end.
        lstrcpynW(m_params.companyName, L"Vantrel", kBoxTextChars);
        m_params.moduleName = kTestModule;
        m_params.lineNumber = kTestLine;
    }
    void TearDown() override
    {
        if (m_owner) {
            DestroyWindow(m_owner);
        }
        DeleteStored(kTestModule, kTestLine);
    }

    int Show(BoxDriver& driver)
    {
        const int answer = ShowMessageBox(m_owner, kMessage, &m_params);
        // The driver may still be polling if the box never appeared, so it is joined only once the
        // modal call is over and before results are read.
        driver.Stop();
        return answer;
    }

    HWND m_owner = nullptr;
    MessageBoxParams m_params;
};

TEST_F(MessageBoxTest, ShowsIconMessageOkAndCheckBoxWhileTheOwnerIsDisabled)
{
    struct Seen {
        bool ownerEnabled = true;
        std::wstring message, ok, check;
        bool iconVisible = false;
        std::set<COLORREF> iconColours;
        LONG_PTR checkStyle = 0;
        bool okFocused = false;
        COLORREF messageArea = 0, buttonArea = 0, windowColour = 0;
    } seen;
    BoxDriver driver([&](HWND box) {
        // Every reading happens on the driver thread while the box is up, because once
        // ShowMessageBox returns the box and its controls are gone.
        seen.ownerEnabled = IsWindowEnabled(m_owner) != FALSE;
        seen.message = BoxDriver::Text(GetDlgItem(box, kBoxMessageId));
        seen.ok = BoxDriver::Text(GetDlgItem(box, IDOK));
        seen.check = BoxDriver::Text(GetDlgItem(box, kBoxCheckBoxId));
        // Masking with 0xF keeps only the button-type bits, so extra style flags do not affect the
        // comparison.
        seen.checkStyle = GetWindowLongPtrW(GetDlgItem(box, kBoxCheckBoxId), GWL_STYLE) & 0xF;
        HWND icon = GetDlgItem(box, kBoxIconId);
        seen.iconVisible = icon && IsWindowVisible(icon);
        GUITHREADINFO gui{};
        gui.cbSize = sizeof(gui);
        // Focus belongs to the box's thread, not to the driver thread, so it is read with
        // GetGUIThreadInfo for that thread.
        GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui);
        seen.okFocused = gui.hwndFocus == GetDlgItem(box, IDOK);
        if (HDC dc = GetDC(icon)) {
            // Every other pixel of the 32x32 icon area is sampled. Three or more distinct colours
            // mean an image is drawn there rather than a flat fill.
            for (int y = 0; y < 32; y += 2) {
                for (int x = 0; x < 32; x += 2) {
                    seen.iconColours.insert(GetPixel(dc, x, y));
                }
            }
            ReleaseDC(icon, dc);
        }
        // Client pixels: just above the message control's bottom, and the bottom row.
        RECT msg{}, client{};
        GetWindowRect(GetDlgItem(box, kBoxMessageId), &msg);
        // MapWindowPoints turns the message control's screen rectangle into box client
        // coordinates. The sample two pixels in from its bottom-right corner stays inside the
        // control.
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&msg), 2);
        GetClientRect(box, &client);
        if (HDC dc = GetDC(box)) {
            seen.messageArea = GetPixel(dc, msg.right - 2, msg.bottom - 2);
            seen.buttonArea = GetPixel(dc, client.right - 3, client.bottom - 3);
            ReleaseDC(box, dc);
        }
        seen.windowColour = GetSysColor(COLOR_WINDOW);
        BoxDriver::PressEscape(box);
    });
    const int answer = Show(driver);

    ASSERT_TRUE(driver.sawBox());
    // The owner is disabled while the box is up and enabled again once ShowMessageBox has
    // returned.
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    EXPECT_EQ(seen.message, kMessage);
    EXPECT_EQ(seen.ok, L"OK");
    EXPECT_EQ(seen.check, L"Don't show again");
    EXPECT_EQ(seen.checkStyle, BS_AUTOCHECKBOX);
    EXPECT_TRUE(seen.okFocused);
    EXPECT_TRUE(seen.iconVisible);
    EXPECT_GE(seen.iconColours.size(), 3u) << "the icon control shows no icon";
    // Windows 6 and later (Wine reports such a version): white message area over button face.
    EXPECT_EQ(seen.messageArea, seen.windowColour);
    EXPECT_EQ(seen.buttonArea, GetSysColor(COLOR_BTNFACE));
    // Escape on a box with a single OK button answers IDOK, the same as pressing OK.
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(BoxDriver::FindBox(), nullptr);
}

struct DismissCase {
    const char* label;
    bool tick;
    enum { Ok, Escape, Close } how;
    int answer;
    bool stored;
};

class MessageBoxDismissTest : public MessageBoxTest, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(MessageBoxDismissTest, OnlyOkWithTheTickStores)
{
    const DismissCase c = GetParam();
    BoxDriver driver([&](HWND box) {
        if (c.tick) {
            BoxDriver::Click(box, kBoxCheckBoxId);
        }
        switch (c.how) {
        case DismissCase::Ok:
            BoxDriver::Click(box, IDOK);
            break;
        case DismissCase::Escape:
            BoxDriver::PressEscape(box);
            break;
        case DismissCase::Close:
            PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
    });
    EXPECT_EQ(Show(driver), c.answer);
    DWORD value = 0, type = 0;
    const bool found = QueryStored(kTestModule, kTestLine, &value, &type);
    EXPECT_EQ(found, c.stored);
    if (c.stored) {
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(value, static_cast<DWORD>(c.answer));
    }
}

// Only OK with the tick both answers and stores 0x04000001, as a REG_DWORD of that same value.
// Escape and Close answer IDOK and store nothing, even when ticked.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxDismissTest,
    ::testing::Values(DismissCase{"ok", false, DismissCase::Ok, IDOK, false},
                      DismissCase{"ok_ticked", true, DismissCase::Ok, 0x04000001, true},
                      DismissCase{"escape", false, DismissCase::Escape, IDOK, false},
                      DismissCase{"escape_ticked", true, DismissCase::Escape, IDOK, false},
                      DismissCase{"close_ticked", true, DismissCase::Close, IDOK, false}),
    [](const ::testing::TestParamInfo<DismissCase>& info) { return std::string(info.param.label); });

TEST_F(MessageBoxTest, TickedOkIsHonouredNextTimeWithoutAWindow)
{
    BoxDriver first([&](HWND box) {
        BoxDriver::Click(box, kBoxCheckBoxId);
        BoxDriver::Click(box, IDOK);
    });
    // The first call stores its answer. The second call finds it and returns it without making a
    // window: no box is seen, it takes under a second, and the owner stays enabled.
    ASSERT_EQ(Show(first), 0x04000001);

    BoxDriver second([&](HWND box) { BoxDriver::PressEscape(box); });
    const DWORD start = GetTickCount();
    EXPECT_EQ(Show(second), 0x04000001);
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_FALSE(second.sawBox());
    EXPECT_TRUE(IsWindowEnabled(m_owner));
}

struct StoredCase {
    DWORD stored;
    bool suppresses;
};

class MessageBoxStoredTest : public MessageBoxTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(MessageBoxStoredTest, OnlyTheDontAgainBitsSuppressTheBox)
{
    WriteStoredAnswer(kTestModule, kTestLine, GetParam().stored);
    BoxDriver driver([](HWND box) { BoxDriver::PressEscape(box); });
    const int answer = Show(driver);
    EXPECT_EQ(driver.sawBox(), !GetParam().suppresses);
    EXPECT_EQ(answer, GetParam().suppresses ? static_cast<int>(GetParam().stored) : IDOK);
}

// Of the values shown, 0x04000001, 0x01000000 and 0x02000007 suppress the box and come back
// unchanged as the answer, while 1 and 0x80000001 show it again. Each suppressing value has one of
// the bits 0x01000000, 0x02000000 or 0x04000000 set.
INSTANTIATE_TEST_SUITE_P(Values, MessageBoxStoredTest,
                         ::testing::Values(StoredCase{1, false}, StoredCase{0x80000001, false},
                                           StoredCase{0x04000001, true}, StoredCase{0x01000000, true},
                                           StoredCase{0x02000007, true}));

TEST_F(MessageBoxTest, WithoutModuleNameNothingIsReadOrStored)
{
    // With moduleName null the stored answer is not read, so the box still shows, and nothing is
    // written. ReadStoredAnswer then gives 0 for an empty module or a null company name, and the
    // value stored before, unchanged, for the full identity.
    WriteStoredAnswer(kTestModule, kTestLine, 0x04000001);
    m_params.moduleName = nullptr;
    BoxDriver driver([](HWND box) {
        BoxDriver::Click(box, kBoxCheckBoxId);
        BoxDriver::Click(box, IDOK);
    });
    EXPECT_EQ(Show(driver), 0x04000001);
    EXPECT_TRUE(driver.sawBox());
    EXPECT_EQ(ReadStoredAnswer(L"", L"Vantrel", kTestLine), 0u);
    EXPECT_EQ(ReadStoredAnswer(kTestModule, nullptr, kTestLine), 0u);
    EXPECT_EQ(ReadStoredAnswer(kTestModule, L"Vantrel", kTestLine), 0x04000001u);
}

TEST_F(MessageBoxTest, TimeoutOfThousandCountsDownFromTenThenPressesOk)
{
    // A timeout of 1000 seconds still counts down in the OK caption from 10 to 1 only. The answer
    // is kBoxAnswerTimedOut combined with IDOK.
    m_params.timeoutSeconds = 1000;
    std::vector<std::wstring> captions;
    BoxDriver driver([&](HWND box) {
        HWND ok = GetDlgItem(box, IDOK);
        while (IsWindow(ok)) {
            const std::wstring text = BoxDriver::Text(ok);
            // Polling every 50 ms records each distinct caption once. The loop ends when the OK
            // button is destroyed with the box.
            if (!text.empty() && (captions.empty() || captions.back() != text)) {
                captions.push_back(text);
            }
            BoxDriver::Sleep(50);
        }
    });
    const int answer = Show(driver);
    std::vector<std::wstring> expected = {L"OK"};
    for (int n = 10; n >= 1; --n) {
        expected.push_back(L"OK = " + std::to_wstring(n));
    }
    // The caption is restored as the time-out presses the button.
    if (captions.size() == expected.size() + 1) {
        EXPECT_EQ(captions.back(), L"OK");
        captions.pop_back();
    }
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(static_cast<UINT32>(answer), kBoxAnswerTimedOut | IDOK);
}

TEST_F(MessageBoxTest, ClickInTheBoxStopsTheCountdown)
{
    m_params.timeoutSeconds = 5;
    std::wstring afterClick, later;
    BoxDriver driver([&](HWND box) {
        BoxDriver::Sleep(1200);  // one tick: "OK = 5"
        // The press goes straight to the box at client point 2,2. The caption is plain OK right
        // after it and still 1.5 s later, past the next tick.
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        afterClick = BoxDriver::Text(GetDlgItem(box, IDOK));
        BoxDriver::Sleep(1500);
        later = BoxDriver::Text(GetDlgItem(box, IDOK));
        BoxDriver::PressEscape(box);
    });
    EXPECT_EQ(Show(driver), IDOK);
    EXPECT_EQ(afterClick, L"OK");
    EXPECT_EQ(later, L"OK");
}

TEST_F(MessageBoxTest, DisabledPeriodGreysButtonsAndCloseThenRestores)
{
    // With two disabled seconds, a sample at 1 s finds OK disabled, Close greyed and " 2" after
    // the title. A sample 2.5 s later finds all three restored.
    m_params.disabledSeconds = 2;
    struct State {
        bool okEnabled = true, closeGrey = false;
        std::wstring title;
    } during, after;
    auto sample = [](HWND box, State& s) {
        s.okEnabled = IsWindowEnabled(GetDlgItem(box, IDOK)) != FALSE;
        s.closeGrey = (GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
        s.title = BoxDriver::Text(box);
    };
    BoxDriver driver([&](HWND box) {
        BoxDriver::Sleep(1000);
        sample(box, during);
        BoxDriver::Sleep(2500);
        sample(box, after);
        BoxDriver::Click(box, IDOK);
    });
    EXPECT_EQ(Show(driver), IDOK);
    EXPECT_FALSE(during.okEnabled);
    EXPECT_TRUE(during.closeGrey);
    EXPECT_EQ(during.title, std::wstring(kBoxCaption) + L" 2");
    EXPECT_TRUE(after.okEnabled);
    EXPECT_FALSE(after.closeGrey);
    EXPECT_EQ(after.title, kBoxCaption);
}

TEST_F(MessageBoxTest, OwnerDisabledBeforeTheBoxStaysDisabled)
{
    // The box must leave an owner that was already disabled as it found it, rather than enabling
    // it when it closes.
    EnableWindow(m_owner, FALSE);
    BoxDriver driver([](HWND box) { BoxDriver::PressEscape(box); });
    EXPECT_EQ(Show(driver), IDOK);
    EXPECT_TRUE(driver.sawBox());
    EXPECT_FALSE(IsWindowEnabled(m_owner));
}

TEST_F(MessageBoxTest, QuitMessageEndsTheBoxAndIsPostedAgain)
{
    const DWORD thread = GetCurrentThreadId();
    // WM_QUIT with wParam 7 ends the box's loop. The box then posts it again, so PeekMessageW
    // still finds it with the same wParam after return.
    BoxDriver driver([&](HWND) { PostThreadMessageW(thread, WM_QUIT, 7, 0); });
    Show(driver);
    EXPECT_TRUE(driver.sawBox());
    EXPECT_EQ(BoxDriver::FindBox(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(MessageBoxTest, DestroyingTheOwnerEndsTheBoxWithoutAnAnswer)
{
    // Owned windows go with their owner; the box's loop must not wait for a button then.
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> returned{false};
    bool rescued = false;
    BoxDriver driver([&](HWND) {
        PostMessageW(m_owner, WM_CLOSE, 0, 0);  // the owner's default handling destroys it
        // If ShowMessageBox has not returned within 5 s of the owner's WM_CLOSE, the driver posts
        // WM_QUIT to free the test thread. It records the rescue so the test can fail on it.
        for (int waited = 0; !returned && waited < 5000; waited += 20) {
            BoxDriver::Sleep(20);
        }
        if (!returned) {
            rescued = true;
            PostThreadMessageW(thread, WM_QUIT, 0, 0);
        }
    });
    const int answer = ShowMessageBox(m_owner, kMessage, &m_params);
    returned = true;
    driver.Stop();
    MSG msg{};
    // This removes any WM_QUIT left behind by the rescue or posted again by the box, so a later
    // message loop on this thread is not ended by it.
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);

    ASSERT_TRUE(driver.sawBox());
    EXPECT_FALSE(rescued) << "the box outlived its window";
    EXPECT_FALSE(IsWindow(m_owner));
    // The answer is -1 when the box ends because its owner went away. m_owner is cleared so
    // TearDown does not destroy a window that no longer exists.
    EXPECT_EQ(answer, -1);
    m_owner = nullptr;
}

TEST_F(MessageBoxTest, ClipboardCopyListsCaptionMessageAndButtons)
{
    BoxDriver driver([&](HWND box) {
        CopyBoxToClipboard(box);
        BoxDriver::PressEscape(box);
    });
    Show(driver);
    // Lines end in CRLF, and dashed rules separate caption, message and buttons. The button line
    // gives each control's caption followed by three spaces, the checkbox included.
    EXPECT_EQ(ReadClipboardText(), std::wstring(L"---------------------------\r\n"
                                            L"ZIVIVAREVOV OVA VIDIRAD\r\n"
                                            L"---------------------------\r\n") +
                                   kMessage +
                                   L"\r\n---------------------------\r\n"
                                   L"OK   Don't show again   \r\n"
                                   L"---------------------------\r\n");
}

struct ReportCall {
    std::wstring text;
    UINT32 userData = 0;
    int calls = 0;
};
// The report lambda has no captures, so it records into this global, which the test clears first.
ReportCall g_report;

TEST_F(MessageBoxTest, CustomButtonsAndReportButton)
{
    g_report = {};
    // Custom buttons come as one newline-separated string, and '&' stays in the caption text. With
    // custom buttons there is no OK, and Close is greyed.
    lstrcpynW(m_params.customButtons, L"&Retry later\nGive up", kBoxTextChars);
    m_params.reportFunction = [](LPCWSTR text, UINT32 userData) {
        g_report.text = text;
        g_report.userData = userData;
        ++g_report.calls;
    };
    m_params.reportUserData = 1234;
    struct {
        std::wstring first, second, report;
        bool closeGrey = false, openAfterReport = false, noOk = false;
    } seen;
    BoxDriver driver([&](HWND box) {
        seen.first = BoxDriver::Text(GetDlgItem(box, kBoxFirstCustomButtonId));
        seen.second = BoxDriver::Text(GetDlgItem(box, kBoxFirstCustomButtonId + 1));
        seen.report = BoxDriver::Text(GetDlgItem(box, kBoxReportButtonId));
        seen.noOk = GetDlgItem(box, IDOK) == nullptr;
        seen.closeGrey = (GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
        // Report calls reportFunction once with the message and reportUserData and leaves the box
        // open. A custom button answers with its own control id.
        BoxDriver::Click(box, kBoxReportButtonId);
        BoxDriver::Sleep(100);
        seen.openAfterReport = IsWindow(box) != FALSE;
        BoxDriver::Click(box, kBoxFirstCustomButtonId + 1);
    });
    EXPECT_EQ(Show(driver), kBoxFirstCustomButtonId + 1);
    EXPECT_EQ(seen.first, L"&Retry later");
    EXPECT_EQ(seen.second, L"Give up");
    EXPECT_EQ(seen.report, L"Re&port");
    EXPECT_TRUE(seen.noOk);
    EXPECT_TRUE(seen.closeGrey);
    EXPECT_TRUE(seen.openAfterReport);
    EXPECT_EQ(g_report.calls, 1);
    EXPECT_EQ(g_report.text, kMessage);
    EXPECT_EQ(g_report.userData, 1234u);
}

TEST_F(MessageBoxTest, StringTableGivesMessageCustomButtonsAndReportCaption)
{
    // Ids of msgbox_strings.rc; the four captions together are longer than one caption may be.
    m_params.stringModule = GetModuleHandleW(nullptr);
    // 701 and 702 are string ids in this executable's resources. The message is also resolved from
    // the table, through MAKEINTRESOURCEW(700).
    m_params.customButtonsId = 701;
    m_params.reportCaptionId = 702;
    m_params.reportFunction = [](LPCWSTR, UINT32) {};
    std::wstring message;
    std::vector<std::wstring> buttons;
    BoxDriver driver([&](HWND box) {
        message = BoxDriver::Text(GetDlgItem(box, kBoxMessageId));
        for (int id = kBoxFirstCustomButtonId; id < kBoxFirstCustomButtonId + 4; ++id) {
            buttons.push_back(BoxDriver::Text(GetDlgItem(box, id)));
        }
        buttons.push_back(BoxDriver::Text(GetDlgItem(box, kBoxReportButtonId)));
        // The first button ends a box that lost its fourth one instead of leaving it up.
        const bool hasFourth = GetDlgItem(box, kBoxFirstCustomButtonId + 3) != nullptr;
        BoxDriver::Click(box, kBoxFirstCustomButtonId + (hasFourth ? 3 : 0));
    });
    const int answer = ShowMessageBox(m_owner, MAKEINTRESOURCEW(700), &m_params);
    driver.Stop();
    EXPECT_EQ(answer, kBoxFirstCustomButtonId + 3);
    EXPECT_EQ(message, L"The message from the string table.\nIts second line.");
    EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Keep the fan settings as they are now",
                                                  L"Hand both fans back to the driver",
                                                  L"Show the current readings again", L"End the program",
                                                  L"Send a re&port"}));
}

TEST_F(MessageBoxTest, UserCaptionsReplaceTheTableButNotTheReportCaption)
{
    // With useUserCaptions set, userCaptions replace the OK and checkbox captions. The report
    // button still takes reportCaption, not the kCaptionReport entry.
    m_params.useUserCaptions = 1;
    lstrcpynW(m_params.userCaptions[kCaptionOk], L"Fine", kBoxTextChars);
    lstrcpynW(m_params.userCaptions[kCaptionDontShowAgain], L"Never again", kBoxTextChars);
    lstrcpynW(m_params.userCaptions[kCaptionReport], L"User report", kBoxTextChars);
    lstrcpynW(m_params.reportCaption, L"Own report", kBoxTextChars);
    m_params.reportFunction = [](LPCWSTR, UINT32) {};
    std::wstring ok, check, report;
    BoxDriver driver([&](HWND box) {
        ok = BoxDriver::Text(GetDlgItem(box, IDOK));
        check = BoxDriver::Text(GetDlgItem(box, kBoxCheckBoxId));
        report = BoxDriver::Text(GetDlgItem(box, kBoxReportButtonId));
        BoxDriver::Click(box, IDOK);
    });
    EXPECT_EQ(Show(driver), IDOK);
    EXPECT_EQ(ok, L"Fine");
    EXPECT_EQ(check, L"Never again");
    EXPECT_EQ(report, L"Own report");
}

TEST_F(MessageBoxTest, CustomButtonTextFillingItsWholeFieldEndsInsideIt)
{
    // No terminator in the field; the next field's bytes read as "BB" if the text ran on.
    std::fill(std::begin(m_params.customButtons), std::end(m_params.customButtons), L'A');
    // The field is all 'A' except for a final "\n", "C", "D". The second button reads "C", so
    // without a terminator the text stops one character short of the field's end.
    m_params.customButtons[kBoxTextChars - 3] = L'\n';
    m_params.customButtons[kBoxTextChars - 2] = L'C';
    m_params.customButtons[kBoxTextChars - 1] = L'D';
    m_params.reportCaptionId = 0x00420042;
    std::wstring second;
    BoxDriver driver([&](HWND box) {
        second = BoxDriver::Text(GetDlgItem(box, kBoxFirstCustomButtonId + 1));
        BoxDriver::Click(box, kBoxFirstCustomButtonId + 1);
    });
    EXPECT_EQ(Show(driver), kBoxFirstCustomButtonId + 1);
    EXPECT_EQ(second, L"C");
}

TEST_F(MessageBoxTest, BoxGoesToTheGivenPosition)
{
    // x and y place the top-left corner of the box's window rectangle exactly, in screen
    // coordinates.
    m_params.x = 37;
    m_params.y = 53;
    RECT rc{};
    BoxDriver driver([&](HWND box) {
        GetWindowRect(box, &rc);
        BoxDriver::PressEscape(box);
    });
    Show(driver);
    EXPECT_EQ(rc.left, 37);
    EXPECT_EQ(rc.top, 53);
}

// The real identity: whatever the prefix holds for it is put back afterwards.
class DisclaimerBoxTest : public MessageBoxTest {
protected:
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        // The disclaimer's real value is saved before it is deleted, so the test starts with no
        // stored answer. Only the value, not m_type, is written back in TearDown.
        m_hadValue = QueryStored(kDisclaimerModuleName, kDisclaimerLineNumber, &m_value, &m_type);
        DeleteStored(kDisclaimerModuleName, kDisclaimerLineNumber);
    }
    void TearDown() override
    {
        DeleteStored(kDisclaimerModuleName, kDisclaimerLineNumber);
        if (m_hadValue) {
            WriteStoredAnswer(kDisclaimerModuleName, kDisclaimerLineNumber, m_value);
        }
        MessageBoxTest::TearDown();
    }
    bool m_hadValue = false;
    DWORD m_value = 0, m_type = 0;
};

TEST_F(DisclaimerBoxTest, ShowsTheNoticeCentredOnTheMaximisedArea)
{
    RECT ownerRect{};
    GetWindowRect(m_owner, &ownerRect);
    std::wstring message;
    RECT rc{};
    BoxDriver driver([&](HWND box) {
        message = BoxDriver::Text(GetDlgItem(box, kBoxMessageId));
        GetWindowRect(box, &rc);
        BoxDriver::Click(box, kBoxCheckBoxId);
        BoxDriver::Click(box, IDOK);
    });
    EXPECT_EQ(ShowDisclaimerBox(m_owner, ownerRect), 0x04000001);
    driver.Stop();
    const std::u16string_view expected = DisclaimerText();
    EXPECT_EQ(message, std::wstring(expected.begin(), expected.end()));
    // The expected position centres the owner's 500x400 size on the maximised area. For example,
    // with SM_CXMAXIMIZED at 1936 the left edge is (1936 - 500) / 2 = 718.
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXMAXIMIZED) - 500) / 2);
    EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYMAXIMIZED) - 400) / 2);
    EXPECT_EQ(ReadStoredAnswer(kDisclaimerModuleName, L"Vantrel", kDisclaimerLineNumber), 0x04000001u);
    // This pins the exact value name made for the disclaimer identity, so any change to how
    // StoredAnswerValueName builds it shows up here.
    EXPECT_EQ(StoredAnswerValueName(kDisclaimerModuleName, kDisclaimerLineNumber),
              L"k76mCNQIUHtNLtxbvPJRJ5o5512345");
}

}  // namespace
