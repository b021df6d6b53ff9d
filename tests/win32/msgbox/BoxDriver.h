#pragma once
// Drives a message box from a second thread while the test's thread sits in
// ShowMessageBox: waits for the box to appear, then runs the given steps on it.

#include "msgbox/MessageBox.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

class BoxDriver {
public:
    using Steps = std::function<void(HWND box)>;

    explicit BoxDriver(Steps steps) : m_steps(std::move(steps)), m_thread([this] { Watch(); }) {}
    ~BoxDriver() { Stop(); }

    // Call once ShowMessageBox has returned.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool sawBox() const { return m_sawBox; }

    static HWND FindBox(const wchar_t* title = kBoxCaption) { return FindWindowW(L"#32770", title); }

    static std::wstring Text(HWND hwnd)
    {
        wchar_t buffer[1024] = {};
        GetWindowTextW(hwnd, buffer, 1024);
        return buffer;
    }

    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Escape as the keyboard delivers it to the focused control.
    static void PressEscape(HWND box)
    {
        HWND focus = GetDlgItem(box, IDOK) ? GetDlgItem(box, IDOK) : box;
        PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    }
    static void Click(HWND box, int id) { SendMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0); }

private:
    void Watch()
    {
        while (!m_stop) {
            HWND box = FindBox();
            // Visible once its controls exist and its initialisation has run.
            if (box && IsWindowVisible(box)) {
                m_sawBox = true;
                // Let the dialog finish its initialisation and first paint.
                Sleep(200);
                m_steps(box);
                return;
            }
            Sleep(20);
        }
    }

    Steps m_steps;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sawBox{false};
    std::thread m_thread;
};
