#pragma once
// Owns one window timer (a window and an id): killed when it is restarted, stopped
// or its owner goes away.

#include <windows.h>

class CWindowTimer {
public:
    CWindowTimer() noexcept = default;
    ~CWindowTimer() { Kill(); }
    CWindowTimer(const CWindowTimer&) = delete;
    CWindowTimer& operator=(const CWindowTimer&) = delete;

    // Starts (or restarts) the timer; false when the system refused it.
    bool Start(HWND hwnd, UINT_PTR id, UINT milliseconds) noexcept
    {
        Kill();
        if (!hwnd || !::SetTimer(hwnd, id, milliseconds, nullptr)) {
            return false;
        }
        m_hwnd = hwnd;
        m_id = id;
        return true;
    }
    void Kill() noexcept
    {
        if (m_hwnd) {
            ::KillTimer(m_hwnd, m_id);
            m_hwnd = nullptr;
        }
    }
    // The window is being destroyed and takes its timers with it.
    void Forget() noexcept { m_hwnd = nullptr; }
    bool IsRunning() const noexcept { return m_hwnd != nullptr; }

private:
    HWND m_hwnd = nullptr;
    UINT_PTR m_id = 0;
};
