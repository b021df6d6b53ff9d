// Takes a picture of the real main window for the README and the test artifacts:
// the dialog's whole start-up on a simulated card, then fixed sample readings in
// the readouts (so the pictures come out the same on every run) and, for the
// highlighted scenes, a fan staged as the user sees it while changing it. Writes
// the window's client area with its shape as alpha (a PAM file).
//
//   main_window_shots <yallow|red|dual> <amd|nvidia> <neutral|fan1|fan2> <out.pam>
//
// The VANTREL_SIM_* variables name the simulated card's files; the card, Support.cfg
// and the registry settings are set up here.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "MainWindowHost.h"
#include "controls/UniqueHandle.h"
#include "resources/resource.h"
#include "tests/win32/controls/PixelCapture.h"
#include "ui/SkinCatalog.h"

namespace {

// What the monitoring tick would show for a card at 61 degrees with its fans at 45
// and 52 percent.
void ShowSampleReadings(MainWindow& window)
{
    window.Label(IDC_LBL_GPU_TEMP).SetCaption(L"61");
    window.Label(IDC_LBL_DUTY_LEFT).SetCaption(L"45%");
    window.Label(IDC_LBL_DUTY_RIGHT).SetCaption(L"45%");
    window.Label(IDC_LBL_DUTY_CENTRE).SetCaption(L"52%");
    window.Slider1().SetValue(45);
    window.Slider2().SetValue(52);
    ::SetWindowTextW(window.Item(IDC_EDIT_FAN1), L"45");
    ::SetWindowTextW(window.Item(IDC_EDIT_FAN2), L"52");
}

// One fan taken to manual and its slider dragged to 70 %: its highlighted
// background, slider and edit box live, Auto dark, APPLY waiting.
void StageFanBeingChanged(MainWindow& window, const std::wstring& skin, const std::wstring& vendor, bool fan1)
{
    const BackgroundRole role = fan1 ? BackgroundRole::Fan1Highlighted : BackgroundRole::Fan2Highlighted;
    if (const auto id = BackgroundImage(skin, role, vendor)) {
        window.SetBackground(*id);
    }
    CBitmapSlider& slider = fan1 ? window.Slider1() : window.Slider2();
    slider.Enable(true);
    slider.SetValue(70);
    const HWND edit = window.Item(fan1 ? IDC_EDIT_FAN1 : IDC_EDIT_FAN2);
    ::EnableWindow(edit, TRUE);
    ::SetWindowTextW(edit, L"70");
    const SkinButton autoButton = fan1 ? SkinButton::Auto1 : SkinButton::Auto2;
    if (const auto images = ButtonImagesFor(skin, autoButton, ButtonRole::Dark)) {
        window.Button(fan1 ? IDC_BTN_AUTO1 : IDC_BTN_AUTO2)
            .SetSkin(images->normal, images->down, images->over, images->disabled);
    }
    if (const auto images = ButtonImagesFor(skin, SkinButton::Apply, ButtonRole::Active)) {
        window.Button(IDC_BTN_APPLY).SetSkin(images->normal, images->down, images->over, images->disabled);
    }
    ::EnableWindow(window.Item(IDC_BTN_APPLY), TRUE);
}

bool WritePam(const char* path, const PixelImage& image, HRGN shape)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = image.At(x, y);
            const bool inside = !shape || ::PtInRegion(shape, x, y);
            const char rgba[4] = {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)),
                                  static_cast<char>(GetBValue(c)), static_cast<char>(inside ? 255 : 0)};
            out.write(rgba, 4);
        }
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: main_window_shots <yallow|red|dual> <amd|nvidia> <neutral|fan1|fan2> <out.pam>\n");
        return 2;
    }
    const std::string skinName = argv[1];
    const bool nvidia = std::strcmp(argv[2], "nvidia") == 0;
    const std::string scene = argv[3];
    const SimulatedCard& card = nvidia ? kSimulatedNvidiaCard : kSimulatedAmdCard;
    const std::wstring skin = Wide(skinName);
    const std::wstring vendor = nvidia ? L"NVIDIA" : L"AMD";

    PrepareMachine(OneCardMachine(card, skinName));
    const ProgramSettings settings(SimulationFolder());
    MainWindow window({Wide(card.key)});
    if (!window.Open()) {
        std::fprintf(stderr, "main_window_shots: the main window did not open\n");
        return 1;
    }
    // The pictures show the staged readings, not whatever a running tick would read.
    for (UINT_PTR timer = 0; timer <= 2; ++timer) {
        ::KillTimer(window.Hwnd(), timer);
    }
    ShowSampleReadings(window);
    if (scene == "fan1" || scene == "fan2") {
        StageFanBeingChanged(window, skin, vendor, scene == "fan1");
    }
    ::RedrawWindow(window.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(500);

    const PixelImage image = CaptureClient(window.Hwnd());
    UniqueHRgn shape(::CreateRectRgn(0, 0, 0, 0));
    const bool shaped = ::GetWindowRgn(window.Hwnd(), shape.get()) != ERROR;
    if (image.pixels.empty() || !WritePam(argv[4], image, shaped ? shape.get() : nullptr)) {
        std::fprintf(stderr, "main_window_shots: no picture written\n");
        return 1;
    }
    std::printf("main_window_shots: %s %s %s: %dx%d\n", argv[1], argv[2], argv[3], image.width, image.height);
    return 0;
}
