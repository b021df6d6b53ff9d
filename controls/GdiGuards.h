#pragma once
// Scope guards for device contexts and their selections: whatever a paint path
// selects or opens is put back or closed when the scope ends, on every path.

#include <windows.h>

#include <utility>

// Selects an object into a DC and selects the previous one back at the end.
class CSelectObject {
public:
    CSelectObject(HDC dc, HGDIOBJ object) noexcept : m_dc(dc), m_previous(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    ~CSelectObject()
    {
        if (m_dc && m_previous && m_previous != HGDI_ERROR) {
            ::SelectObject(m_dc, m_previous);
        }
    }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

    // False when the object could not be selected.
    explicit operator bool() const noexcept { return m_previous && m_previous != HGDI_ERROR; }
    HGDIOBJ Previous() const noexcept { return m_previous; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// Saves the DC's whole state (colours, modes, selections, origins) and restores it.
class CSaveDC {
public:
    explicit CSaveDC(HDC dc) noexcept : m_dc(dc), m_saved(dc ? ::SaveDC(dc) : 0) {}
    ~CSaveDC()
    {
        if (m_saved) {
            ::RestoreDC(m_dc, m_saved);
        }
    }
    CSaveDC(const CSaveDC&) = delete;
    CSaveDC& operator=(const CSaveDC&) = delete;

private:
    HDC m_dc;
    int m_saved;
};

// BeginPaint / EndPaint.
class CPaintDC {
public:
    explicit CPaintDC(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(::BeginPaint(hwnd, &m_ps)) {}
    ~CPaintDC() { ::EndPaint(m_hwnd, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC get() const noexcept { return m_dc; }
    const PAINTSTRUCT& Paint() const noexcept { return m_ps; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc;
};

// GetDC / ReleaseDC (a window's client-area DC, or the screen's with null).
class CClientDC {
public:
    explicit CClientDC(HWND hwnd) noexcept : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    ~CClientDC()
    {
        if (m_dc) {
            ::ReleaseDC(m_hwnd, m_dc);
        }
    }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

    HDC get() const noexcept { return m_dc; }
    explicit operator bool() const noexcept { return m_dc != nullptr; }

private:
    HWND m_hwnd;
    HDC m_dc;
};
