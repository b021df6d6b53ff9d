#pragma once
// A notification-area icon: a hidden callback window, the records of the icons
// added to the shell, and one virtual call per mouse event on an icon. Derived
// classes override the events they react to.

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <functional>
#include <list>

#include "controls/SysTrayWnd.h"

// The record handed to the shell is the full (Vista and later) NOTIFYICONDATAW of a
// 32-bit process. The shell reads cbSize bytes of it, so cbSize must never exceed
// the record this program allocates.
constexpr DWORD kTrayIconRecordSize = 956;
static_assert(sizeof(NOTIFYICONDATAW) == kTrayIconRecordSize,
              "the icon record must be exactly the 956-byte NOTIFYICONDATAW");
static_assert(offsetof(NOTIFYICONDATAW, hBalloonIcon) + sizeof(HICON) == kTrayIconRecordSize,
              "the icon record must end with hBalloonIcon");

// How the tray object talks to the notification area. The program uses
// Shell_NotifyIconW; tests pass a recorder.
using TrayNotifier = std::function<BOOL(DWORD message, NOTIFYICONDATAW* record)>;

class CSysTrayIcon {
public:
    // Creates the hidden callback window. Without a window (creation failed) the
    // shell refuses every record, and the program runs without its icon.
    explicit CSysTrayIcon(TrayNotifier notifier = ::Shell_NotifyIconW);
    // Removes every icon still shown, then destroys the window.
    virtual ~CSysTrayIcon();

    CSysTrayIcon(const CSysTrayIcon&) = delete;
    CSysTrayIcon& operator=(const CSysTrayIcon&) = delete;

    // Prepares the record of icon 1 with `icon` (not shown yet). True when the record
    // exists afterwards: an existing record is kept as it is. False for a null icon
    // or when memory is short.
    bool AddIcon(HICON icon);
    // Shows the icon `id` (adds it to the shell the first time, modifies it after);
    // nothing when there is no such record.
    void ShowIcon(UINT id);
    // Takes the icon `id` out of the shell and drops its record. The shell's answer;
    // 0 when there is no such record.
    BOOL RemoveIcon(UINT id);

    // The record of icon `id`, or null. Valid until that icon is removed.
    const NOTIFYICONDATAW* FindIcon(UINT id) const noexcept;
    std::size_t GetIconCount() const noexcept { return m_icons.size(); }
    HWND GetSafeHwnd() const noexcept { return m_wnd.GetSafeHwnd(); }

    // A new taskbar has no icons: adds every shown icon again, as it was.
    void OnTaskbarCreated();

    // Mouse events on an icon: the icon's id and the cursor in screen coordinates.
    virtual void OnTrayLButtonDown(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayRButtonDown(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayMButtonDown(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayLButtonUp(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayRButtonUp(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayMButtonUp(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayLButtonDblClk(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayRButtonDblClk(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayMButtonDblClk(UINT /*id*/, int /*x*/, int /*y*/) {}
    virtual void OnTrayMouseMove(UINT /*id*/, int /*x*/, int /*y*/) {}

private:
    struct IconRecord {
        NOTIFYICONDATAW data;
        // Whether the shell holds the icon: a failed add is retried by the next
        // ShowIcon, not turned into a modify of an icon the shell never had.
        bool inShell;
    };

    const IconRecord* Find(UINT id) const noexcept;
    IconRecord* Find(UINT id) noexcept;
    BOOL Notify(DWORD message, NOTIFYICONDATAW& record) const;

    CSysTrayWnd m_wnd;
    std::list<IconRecord> m_icons;
    TrayNotifier m_notify;
};
