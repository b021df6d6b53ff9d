// The real main dialog on the simulated card, with the graphics adapters given at the
// enumeration seam (Wine's WMI reports no subsystem, so the special card and several
// cards can only be reached this way). Timer ticks are driven by sending the timer
// messages the system would send; the card's side is read from the journal.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adapters/Registry.h"
#include "app/DlgTimers.h"
#include "app/VantrelZEVOvuZizorevDlg.h"
#include "msgbox/MessageBox.h"
#include "msgbox/ShowDisclaimer.h"
#include "resources/resource.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/gpu/SimFiles.h"

namespace {

const std::wstring kProgramKey = L"SOFTWARE\\Vantrel\\ZEVOvuZizorev";
constexpr wchar_t kSpecialCardId[] = L"PCI\\VEN_10DE&DEV_13C0&SUBSYS_31707E3A&REV_A1\\4&1A2B3C4D&0&0008";
constexpr wchar_t kOtherNvidiaId[] = L"PCI\\VEN_10DE&DEV_1B80&SUBSYS_00000000&REV_A1\\4&1A2B3C4D&0&0010";
constexpr wchar_t kAmdId[] = L"PCI\\VEN_1002&DEV_67DF&SUBSYS_00000000&REV_C7\\4&1A2B3C4D&0&0018";

// The real dialog with its handlers and the state the tests look at made reachable.
class TestDialog : public CVantrelZEVOvuZizorevDlg {
public:
    using CVantrelZEVOvuZizorevDlg::CVantrelZEVOvuZizorevDlg;
    // The window goes first, as after DoModal, so that its destruction runs the
    // dialog's own handlers.
    ~TestDialog() override
    {
        if (m_hWnd) {
            ::DestroyWindow(m_hWnd);
        }
    }
    using CVantrelZEVOvuZizorevDlg::OnBnClickedApply;
    using CVantrelZEVOvuZizorevDlg::OnBnClickedAuto1;
    using CVantrelZEVOvuZizorevDlg::OnBnClickedAuto2;
    using CVantrelZEVOvuZizorevDlg::OnBnClickedReset;
    using CVantrelZEVOvuZizorevDlg::OnBnClickedSmartFan;

    HWND Hwnd() const { return m_hWnd; }
    GpuBackend& Gpu() { return m_gpu; }
    const AdapterTable& Table() const { return m_table; }
    int SliderPosition(Fan fan) const
    {
        return fan == Fan::One ? m_sliderFan1.GetValue() : m_sliderFan2.GetValue();
    }

