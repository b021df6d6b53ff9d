/*
 * Tests the dialog base class's modal loop: each way it ends, how handler results are returned,
 * pre-translation, disabling of the owner, and waiting on kernel objects beside messages.
 * ProbeDialog exposes hooks that run from OnInitDialog and PreTranslateMessage, and counters for
 * what reached it. Each test sets the hooks and runs the dialog through RunModal. RunModal arms a
 * thread timer as a watchdog and empties the queue afterwards. The test then checks the returned
 * result and the counters.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/Dialog.h"
#include "tests/win32/dialog/DialogTest.h"

namespace {

constexpr UINT kProbeMessage = WM_APP + 1;    // answered with 42
constexpr UINT kDestroyMessage = WM_APP + 2;  // destroys the window without EndDialog
// An arbitrary value returned for WM_QUERYDRAGICON, so the test can tell the answer came from this
// handler.
constexpr LRESULT kDragIcon = 0x1234;

class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(IDD_TEST_DIALOG) {}

    std::function<void(ProbeDialog&)> onInit;      // runs inside OnInitDialog
    std::function<bool(const MSG&)> preTranslate;  // true swallows the message
    int destroyCount = 0;
    int probes = 0;  // kProbeMessage received

    HWND Hwnd() const { return m_hWnd; }
    HWND Edit() const { return GetDlgItem(IDC_TEST_EDIT); }
    using CDialog::EndDialog;

protected:
    // The hook runs before the loop starts, so anything it posts is handled by the loop, and an
    // EndDialog here ends the dialog before any message is pumped.
    BOOL OnInitDialog() override
    {
        if (onInit) onInit(*this);
        return TRUE;
    }
    void OnDestroy() override { ++destroyCount; }
    // With no hook set, every message goes on to the dialog.
    bool PreTranslateMessage(MSG* msg) override { return preTranslate && preTranslate(*msg); }
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message) {
        case kProbeMessage:
            ++probes;
            result = 42;
            return true;
        // Destroys the window without EndDialog; the test for this path expects DoModal to return
        // -1 and OnDestroy to run once.
        case kDestroyMessage:
            ::DestroyWindow(m_hWnd);
            return true;
        case WM_QUERYDRAGICON:
            result = kDragIcon;
            return true;
        default:
            // Messages not handled here keep the base class's behaviour; WM_CLOSE, IDOK and Esc
            // depend on it.
            return CDialog::HandleMessage(message, wParam, lParam, result);
        }
    }
};

// Global because a timer callback receives no pointer of the caller's; RunModal clears it before
// each run.
bool g_watchdogFired = false;

void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    // The modal loop dispatches thread timers too: asking the thread to quit gets a
    // loop that would wait forever out of GetMessage.
    g_watchdogFired = true;
    ::PostQuitMessage(0);
}

struct ModalRun {
    INT_PTR result = 0;
    bool watchdogFired = false;
    // Set when a WM_QUIT was still in the queue after DoModal returned.
    bool quitLeftPending = false;
};

// Arms a 5000 ms thread timer before DoModal and kills it afterwards. It then removes every
// pending message, noting any WM_QUIT. The queue is therefore empty for the next case in a loop.
ModalRun RunModal(ProbeDialog& dialog, HWND owner = nullptr)
{
    g_watchdogFired = false;
    // With no window and id 0, SetTimer returns a new id, and KillTimer needs that id.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 5000, Watchdog);
    ModalRun run;
    run.result = dialog.DoModal(owner);
    ::KillTimer(nullptr, timer);
    run.watchdogFired = g_watchdogFired;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) run.quitLeftPending = true;
    }
    return run;
}

TEST(DialogTest, EveryWayOutEndsTheLoopAndDestroysTheWindowOnce)
{
    const struct {
        const char* name;
        std::function<void(ProbeDialog&)> onInit;
        INT_PTR expected;
        bool quitLeftPending;
    } cases[] = {
        {"EndDialog during initialisation", [](ProbeDialog& d) { d.EndDialog(IDOK); }, IDOK, false},
        {"Esc in the edit box",
         [](ProbeDialog& d) { ::PostMessageW(d.Edit(), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL, false},
        {"WM_CLOSE", [](ProbeDialog& d) { ::PostMessageW(d.Hwnd(), WM_CLOSE, 0, 0); }, IDCANCEL, false},
        {"IDOK command", [](ProbeDialog& d) { ::PostMessageW(d.Hwnd(), WM_COMMAND, IDOK, 0); }, IDOK, false},
        {"destroyed without EndDialog",
         [](ProbeDialog& d) { ::PostMessageW(d.Hwnd(), kDestroyMessage, 0, 0); }, -1, false},
        // The quit request is left for an outer loop.
        {"the thread asked to quit", [](ProbeDialog&) { ::PostQuitMessage(7); }, -1, true},
    };
    // Each case uses a fresh dialog. Each must end before the watchdog fires, return the expected
    // result, leave WM_QUIT only when the thread asked to quit, run OnDestroy once and end with a
    // null handle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDialog dialog;
        dialog.onInit = c.onInit;
        const ModalRun run = RunModal(dialog);
        EXPECT_FALSE(run.watchdogFired) << "the modal loop did not end";
        EXPECT_EQ(run.result, c.expected);
        EXPECT_EQ(run.quitLeftPending, c.quitLeftPending);
        EXPECT_EQ(dialog.destroyCount, 1);
        EXPECT_EQ(dialog.Hwnd(), nullptr);
    }
}

TEST(DialogTest, HandledMessagesAnswerWithTheHandlersResult)
{
    ProbeDialog dialog;
    LRESULT probe = 0;
    LRESULT dragIcon = 0;
    dialog.onInit = [&](ProbeDialog& d) {
        // Through DWLP_MSGRESULT for ordinary messages, directly for the few that
        // return their value from the dialog procedure.
        probe = ::SendMessageW(d.Hwnd(), kProbeMessage, 0, 0);
        // WM_QUERYDRAGICON takes its answer from the dialog procedure's return value, unlike
        // kProbeMessage, so both ways of returning a result are covered.
        dragIcon = ::SendMessageW(d.Hwnd(), WM_QUERYDRAGICON, 0, 0);
        d.EndDialog(IDOK);
    };
    RunModal(dialog);
    EXPECT_EQ(probe, 42);
    EXPECT_EQ(dragIcon, kDragIcon);
}

TEST(DialogTest, PreTranslationSeesMessagesBeforeTheDialog)
{
    ProbeDialog dialog;
    int escapesSeen = 0;
    // Returning true for the Esc key-down stops it before the dialog's own processing.
    dialog.preTranslate = [&](const MSG& msg) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            ++escapesSeen;
            return true;  // swallowed: the dialog never sees it
        }
        return false;
    };
    dialog.onInit = [](ProbeDialog& d) {
        ::PostMessageW(d.Edit(), WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(d.Hwnd(), WM_COMMAND, IDOK, 0);
    };
    const ModalRun run = RunModal(dialog);
    EXPECT_EQ(escapesSeen, 1);
    // Both messages are posted and the Esc comes first. Had it reached the dialog, the dialog
    // would have ended with IDCANCEL, so IDOK shows the Esc was swallowed.
    EXPECT_EQ(run.result, IDOK);
}

TEST(DialogTest, OwnerIsDisabledWhileTheDialogRuns)
{
    // A hidden popup STATIC window serves as the owner; the hook reads its state from inside the
    // running dialog.
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    ProbeDialog dialog;
    BOOL enabledDuring = TRUE;
    HWND ownerSeen = nullptr;
    dialog.onInit = [&](ProbeDialog& d) {
        enabledDuring = ::IsWindowEnabled(owner);
        ownerSeen = ::GetWindow(d.Hwnd(), GW_OWNER);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(RunModal(dialog, owner).result, IDCANCEL);
    EXPECT_EQ(ownerSeen, owner);
    EXPECT_FALSE(enabledDuring);
    // After DoModal returns, the owner is enabled again.
    EXPECT_TRUE(::IsWindowEnabled(owner));
    ::DestroyWindow(owner);
}

// A dialog whose modal loop also waits on one kernel object.
class WaitingDialog : public ProbeDialog {
public:
    // Null means there is nothing to wait on; in that case, and when capacity is 0, no handle is
    // given to the loop.
    HANDLE waitable = nullptr;
    int asked = 0;  // passes of the loop that asked for the handles
    std::vector<HANDLE> signalled;
    std::function<void(WaitingDialog&)> onSignalled;

protected:
    // The loop asks for handles on its passes and this returns how many were written, never more
    // than capacity; each call is counted in asked.
    DWORD GetWaitableHandles(HANDLE* handles, DWORD capacity) override
    {
        ++asked;
        if (waitable == nullptr || capacity == 0) {
            return 0;
        }
        handles[0] = waitable;
        return 1;
    }
    // The loop reports a signalled handle here; the hook decides whether to end the dialog or stop
    // waiting.
    void OnWaitableSignalled(HANDLE handle) override
    {
        signalled.push_back(handle);
        if (onSignalled) onSignalled(*this);
    }
};

TEST(DialogTest, ModalLoopWaitsOnHandlesBesideMessages)
{
    // Signalled from another thread while nothing is queued: the loop wakes for it.
    {
        WaitingDialog dialog;
        // A manual-reset event stays signalled once set, so the handler must end the dialog or
        // take the handle away; the test expects it to be reported just once.
        const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        dialog.waitable = event;
        std::thread setter([event] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::SetEvent(event);
        });
        dialog.onSignalled = [](WaitingDialog& d) { d.EndDialog(IDOK); };
        const ModalRun run = RunModal(dialog);
        setter.join();
        EXPECT_FALSE(run.watchdogFired);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(dialog.signalled, std::vector<HANDLE>{event});
        // The event is set 100 ms after start; a loop that polled instead of waiting would ask for
        // handles far more than five times.
        EXPECT_LE(dialog.asked, 5) << "the loop spun instead of waiting";
        ::CloseHandle(event);
    }
    // Messages go on being handled while the handle waits; once dealt with, the
    // handle is no longer waited on and the dialog runs on.
    {
        WaitingDialog dialog;
        const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        dialog.waitable = event;
        std::thread poster;
        // The thread is started from OnInitDialog so the window handle exists. It posts five
        // probes 20 ms apart, sets the event, then 50 ms later posts one more probe and IDOK.
        dialog.onInit = [&](ProbeDialog& d) {
            const HWND hwnd = d.Hwnd();
            poster = std::thread([hwnd, event] {
                for (int i = 0; i < 5; ++i) {
                    ::PostMessageW(hwnd, kProbeMessage, 0, 0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                ::SetEvent(event);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ::PostMessageW(hwnd, kProbeMessage, 0, 0);
                ::PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
            });
        };
        // Clearing waitable makes the next request return no handles, so the event, still set, is
        // not reported a second time.
        dialog.onSignalled = [](WaitingDialog& d) { d.waitable = nullptr; };
        const ModalRun run = RunModal(dialog);
        poster.join();
        EXPECT_FALSE(run.watchdogFired);
        EXPECT_EQ(run.result, IDOK);
        // Five probes before the signal and one after it makes 6; all of them reached the handler.
        EXPECT_EQ(dialog.probes, 6);
        EXPECT_EQ(dialog.signalled, std::vector<HANDLE>{event});
        ::CloseHandle(event);
    }
    // A handle that is no longer valid leaves the loop waiting for messages rather
    // than spinning.
    {
        WaitingDialog dialog;
        // The handle is closed before the dialog sees it, so it no longer refers to an event.
        const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ::CloseHandle(event);
        dialog.waitable = event;
        std::thread poster;
        dialog.onInit = [&](ProbeDialog& d) {
            const HWND hwnd = d.Hwnd();
            poster = std::thread([hwnd] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ::PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
            });
        };
        const ModalRun run = RunModal(dialog);
        poster.join();
        EXPECT_FALSE(run.watchdogFired);
        EXPECT_EQ(run.result, IDOK);
        // The closed handle is never reported as signalled. Over the 200 ms before IDOK the loop
        // asked for handles at most ten times, so it did not spin.
        EXPECT_TRUE(dialog.signalled.empty());
        EXPECT_LE(dialog.asked, 10) << "the loop spun on the bad handle";
    }
}

}  // namespace
