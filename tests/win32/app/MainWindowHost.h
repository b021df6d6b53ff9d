#pragma once
// Runs the program's real main dialog inside a test process: a simulated machine
// (the simulated card's scenario, the adapters the listing reports, Support.cfg in
// a work directory the registry names) and the dialog created on it, so its
// start-up and window set-up run exactly as in the program.

#include <windows.h>

#include <string>
#include <vector>

#include "app/VantrelZEVOvuZizorevDlg.h"

// One raw device identifier as the adapter listing reports it, for an AdapterKey
// such as "10DE_1B80_3170_7E3A".
std::wstring DeviceIdFor(const std::wstring& adapterKey);

// A Support.cfg section that configures `adapterKey` with every curve.
std::string SupportSection(const std::string& adapterKey, const std::string& skin, const std::string& name);

// The program's own registry key while a test runs: WorkDir names the test's work
// directory and the disclaimer counts as answered with "Don't show again". What was
// there before is put back when the object goes.
class ProgramSettings {
public:
    explicit ProgramSettings(const std::wstring& workDir);
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

private:
    struct Saved {
        std::wstring name;
        bool existed = false;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    static Saved Save(const std::wstring& name);
    static void Restore(const Saved& saved);
    std::vector<Saved> m_saved;
};

// A DWORD under HKEY_CURRENT_USER set for a test and put back afterwards.
class UserDwordSetting {
public:
    UserDwordSetting(const std::wstring& key, const std::wstring& name, DWORD value);
    ~UserDwordSetting();
    UserDwordSetting(const UserDwordSetting&) = delete;
    UserDwordSetting& operator=(const UserDwordSetting&) = delete;

private:
    std::wstring m_key;
    std::wstring m_name;
    bool m_existed = false;
    DWORD m_previous = 0;
};

// One simulated card: its AdapterKey, its scenario section and the card name its
// Support.cfg section gives.
struct SimulatedCard {
    const char* key;
    const char* scenario;
    const char* marketName;
};
extern const SimulatedCard kSimulatedAmdCard;
extern const SimulatedCard kSimulatedNvidiaCard;

struct SimulatedMachine {
    std::string scenario;                  // the simulated cards
    std::vector<std::wstring> adapterKeys;  // what the adapter listing reports, in order
    std::string supportCfg;                // written to the work directory
};

std::wstring Wide(const std::string& text);

// One supported card with `skin`.
SimulatedMachine OneCardMachine(const SimulatedCard& card, const std::string& skin);

// The folder of the simulated card's files (VANTREL_SIM_SCENARIO's folder), used as
// the work directory; a Windows path.
std::wstring SimulationFolder();

// Writes the machine's scenario (the cards power on afresh) and Support.cfg.
void PrepareMachine(const SimulatedMachine& machine);

// The real dialog with its protected state opened up for reading.
class MainWindow : public CVantrelZEVOvuZizorevDlg {
public:
    explicit MainWindow(std::vector<std::wstring> adapterKeys);
    ~MainWindow() override;

    // Creates the dialog (its whole start-up runs) and pumps messages until it has
    // painted. False when no window stays open.
    bool Open();
    HWND Hwnd() const { return m_hWnd; }
    HWND Item(int id) const { return GetDlgItem(id); }

    CBitmapSlider& Slider1() { return m_sliderFan1; }
    CBitmapSlider& Slider2() { return m_sliderFan2; }
    CLabel& Label(int id);
    CxSkinButton& Button(int id);
    CMyAppTrayIcon* TrayIcon() const { return m_pTrayIcon.get(); }
    HWND ToolTip() const { return m_toolTip; }
    HANDLE FontResource() const { return m_hFontResource; }
    DWORD AppliedDpi() const { return m_nAppliedDpi; }
    DWORD UseDpiScaling() const { return m_nUseDpiScaling; }
    std::wstring ProcessorBrand() { return m_systemQuery.GetProcessorBrand(); }
    int TransparentRegion() const { return m_bTransparentRegion; }
    COLORREF TransparentColour() const { return m_crTransparent; }
    int DragAnywhere() const { return m_bDragAnywhere; }
    const AdapterTable& Table() const { return m_table; }
    bool SetBackground(WORD id) { return SetBitmap(id); }
    using CVantrelZEVOvuZizorevDlg::PaintMinimisedIcon;
    HICON Icon() const { return m_hIcon; }
};

// Dispatches what is queued, for at least `ms` milliseconds.
void PumpMessages(DWORD ms);