    // What the system sends when a timer elapses.
    void Tick(UINT_PTR id) { ::SendMessageW(m_hWnd, WM_TIMER, id, 0); }
    std::wstring Text(int id) const { return GetItemText(id); }
    bool Enabled(int id) const { return ::IsWindowEnabled(GetDlgItem(id)) != FALSE; }
    void SetSmartFanBox(bool checked)
    {
        ::CheckDlgButton(m_hWnd, IDC_CHK_SMART_FAN, checked ? BST_CHECKED : BST_UNCHECKED);
        OnBnClickedSmartFan();
    }
    // Makes a fan manual (false) or automatic (true) as its Auto button does.
    void SetAutomatic(Fan fan, bool automatic)
    {
        if ((AutoFlag(*this, fan) != 0) != automatic) {
            fan == Fan::One ? OnBnClickedAuto1() : OnBnClickedAuto2();
        }
    }
};

// A card of the simulated machine.
struct SimCard {
    std::string id;  // vendor_device_subsystem_subsystemvendor
    std::string extra;  // further scenario lines
};

std::string Scenario(const std::vector<SimCard>& cards, const std::string& gpuTemp, const std::string& boardTemp)
{
    std::string text = "[sim]\ntime_scale = 200\n";
    for (size_t i = 0; i < cards.size(); ++i) {
        text += "[card" + std::to_string(i) + "]\nid = " + cards[i].id + "\ndisplay = " + (i == 0 ? "1" : "0") +
                "\ngpu_temp = " + gpuTemp + "\nboard_temp = " + boardTemp + "\n" + cards[i].extra;
    }
    return text;
}

// The section of one configured card. The configured controller curve (programmed at
// start-up) runs fan 2 at 7 % up to 55 °C on the board and at 100 % from 85 °C.
std::string Section(const std::string& key, const std::string& skin, int nvTransDuty)
{
    return "[" + key + "]\r\nPN=N/A\r\nName=Card " + key + "\r\nSkin=" + skin +
           "\r\nCurve=40/7;55/7;70/50;85/100\r\nSmartOne=40/30;60/50;75/80;90/100\r\n"
           "SmartTwo=40/30;60/50;75/80;90/100\r\nNvTransDuty=" +
           std::to_string(nvTransDuty) + "\r\n";
}

// Fans of the simulated cards: fan 2 reaches 2400 rpm (104 % of the 2300 rpm the
// readout counts as full) and crawls down to 100 rpm instead of stopping.
const std::string kFans = "fan2_max_rpm = 2400\nfan2_min_rpm = 100\nhybrid = 0\n";

class RealDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_workDir = std::wstring(temp) + L"vantrel-dialog-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_workDir.c_str(), nullptr);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProgramKey.c_str());
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &key, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(key, L"WorkDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_workDir.c_str()),
                         static_cast<DWORD>((m_workDir.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        // The disclaimer was answered "Don't show again" long ago.
        WriteRegistryDword(HKEY_LOCAL_MACHINE, kProgramKey,
                           StoredAnswerValueName(kDisclaimerModuleName, kDisclaimerLineNumber), 0x04000001);
    }

    void TearDown() override
    {
        m_dialog.reset();
        ::DeleteFileW((m_workDir + L"\\Support.cfg").c_str());
        ::RemoveDirectoryW(m_workDir.c_str());
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProgramKey.c_str());
    }

    // Starts the real dialog on the simulated machine with the adapters `pnpIds` in
    // enumeration order and `supportCfg` in the work directory.
    TestDialog& Start(const std::string& scenario, const std::string& supportCfg, std::vector<std::wstring> pnpIds)
    {
        SimFiles::UseScenario(scenario);
        std::ofstream((m_workDir + L"\\Support.cfg").c_str(), std::ios::binary) << supportCfg;
        m_dialog = std::make_unique<TestDialog>([pnpIds](std::array<std::wstring, kMaxAdapterSlots>& ids) {
            std::copy(pnpIds.begin(), pnpIds.end(), ids.begin());
        });
        EXPECT_TRUE(m_dialog->Create());
        // The tests drive the ticks themselves: a tick of the real timers in between
        // (a loaded machine takes a second between two steps) would take their turn.
        ::KillTimer(m_dialog->GetSafeHwnd(), kMonitorTimer);
        ::KillTimer(m_dialog->GetSafeHwnd(), kEditSyncTimer);
        EXPECT_TRUE(m_dialog->m_bSupported && m_dialog->m_bDriverReady) << "the card did not come up";
        return *m_dialog;
    }

    std::wstring m_workDir;
    std::unique_ptr<TestDialog> m_dialog;
};

// ------------------------------------------------------------------ journal

// A position in the journal; Since() gives what came after it.
size_t Mark()
{
    return SimFiles::Journal().size();
}

std::vector<SimCall> Since(size_t mark)
{
    std::vector<SimCall> calls = SimFiles::Journal();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(mark, calls.size())));
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const SimCall& c) { return c.call == "load" || c.call == "nvapi_QueryInterface"; }),
                calls.end());
    return calls;
}

// What reached the cards: "fan1 gpu=0 auto", "fan1 gpu=1 40", "gpu=0 0x64<-1", ... for
// NVIDIA and AMD alike (AMD cards by adapter index).
std::vector<std::string> Commands(const std::vector<SimCall>& calls)
{
    std::vector<std::string> out;
    for (const SimCall& c : calls) {
        const std::string card = c.library == "nvapi" ? "gpu=" + c.Field("gpu") : "adapter=" + c.Field("adapter");
        if (c.call == "NvAPI_GPU_SetCoolerLevels") {
            out.push_back("fan1 " + card + " " + (std::stoi(c.Field("policy"), nullptr, 0) == 1 ? c.Field("level") : "auto"));
        } else if (c.call == "ADL_Overdrive5_FanSpeed_Set") {
            out.push_back("fan1 " + card + " " + c.Field("speed"));
        } else if (c.call == "ADL_Overdrive5_FanSpeedToDefault_Set") {
            out.push_back("fan1 " + card + " auto");
        } else if (c.call == "NvAPI_I2CWrite" ||
                   (c.call == "ADL_Display_WriteAndReadI2C" && c.Field("action") == "write")) {
            const std::string reg = c.library == "nvapi" ? c.Field("register") : c.Field("offset");
            out.push_back(card + " " + reg + "<-" + std::to_string(std::stoi(c.Field("data"), nullptr, 16)));
        }
    }
    return out;
}

