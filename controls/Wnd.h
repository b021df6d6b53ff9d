#pragma once
// The base of every control class: attaches a C++ object to a window, either a
// control that a dialog template created or a window the object creates itself,
// through the platform's own subclassing (SetWindowSubclass), so it chains with any
// other subclass and keeps no previous window procedure of its own. Each derived
// class has one HandleMessage switch that calls named handlers; what it does not
// handle goes on to the next procedure in the chain (`Default`).

#include <windows.h>
#include <commctrl.h>

#include <string>

class CWnd {
public:
    CWnd() noexcept = default;
    // Detaches from a window that outlives the object; destroys a window it created.
    virtual ~CWnd();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Attaches this object to the dialog's child control `id`. False when there is
    // no such control or it is already attached to an object.
    bool SubclassDlgItem(int id, HWND parent);
    bool SubclassWindow(HWND hwnd);
    // Detaches without destroying the window.
    void UnsubclassWindow() noexcept;

    // Creates a window of a plain class (default processing only) owned by this
    // object and attaches to it. The object destroys it when it goes.
    bool CreateEx(DWORD exStyle, const wchar_t* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu);
    void DestroyWindow() noexcept;

    // The object attached to `hwnd` through this layer, or null.
    static CWnd* FromHandle(HWND hwnd) noexcept;

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    HWND GetParent() const noexcept { return ::GetParent(m_hWnd); }
    int GetDlgCtrlID() const noexcept { return ::GetDlgCtrlID(m_hWnd); }
    std::wstring GetWindowText() const;
    void SetWindowText(const wchar_t* text) const noexcept { ::SetWindowTextW(m_hWnd, text); }
    // Nothing without a window: InvalidateRect(NULL) would redraw the whole desktop.
    void Invalidate(bool erase = true) const noexcept
    {
        if (m_hWnd) {
            ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
        }
    }
    RECT GetClientRect() const noexcept;
    // Changes the style bits; `frameFlags` other than 0 also runs SetWindowPos with
    // them so that a frame change is drawn.
    void ModifyStyle(DWORD remove, DWORD add, UINT frameFlags = 0) const noexcept;
    void ModifyStyleEx(DWORD remove, DWORD add, UINT frameFlags = 0) const noexcept;

    // Owner-drawn controls: the parent dialog hands WM_DRAWITEM for this control back
    // to it (one mechanism for every owner-drawn control).
    virtual void DrawItem(const DRAWITEMSTRUCT& item);

protected:
    // Runs once the object is attached to an existing control.
    virtual void PreSubclassWindow() {}
    // Returns false for messages the class does not handle; `result` is the message's
    // return value when it does.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // What the window would do without this class: the next subclass or the window's
    // own procedure. Only valid while a message of this window is being handled.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) const noexcept
    {
        return ::DefSubclassProc(m_hWnd, message, wParam, lParam);
    }
    // The window is going away (WM_NCDESTROY); the object is already detached.
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR refData);
    bool Attach(HWND hwnd) noexcept;

    bool m_bOwnsWindow = false;
};
