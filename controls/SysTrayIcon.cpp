#include "controls/SysTrayIcon.h"

#include <cwchar>
#include <iterator>
#include <new>
#include <utility>

namespace {

// The program shows one icon.
constexpr UINT kIconId = 1;
constexpr UINT kShownFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
constexpr wchar_t kTip[] = L"Vantrel ZEV Ovu Zizorev";
static_assert(sizeof(kTip) <= sizeof(NOTIFYICONDATAW::szTip), "the tip must fit its field");

}  // namespace

CSysTrayIcon::CSysTrayIcon(TrayNotifier notifier) : m_notify(std::move(notifier))
{
    m_wnd.Create(this);
}

CSysTrayIcon::~CSysTrayIcon()
{
    while (!m_icons.empty()) {
        RemoveIcon(m_icons.front().data.uID);
    }
}

BOOL CSysTrayIcon::Notify(DWORD message, NOTIFYICONDATAW& record) const
{
    return m_notify ? m_notify(message, &record) : FALSE;
}

const CSysTrayIcon::IconRecord* CSysTrayIcon::Find(UINT id) const noexcept
{
    for (const IconRecord& record : m_icons) {
        if (record.data.uID == id) {
            return &record;
        }
    }
    return nullptr;
}

CSysTrayIcon::IconRecord* CSysTrayIcon::Find(UINT id) noexcept
{
    return const_cast<IconRecord*>(std::as_const(*this).Find(id));
}

const NOTIFYICONDATAW* CSysTrayIcon::FindIcon(UINT id) const noexcept
{
    const IconRecord* record = Find(id);
    return record ? &record->data : nullptr;
}

bool CSysTrayIcon::AddIcon(HICON icon)
{
    if (Find(kIconId)) {
        return true;
    }
    if (!icon) {
        return false;
    }
    IconRecord record{};
    record.data.cbSize = kTrayIconRecordSize;
    record.data.hWnd = m_wnd.GetSafeHwnd();
    record.data.uID = kIconId;
    record.data.uFlags = 0;
    record.data.uCallbackMessage = UM_TRAY_CALLBACK;
    record.data.hIcon = icon;
    std::wcsncpy(record.data.szTip, kTip, std::size(record.data.szTip) - 1);
    record.inShell = false;
    try {
        m_icons.push_back(record);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CSysTrayIcon::ShowIcon(UINT id)
{
    IconRecord* record = Find(id);
    if (!record) {
        return;
    }
    record->data.uFlags = kShownFlags;
    // A failed show is not reported: the program runs without its icon until the
    // next show or a new taskbar adds it.
    if (record->inShell) {
        Notify(NIM_MODIFY, record->data);
    } else {
        record->inShell = Notify(NIM_ADD, record->data) != FALSE;
    }
}

BOOL CSysTrayIcon::RemoveIcon(UINT id)
{
    IconRecord* record = Find(id);
    if (!record) {
        return FALSE;
    }
    record->data.uFlags = 0;
    const BOOL removed = Notify(NIM_DELETE, record->data);
    m_icons.remove_if([record](const IconRecord& each) { return &each == record; });
    return removed;
}

void CSysTrayIcon::OnTaskbarCreated()
{
    for (IconRecord& record : m_icons) {
        if (record.data.uFlags == 0) {
            continue;  // prepared, never shown
        }
        // A restarted shell holds none of our icons. One that still holds this icon
        // (the announcement came twice) refuses the add; the icon is there, which a
        // modify confirms, so nothing is shown twice.
        record.inShell = Notify(NIM_ADD, record.data) != FALSE || Notify(NIM_MODIFY, record.data) != FALSE;
    }
}
