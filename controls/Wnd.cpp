/*
 * Implements CWnd on SetWindowSubclass, storing the object pointer as the subclass reference data
 * under one fixed id, so FromHandle and SubclassProc recover the object from the window alone.
 * SubclassWindow and CreateEx both attach through Attach; CreateEx also marks the window owned.
 * Each message passes through HandleMessage, then DefSubclassProc. WM_NCDESTROY detaches and
 * disowns the object before PostNcDestroy, so the destructor meets only windows still attached.
 */
#include "controls/Wnd.h"

#include <vector>

namespace {

// One subclass id for the whole layer: a window carries at most one CWnd.
constexpr UINT_PTR kSubclassId = 0x56414E54;  // 'VANT'
constexpr wchar_t kPlainClassName[] = L"VantrelPlainWnd";

// A class with default processing only; CreateEx attaches the object right after
// creation, so the class needs nothing of its own.
ATOM RegisterPlainClass()
{
    // The static is initialised once, and a failed registration is kept as 0, so every later
    // CreateEx returns false.
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPlainClassName;
        return ::RegisterClassExW(&wc);
    }();
    return atom;
}

}  // namespace

CWnd::~CWnd()
{
    if (m_bOwnsWindow) {
        DestroyWindow();
    } else {
        UnsubclassWindow();
    }
}

bool CWnd::Attach(HWND hwnd) noexcept
{
    // Refuses a window that already carries an object of this layer, and an object that already
    // has a window: one object per window, one window per object.
    if (!hwnd || m_hWnd || FromHandle(hwnd)) {
        return false;
    }
    if (!::SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        return false;
    }
    m_hWnd = hwnd;
    return true;
}

bool CWnd::SubclassDlgItem(int id, HWND parent)
{
    return SubclassWindow(::GetDlgItem(parent, id));
}

bool CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd)) {
        return false;
    }
    PreSubclassWindow();
    return true;
}

void CWnd::UnsubclassWindow() noexcept
{
    if (m_hWnd) {
        ::RemoveWindowSubclass(m_hWnd, SubclassProc, kSubclassId);
        m_hWnd = nullptr;
    }
    m_bOwnsWindow = false;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu)
{
    if (m_hWnd || !RegisterPlainClass()) {
        return false;
    }
    const HWND hwnd = ::CreateWindowExW(exStyle, kPlainClassName, title, style, x, y, width, height, parent, menu,
                                        ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        return false;
    }
    // Only SetWindowSubclass can fail here, since the window is new and m_hWnd was checked above;
    // the window is destroyed so it does not outlive the failed call.
    if (!Attach(hwnd)) {
        ::DestroyWindow(hwnd);
        return false;
    }
    m_bOwnsWindow = true;
    return true;
}

void CWnd::DestroyWindow() noexcept
{
    if (m_hWnd) {
        // WM_NCDESTROY detaches the object.
        ::DestroyWindow(m_hWnd);
    }
    // When WM_NCDESTROY already detached the object, m_hWnd is null and this only clears the
    // ownership flag.
    UnsubclassWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) noexcept
{
    DWORD_PTR refData = 0;
    if (!hwnd || !::GetWindowSubclass(hwnd, SubclassProc, kSubclassId, &refData)) {
        return nullptr;
    }
    return reinterpret_cast<CWnd*>(refData);
}

std::wstring CWnd::GetWindowText() const
{
    const int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0) {
        return {};
    }
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    // The length can exceed what is actually copied, so the string is cut to the count returned;
    // the buffer's extra element holds the terminating null.
    const int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

RECT CWnd::GetClientRect() const noexcept
{
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    return rc;
}

void CWnd::ModifyStyle(DWORD remove, DWORD add, UINT frameFlags) const noexcept
{
    const auto style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~remove) | add));
    // A frame change set in the style is drawn only after SetWindowPos, such as with
    // SWP_FRAMECHANGED; the fixed flags keep position, size, Z order and activation.
    if (frameFlags) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | frameFlags);
    }
}

void CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT frameFlags) const noexcept
{
    const auto style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>((style & ~remove) | add));
    if (frameFlags) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | frameFlags);
    }
}

void CWnd::DrawItem(const DRAWITEMSTRUCT&) {}

bool CWnd::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR refData)
{
    auto* self = reinterpret_cast<CWnd*>(refData);
    // Default processing runs first, then the subclass is removed and the fields cleared, with
    // PostNcDestroy last so nothing afterwards uses self.
    if (message == WM_NCDESTROY) {
        // Detach before the window is gone so the object never holds a dead handle.
        const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        ::RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
        self->m_hWnd = nullptr;
        self->m_bOwnsWindow = false;
        self->PostNcDestroy();
        return result;
    }
    LRESULT result = 0;
    // A handled message never reaches the next procedure in the chain.
    if (self->HandleMessage(message, wParam, lParam, result)) {
        return result;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}