// ------------------------------------------------------------------ tests

TEST_F(RealDialogTest, SpecialCardReadoutsAndTakeOverFollowTheTemperatures)
{
    const std::string key = "10DE_13C0_3170_7E3A";
    const std::vector<SimCard> cards{{key, kFans}};
    TestDialog& dialog = Start(Scenario(cards, "60", "40"), Section(key, "yallow", 1), {kSpecialCardId});
    ASSERT_EQ(dialog.m_bSpecialCard, 1);
    const auto set = [&](int gpu, int board) {
        SimFiles::UpdateScenario(Scenario(cards, std::to_string(gpu), std::to_string(board)));
        ::Sleep(150);  // fans settle (200 simulated seconds per second)
    };

    // Readouts. Fan 1 held at level 1 reads as stopped.
    dialog.SetAutomatic(Fan::One, false);
    dialog.SetAutomatic(Fan::Two, true);
    dialog.Gpu().SetFan1Duty(dialog.Table(), dialog.Gpu().BackendTarget(dialog.Table(), 0), 1);
    // Board at 40 °C: fan 2 on the configured curve at 7 % of 255, about 160 rpm, 6.96 %.
    set(60, 40);
    dialog.Tick(kMonitorTimer);
    EXPECT_EQ(dialog.Text(IDC_LBL_GPU_TEMP), L"60");
    EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_LEFT), L"0%");
    EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_RIGHT), L"0%");
    EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_CENTRE), L"0%");
    // Board at 88 °C: full speed, 2400 rpm, 104 %.
    set(60, 88);
    dialog.Tick(kMonitorTimer);
    EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_CENTRE), L"100%");

    // The take-over, driven by a rising and falling GPU temperature and then the
    // board's; Smart Fan unchecked, fan 1 manual.
    struct Step {
        int gpu;
        int board;
        bool takeOver;      // APPLY sent both fans to automatic control in this tick
        bool autoEnabled;   // Auto1 and Auto2 after the tick
        bool userTakesFan1; // the user makes fan 1 manual again before the tick
    };
    const Step steps[] = {
        {60, 40, false, true, false},  {84, 40, false, true, false}, {85, 40, true, false, false},
        {95, 40, false, false, false}, // both automatic already: APPLY is not repeated
        {80, 40, false, false, false}, {71, 70, false, false, false}, {70, 71, false, false, false},
        {70, 70, false, true, false},  // the Auto buttons are back
        {60, 89, false, true, true},   {60, 90, true, false, false}, {60, 95, false, false, false},
        {70, 70, false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("GPU " + std::to_string(s.gpu) + " C, board " + std::to_string(s.board) + " C");
        if (s.userTakesFan1) {
            dialog.SetAutomatic(Fan::One, false);
        }
        set(s.gpu, s.board);
        const size_t mark = Mark();
        dialog.Tick(kMonitorTimer);
        const std::vector<std::string> sent = Commands(Since(mark));
        if (s.takeOver) {
            EXPECT_EQ(sent, (std::vector<std::string>{"fan1 gpu=0 auto", "gpu=0 0x64<-1"}));
            EXPECT_EQ(dialog.m_bFan1Auto, 1);
            EXPECT_EQ(dialog.m_bFan2Auto, 1);
            EXPECT_FALSE(dialog.Enabled(IDC_SLIDER_FAN1) || dialog.Enabled(IDC_EDIT_FAN1));
            EXPECT_FALSE(dialog.Enabled(IDC_SLIDER_FAN2) || dialog.Enabled(IDC_EDIT_FAN2));
        } else {
            EXPECT_TRUE(sent.empty()) << sent.size() << " commands, the first: " << (sent.empty() ? "" : sent[0]);
        }
        EXPECT_EQ(dialog.Enabled(IDC_BTN_AUTO1), s.autoEnabled);
        EXPECT_EQ(dialog.Enabled(IDC_BTN_AUTO2), s.autoEnabled);
    }

    // With Smart Fan checked and applied, the take-over's APPLY starts the smart fan
    // again, so it repeats on every hot tick; the Auto buttons stay off.
    dialog.SetSmartFanBox(true);
    dialog.OnBnClickedApply();
    for (const int gpu : {86, 88}) {
        SCOPED_TRACE("smart fan, GPU " + std::to_string(gpu));
        set(gpu, 40);
        size_t mark = Mark();
        dialog.Tick(kMonitorTimer);
        EXPECT_TRUE(Commands(Since(mark)).empty()) << "APPLY with the box checked sends nothing itself";
        EXPECT_EQ(dialog.m_bFan1Auto, 0) << "the smart fan has both fans again";
        EXPECT_FALSE(dialog.Enabled(IDC_BTN_AUTO1) || dialog.Enabled(IDC_BTN_AUTO2));
        mark = Mark();
        dialog.Tick(kSmartFanTimer);
        const std::vector<std::string> sent = Commands(Since(mark));
        ASSERT_EQ(sent.size(), 3u);
        // SmartOne 75/80;90/100: slope 4/3 in single precision.
        EXPECT_EQ(sent[0], gpu == 86 ? "fan1 gpu=0 94" : "fan1 gpu=0 97");
    }
    set(70, 70);
    dialog.Tick(kMonitorTimer);
    EXPECT_FALSE(dialog.Enabled(IDC_BTN_AUTO1)) << "the checked box keeps the Auto buttons off";
}

