#pragma once
// The small window layer the program is built on: a dialog created from a template
// and run modally in its own message loop (so PreTranslateMessage sees every message
// first), with one HandleMessage switch per class that calls named handlers.

#include <windows.h>

#include "controls/Wnd.h"

class CDialog {
public:
    explicit CDialog(UINT templateId) noexcept : m_templateId(templateId) {}
    virtual ~CDialog();

    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the dialog, runs it until EndDialog, destroys it; returns the value
    // given to EndDialog, or -1 when the dialog could not be created or ended some
    // other way (destroyed, or the thread asked to quit).
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates the dialog without a loop of its own (for hosts that pump their own
    // messages, such as tests). False when it could not be created.
    bool Create(HWND owner = nullptr);

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    HWND GetDlgItem(int id) const noexcept { return ::GetDlgItem(m_hWnd, id); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnDestroy() {}
    // Return true from the pre-translation to swallow the message.
    virtual bool PreTranslateMessage(MSG*) { return false; }
    // Kernel objects the modal loop waits on beside the messages: it asks for them
    // afresh before each wait (at most `capacity`), and when one is signalled calls
    // OnWaitableSignalled with it, which must deal with it (or the loop wakes at once
    // again).
    virtual DWORD GetWaitableHandles(HANDLE* /*handles*/, DWORD /*capacity*/) { return 0; }
    virtual void OnWaitableSignalled(HANDLE) {}

    // One switch per class; returns false for messages the class does not handle.
    // `result` is the message's return value when handled. The base hands
    // WM_DRAWITEM back to the owner-drawn control that asked for it.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Ends the modal loop after the current message; the window is destroyed then.
    void EndDialog(INT_PTR result) noexcept;
    bool IsEnding() const noexcept { return m_ending; }

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RunModalLoop();
    void DispatchModalMessage(MSG& msg);

    UINT m_templateId;
    bool m_ending = false;
    INT_PTR m_modalResult = -1;
};
