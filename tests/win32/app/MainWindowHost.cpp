/*
 * Builds a simulated machine for tests and hosts the program's real dialog on it. PrepareMachine
 * selects the scenario and writes Support.cfg into the folder that VANTREL_SIM_SCENARIO points to.
 * ProgramSettings then points the program's registry key at that folder and marks the disclaimer
 * as answered. MainWindow hands the dialog device identifiers built from the adapter keys, and
 * Open runs its start-up. The two registry classes record the earlier values when constructed and
 * put them back in their destructors, so each object must outlive the window that reads those
 * values.
 */
#include "MainWindowHost.h"

#include <fstream>

#include "msgbox/MessageBox.h"
#include "msgbox/ShowDisclaimer.h"
#include "resources/resource.h"
#include "tests/win32/gpu/SimFiles.h"

namespace {

constexpr wchar_t kProgramKey[] = L"SOFTWARE\\Vantrel\\ZEVOvuZizorev";

// Returns an empty string when the variable is unset or its value needs 1024 or more characters,
// because GetEnvironmentVariableW then returns the required size instead of a copied length.
std::wstring Environment(const wchar_t* name)
{
    wchar_t buffer[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 1024);
    return (length == 0 || length >= 1024) ? std::wstring() : std::wstring(buffer, length);
}

}  // namespace

const SimulatedCard kSimulatedAmdCard{
    "1002_67DF_0B37_1DA2",
    "[card0]\nid = 1002_67DF_0B37_1DA2\nname = Radeon RX 480\nvbios = 113-C9401100-101\n"
    "crossfire_supported = 0\nulps = none\nload = 35\ncurve = 40 55 70 85 / 77 115 178 255\n",
    "Vantrel RX 480 ZENTRA 8G"};

const SimulatedCard kSimulatedNvidiaCard{
    "10DE_1B80_3170_7E3A",
    "[card0]\nid = 10DE_1B80_3170_7E3A\nname = GeForce GTX 1080\ndisplay = 1\nvbios_revision = 0x86\n"
    "vbios_oem_revision = 0x4\nload = 35\ncurve = 40 55 70 85 / 77 115 178 255\n",
    "Vantrel GTX 1080 ZENTRA 8G"};

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

SimulatedMachine OneCardMachine(const SimulatedCard& card, const std::string& skin)
{
    return {card.scenario, {Wide(card.key)}, SupportSection(card.key, skin, card.marketName)};
}

// Expects the 19-character form with separators at 4, 9 and 14. For example, "10DE_1B80_3170_7E3A"
// gives PCI\VEN_10DE&DEV_1B80&SUBSYS_31707E3A&REV_00\... A key shorter than 15 characters makes
// substr throw.
std::wstring DeviceIdFor(const std::wstring& adapterKey)
{
    // "VVVV_DDDD_SSSS_BBBB" -> PCI\VEN_VVVV&DEV_DDDD&SUBSYS_SSSSBBBB&REV_00\...
    return L"PCI\\VEN_" + adapterKey.substr(0, 4) + L"&DEV_" + adapterKey.substr(5, 4) + L"&SUBSYS_" +
           adapterKey.substr(10, 4) + adapterKey.substr(15, 4) + L"&REV_00\\4&1A2B3C4D&0&0008";
}

std::string SupportSection(const std::string& adapterKey, const std::string& skin, const std::string& name)
{
    return "[" + adapterKey + "]\r\nPN=N/A\r\nName=" + name + "\r\nSkin=" + skin +
           "\r\nCurve=40/30;60/45;75/70;85/100\r\nSmartOne=40/30;60/45;75/70;85/100\r\n"
           "SmartTwo=40/30;60/45;75/70;85/100\r\n";
}

// Both values are captured before anything is written, so the destructor restores the state that
// existed before the test.
ProgramSettings::ProgramSettings(const std::wstring& workDir)
{
    const std::wstring disclaimer = StoredAnswerValueName(kDisclaimerModuleName, kDisclaimerLineNumber);
    m_saved.push_back(Save(L"WorkDir"));
    m_saved.push_back(Save(disclaimer));
    HKEY key = nullptr;
    // The key is created if it is missing. If that fails, WorkDir is left unwritten. The size
    // counts the terminating null.
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProgramKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        ::RegSetValueExW(key, L"WorkDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(workDir.c_str()),
                         static_cast<DWORD>((workDir.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
    WriteStoredAnswer(kDisclaimerModuleName, kDisclaimerLineNumber, kBoxAnswerDontShowAgain | IDOK);
}

ProgramSettings::~ProgramSettings()
{
    for (const Saved& saved : m_saved) {
        Restore(saved);
    }
}

// Uses two calls: the first, with no buffer, only asks for the size, and the second reads the
// data. If the key or value is absent, existed stays false, so Restore deletes the value instead
// of rewriting it.
ProgramSettings::Saved ProgramSettings::Save(const std::wstring& name)
{
    Saved saved;
    saved.name = name;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kProgramKey, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &saved.type,
                       nullptr, &size) != ERROR_SUCCESS) {
        return saved;
    }
    saved.data.resize(size);
    saved.existed = ::RegGetValueW(HKEY_LOCAL_MACHINE, kProgramKey, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                                   &saved.type, saved.data.data(), &size) == ERROR_SUCCESS;
    return saved;
}

void ProgramSettings::Restore(const Saved& saved)
{
    HKEY key = nullptr;
    // If the key cannot be opened, the value is left as the test set it.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return;
    }
    if (saved.existed) {
        ::RegSetValueExW(key, saved.name.c_str(), 0, saved.type, saved.data.data(),
                         static_cast<DWORD>(saved.data.size()));
    } else {
        ::RegDeleteValueW(key, saved.name.c_str());
    }
    ::RegCloseKey(key);
}