TEST_F(RealDialogTest, NoOtherCardIsEverTakenOver)
{
    const std::string special = "10DE_13C0_3170_7E3A";
    const std::string other = "10DE_1B80_0000_0000";
    const std::string amd = "1002_67DF_0000_0000";
    const struct {
        const char* name;
        std::vector<SimCard> cards;
        std::string supportCfg;
        std::vector<std::wstring> pnpIds;
        std::vector<std::wstring> hotReadouts;  // left, right, centre at 95 °C
    } cases[] = {
        {"another NVIDIA card", {{other, kFans}}, Section(other, "yallow", 1), {kOtherNvidiaId},
         {L"1%", L"1%", L"104%"}},
        {"the special card in a slot that is not selected", {{other, kFans}, {special, kFans}},
         Section(other, "yallow", 1) + Section(special, "yallow", 1), {kOtherNvidiaId, kSpecialCardId},
         {L"1%", L"1%", L"104%"}},
        {"an AMD card", {{amd, "crossfire_supported = 0\nulps = none\n" + kFans}}, Section(amd, "yallow", 0),
         {kAmdId}, {L"1%", L"1%", L"100%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog& dialog = Start(Scenario(c.cards, "60", "40"), c.supportCfg, c.pnpIds);
        EXPECT_EQ(dialog.m_bSpecialCard, 0);
        dialog.SetAutomatic(Fan::One, false);
        dialog.SetAutomatic(Fan::Two, true);
        dialog.Gpu().SetFan1Duty(dialog.Table(), dialog.Gpu().BackendTarget(dialog.Table(), 0), 1);

        // Ten idle ticks: each reads exactly what the monitoring needs (NvTransDuty 1:
        // the tachometer instead of the duty register).
        size_t mark = Mark();
        for (int i = 0; i < 10; ++i) {
            dialog.Tick(kMonitorTimer);
        }
        const std::vector<SimCall> idle = Since(mark);
        const size_t perTick = dialog.Table().vendorName == L"AMD" ? 5 : 6;
        EXPECT_EQ(idle.size(), 10 * perTick);
        std::printf("%s: %zu calls in 10 idle monitoring ticks\n", c.name, idle.size());

        SimFiles::UpdateScenario(Scenario(c.cards, "95", "95"));
        ::Sleep(150);
        mark = Mark();
        for (int i = 0; i < 3; ++i) {
            dialog.Tick(kMonitorTimer);
        }
        EXPECT_TRUE(Commands(Since(mark)).empty());
        EXPECT_EQ(dialog.m_bFan1Auto, 0);
        EXPECT_TRUE(dialog.Enabled(IDC_BTN_AUTO1) && dialog.Enabled(IDC_BTN_AUTO2));
        EXPECT_EQ(dialog.Text(IDC_LBL_GPU_TEMP), L"95");
        EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_LEFT), c.hotReadouts[0]);
        EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_RIGHT), c.hotReadouts[1]);
        EXPECT_EQ(dialog.Text(IDC_LBL_DUTY_CENTRE), c.hotReadouts[2]);
        m_dialog.reset();
    }
}

