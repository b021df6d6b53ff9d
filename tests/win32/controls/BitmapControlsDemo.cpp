// The host dialog skinned as a bitmap dialog (background, shape cut at pure red,
// drag anywhere) with two bitmap sliders, for the real-input test driver
// (bitmap_controls_real_input.py). Prints where things are, every message a slider
// posts, and answers commands read from standard input, one a line:
//   state | set ID VALUE | enable ID 0|1 | focus ID | quit

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "controls/BitmapDialog.h"
#include "controls/BitmapSlider.h"
#include "tests/win32/controls/BitmapFixtures.h"
#include "tests/win32/controls/ControlsHost.h"

namespace {

constexpr UINT kCommand = WM_APP + 1;  // lParam: a std::string* the handler deletes
constexpr UINT kReady = WM_APP + 2;

// The dialog's window for the input thread, null outside the dialog's life.
std::atomic<HWND> g_host{nullptr};

void PostCommand(const std::string& text)
{
    auto* line = new std::string(text);
    const HWND host = g_host.load();
    if (!host || !::PostMessageW(host, kCommand, 0, reinterpret_cast<LPARAM>(line))) {
        delete line;
    }
}

void PrintRect(const char* name, int id, const RECT& rc)
{
    std::printf("%s %d %ld %ld %ld %ld\n", name, id, rc.left, rc.top, rc.right, rc.bottom);
}

class DemoHost : public CBitmapDialog {
public:
    DemoHost() : CBitmapDialog(IDD_CONTROLS_HOST) {}

protected:
    BOOL OnInitDialog() override
    {
        g_host = m_hWnd;
        // The window set-up's order: background, shape, colour, shape, drag.
        SetBitmap(IDB_FIX_HOST_BACKGROUND);
        m_bTransparentRegion = 1;
        MakeWindowRegion();
        m_crTransparent = RGB(255, 0, 0);
        MakeWindowRegion();
        m_bDragAnywhere = 1;
        for (CBitmapSlider* slider : {&m_slider1, &m_slider2}) {
            slider->SubclassDlgItem(slider == &m_slider1 ? IDC_HOST_SLIDER1 : IDC_HOST_SLIDER2, m_hWnd);
            slider->SetTrackBitmaps(IDB_FIX_TRACK, IDB_FIX_TRACK_FILLED);
            slider->SetKnobBitmaps(IDB_FIX_KNOB, IDB_FIX_KNOB_PRESSED);
            slider->SetRange(30, 100);
            slider->SetInsets(0, 0);
        }
        m_slider1.SetValue(65);
        m_slider2.SetValue(50);
        m_slider2.Enable(false);
        ::PostMessageW(m_hWnd, kReady, 0, 0);
        return TRUE;
    }

    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message) {
        case UM_SLIDER_MOVING:
        case UM_SLIDER_MOVED:
            std::printf("%s %d %ld\n", message == UM_SLIDER_MOVING ? "moving" : "moved", static_cast<int>(wParam),
                        static_cast<long>(lParam));
            std::fflush(stdout);
            return true;
        case kReady:
            PrintLayout();
            return true;
        case kCommand: {
            std::string* line = reinterpret_cast<std::string*>(lParam);
            OnCommand(*line);
            delete line;
            return true;
        }
        default:
            return CBitmapDialog::HandleMessage(message, wParam, lParam, result);
        }
    }

    void OnDestroy() override { g_host = nullptr; }

private:
    CBitmapSlider* SliderById(int id) { return id == IDC_HOST_SLIDER1 ? &m_slider1 : id == IDC_HOST_SLIDER2 ? &m_slider2 : nullptr; }

    std::string Name(HWND hwnd) const
    {
        if (!hwnd) {
            return "none";
        }
        if (hwnd == m_hWnd) {
            return "dialog";
        }
        return std::to_string(::GetDlgCtrlID(hwnd));
    }

    void PrintLayout()
    {
        RECT rc{};
        ::GetWindowRect(m_hWnd, &rc);
        PrintRect("window", 0, rc);
        POINT origin{0, 0};
        ::ClientToScreen(m_hWnd, &origin);
        std::printf("client 0 %ld %ld\n", origin.x, origin.y);
        for (int id : {IDC_HOST_SLIDER1, IDC_HOST_SLIDER2}) {
            ::GetWindowRect(GetDlgItem(id), &rc);
            PrintRect("slider", id, rc);
        }
        std::printf("ready\n");
        std::fflush(stdout);
    }

    void OnCommand(const std::string& line)
    {
        int id = 0;
        int value = 0;
        if (line == "state") {
            RECT rc{};
            ::GetWindowRect(m_hWnd, &rc);
            std::printf("state focus=%s capture=%s value1=%d value2=%d dragging1=%d window=%ld,%ld\n",
                        Name(::GetFocus()).c_str(), Name(::GetCapture()).c_str(), m_slider1.GetValue(),
                        m_slider2.GetValue(), m_slider1.IsDragging() ? 1 : 0, rc.left, rc.top);
        } else if (std::sscanf(line.c_str(), "set %d %d", &id, &value) == 2 && SliderById(id)) {
            SliderById(id)->SetValue(value);
            std::printf("ok\n");
        } else if (std::sscanf(line.c_str(), "enable %d %d", &id, &value) == 2 && SliderById(id)) {
            SliderById(id)->Enable(value != 0);
            std::printf("ok\n");
        } else if (std::sscanf(line.c_str(), "focus %d", &id) == 1) {
            ::SetFocus(GetDlgItem(id));
            std::printf("ok\n");
        } else if (line == "quit") {
            EndDialog(0);
        } else {
            std::printf("unknown %s\n", line.c_str());
        }
        std::fflush(stdout);
    }

    CBitmapSlider m_slider1;
    CBitmapSlider m_slider2;
};

}  // namespace

int main()
{
    DemoHost host;
    // Commands come from standard input on a thread of their own and are handled
    // on the window's thread; the end of input quits.
    std::thread reader([] {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), stdin)) {
            buffer[std::strcspn(buffer, "\r\n")] = '\0';
            PostCommand(buffer);
        }
        PostCommand("quit");
    });
    const INT_PTR result = host.DoModal();
    reader.detach();
    std::printf("ended %d\n", static_cast<int>(result));
    std::fflush(stdout);
    return result == 0 ? 0 : 1;
}