UserDwordSetting::UserDwordSetting(const std::wstring& key, const std::wstring& name, DWORD value)
    : m_key(key), m_name(name)
{
    DWORD size = sizeof(m_previous);
    // Only a REG_DWORD value counts as previous. Any other type leaves m_existed false, so the
    // destructor deletes the value.
    m_existed = ::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &m_previous,
                               &size) == ERROR_SUCCESS;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_DWORD, &value, sizeof(value));
}

UserDwordSetting::~UserDwordSetting()
{
    if (m_existed) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str(), REG_DWORD, &m_previous,
                          sizeof(m_previous));
    } else {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str());
    }
}

std::wstring SimulationFolder()
{
    // For example, "/sim/a/scenario.ini" becomes "\sim\a\scenario.ini", then
    // "Z:\sim\a\scenario.ini", and finally "Z:\sim\a". An unset variable gives an empty string,
    // and a path with no backslash is returned whole.
    std::wstring path = Environment(L"VANTREL_SIM_SCENARIO");
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (!path.empty() && path[0] == L'\\') {
        path = L"Z:" + path;
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

void PrepareMachine(const SimulatedMachine& machine)
{
    SimFiles::UseScenario(machine.scenario);
    // The scenario is selected first. Support.cfg is then rewritten from scratch beside it, so no
    // section from an earlier run survives.
    std::ofstream out((SimulationFolder() + L"\\Support.cfg").c_str(), std::ios::binary | std::ios::trunc);
    out << machine.supportCfg;
}

MainWindow::MainWindow(std::vector<std::wstring> adapterKeys)
    : CVantrelZEVOvuZizorevDlg([keys = std::move(adapterKeys)](std::array<std::wstring, kMaxAdapterSlots>& ids) {
          for (size_t i = 0; i < keys.size() && i < ids.size(); ++i) {
              ids[i] = DeviceIdFor(keys[i]);
          }
      })
{
}

MainWindow::~MainWindow()
{
    // The window goes before the objects it draws with.
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
    // A single pass with no waiting dispatches whatever the destruction queued.
    PumpMessages(0);
}

bool MainWindow::Open()
{
    if (!Create()) {
        return false;
    }
    // These tests look at what the set-up left; a monitoring tick (a loaded machine
    // can take a second before the first look) would fill the readouts.
    ::KillTimer(m_hWnd, 0);
    ::KillTimer(m_hWnd, 1);
    // Gives the dialog 300 ms to dispatch its start-up and paint messages. Open fails if the
    // dialog closed itself during that time.
    PumpMessages(300);
    return m_hWnd != nullptr && !IsEnding();
}

CLabel& MainWindow::Label(int id)
{
    switch (id) {
    case IDC_LBL_MARKET_NAME: return m_lblMarketName;
    case IDC_LBL_GPU_TEMP_UNIT: return m_lblGpuTempUnit;
    case IDC_LBL_BOARD_TEMP_UNIT: return m_lblBoardTempUnit;
    case IDC_LBL_GPU_TEMP: return m_lblGpuTemp;
    case IDC_LBL_BOARD_TEMP: return m_lblBoardTemp;
    case IDC_LBL_DUTY_LEFT: return m_lblDutyLeft;
    case IDC_LBL_DUTY_RIGHT: return m_lblDutyRight;
    case IDC_LBL_DUTY_CENTRE: return m_lblDutyCentre;
    case IDC_LBL_FAN2_RPM: return m_lblFan2Rpm;
    case IDC_LBL_FANSTOP_LEFT: return m_lblFanStopLeft;
    // Any id not listed, including an unknown one, yields m_lblFanStopRight.
    default: return m_lblFanStopRight;
    }
}

CxSkinButton& MainWindow::Button(int id)
{
    switch (id) {
    case IDC_BTN_MINI: return m_btnMini;
    case IDC_BTN_CLOSE: return m_btnClose;
    case IDC_BTN_RESET: return m_btnReset;
    case IDC_BTN_APPLY: return m_btnApply;
    case IDC_BTN_AUTO1: return m_btnAuto1;
    // Any id not listed yields m_btnAuto2.
    default: return m_btnAuto2;
    }
}

// Always makes at least one pass. With ms of 0 it drains the queue once and never sleeps. Unsigned
// subtraction keeps the elapsed time correct across a tick-count wraparound.
void PumpMessages(DWORD ms)
{
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (ms > 0) {
            ::Sleep(10);
        }
    } while (::GetTickCount() - start < ms);
}