TEST_F(RealDialogTest, ResetGivesEachOfTwoCardsItsOwnStartUpCurve)
{
    const std::string first = "10DE_1B80_0000_0000";
    const std::string second = "10DE_13C0_3170_7E3A";
    const std::vector<SimCard> cards{{first, "curve = 30 50 70 90 / 40 80 120 160\n"},
                                     {second, "curve = 35 55 75 95 / 50 90 130 170\n"}};
    TestDialog& dialog = Start(Scenario(cards, "50", "40"), Section(first, "red", 0) + Section(second, "red", 0),
                               {kOtherNvidiaId, kSpecialCardId});
    dialog.SetAutomatic(Fan::One, false);
    dialog.SetAutomatic(Fan::Two, false);
    ::SetDlgItemTextW(dialog.Hwnd(), IDC_EDIT_FAN1, L"60");
    ::SetDlgItemTextW(dialog.Hwnd(), IDC_EDIT_FAN2, L"60");
    dialog.OnBnClickedApply();

    const size_t mark = Mark();
    dialog.OnBnClickedReset();
    const std::vector<std::string> expected{
        "fan1 gpu=0 auto", "fan1 gpu=1 auto",
        "gpu=0 0x80<-30", "gpu=0 0x81<-50", "gpu=0 0x82<-70", "gpu=0 0x83<-90",
        "gpu=0 0x85<-40", "gpu=0 0x86<-80", "gpu=0 0x87<-120", "gpu=0 0x88<-160",
        "gpu=1 0x80<-35", "gpu=1 0x81<-55", "gpu=1 0x82<-75", "gpu=1 0x83<-95",
        "gpu=1 0x85<-50", "gpu=1 0x86<-90", "gpu=1 0x87<-130", "gpu=1 0x88<-170",
        "gpu=0 0x64<-1", "gpu=1 0x64<-1"};
    EXPECT_EQ(Commands(Since(mark)), expected);
    EXPECT_EQ(dialog.m_bFan1Auto, 1);
    EXPECT_EQ(dialog.m_bFan2Auto, 1);
    EXPECT_FALSE(dialog.Enabled(IDC_BTN_RESET) || dialog.Enabled(IDC_BTN_APPLY));
}

TEST_F(RealDialogTest, SixHundredRoundsOfTicksLeaveTheGdiObjectsAsTenDid)
{
    const std::string key = "1002_67DF_0000_0000";
    const std::vector<SimCard> cards{{key, "crossfire_supported = 0\nulps = none\nload = 60\n"}};
    TestDialog& dialog = Start(Scenario(cards, "ramp 40 90 600", "model"), Section(key, "red", 0), {kAmdId});
    // The smart fan runs (so its ticks send), then the box is unchecked: until the
    // next APPLY the ticks go on while the monitoring moves both automatic fans'
    // sliders and edit boxes, writes every readout and colours both fan-stop labels.
    dialog.SetSmartFanBox(true);
    dialog.OnBnClickedApply();
    dialog.SetSmartFanBox(false);
    const auto round = [&] {
        dialog.Tick(kMonitorTimer);
        dialog.Tick(kEditSyncTimer);
        dialog.Tick(kSmartFanTimer);
    };
    for (int i = 0; i < 10; ++i) {
        round();
    }
    const long freeAfter10 = FreeGdiSlots();
    for (int i = 10; i < 600; ++i) {
        round();
    }
    const long freeAfter600 = FreeGdiSlots();
    EXPECT_EQ(freeAfter600, freeAfter10) << "GDI objects after 600 rounds against after 10";
    std::printf("free GDI slots after 10 rounds: %ld, after 600: %ld\n", freeAfter10, freeAfter600);
    const HWND slider = ::GetDlgItem(dialog.Hwnd(), IDC_SLIDER_FAN1);
    EXPECT_EQ(dialog.SliderPosition(Fan::One),
              std::clamp(_wtoi(dialog.Text(IDC_EDIT_FAN1).c_str()),
                         static_cast<int>(::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0)),
                         static_cast<int>(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0))))
        << "the slider follows fan 1's reading";
}

}  // namespace
