/*
 * Builds the main dialog and runs its start-up, then routes window messages to the handlers of
 * each concern and passes the rest to CBitmapDialog. OnInitDialog works in a fixed order: it
 * attaches the controls, reads the Windows release, deals with a running copy, resets the
 * controller state, lists the adapters and reads the support configuration. It then brings up the
 * vendor's driver library, picks the adapter, captures the curves, starts the guardian, sets up
 * the window and starts the timers. If the support or driver step fails, the dialog ends through
 * CDialog::OnOK before any window set-up or fan command.
 */
#include "app/VantrelZEVOvuZizorevDlg.h"

#include <tlhelp32.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "adapters/AdapterKeys.h"
#include "adapters/Registry.h"
#include "adapters/SupportConfig.h"
#include "app/DlgTimers.h"
#include "app/WindowsRelease.h"
#include "controls/UniqueHandle.h"
#include "fan/DutyTables.h"
#include "msgbox/ShowDisclaimer.h"
#include "resources/resource.h"

namespace {

constexpr wchar_t kWindowTitle[] = L"Vantrel Fan Control";
constexpr wchar_t kExecutableName[] = L"VantrelZEVOvuZizorev.exe";
constexpr wchar_t kDriverCaption[] = L"ZIVIVAREVOV OVA VIDIRAD";
// Compared exactly with the chosen slot's adapter key to set m_bSpecialCard.
constexpr wchar_t kSpecialCardKey[] = L"10DE_13C0_3170_7E3A";
constexpr wchar_t kVantrelKey[] = L"SOFTWARE\\Vantrel\\ZEVOvuZizorev";

constexpr wchar_t kMsgNotSupported[] = L"The Video Card does not support this application.";
constexpr wchar_t kMsgDataLost[] = L"Application data lost, please reinstall again.";
constexpr wchar_t kMsgAmdDriver[] = L"Please install the latest AMD Catalyst\u2122 drivers.";
constexpr wchar_t kMsgNvidiaDriver[] = L"Please install the latest NVIDIA GeForce drivers.";
constexpr wchar_t kMsgNoDriver[] = L"The VGA driver is not installed, please update the newer version.";

// The application's name, which its own message boxes carry as caption: the base name
// of the executable as the file is named now, without its extension.
std::wstring ApplicationName()
{
    // The buffer holds 32768 wide characters, enough for the longest extended-length path.
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // GetModuleFileNameW fills the whole buffer when it truncates, so a length that reaches the
    // size counts as failure, and the fixed name is used.
    if (length == 0 || length >= path.size()) {
        return L"VantrelZEVOvuZizorev";
    }
    std::wstring name(path.data(), length);
    name.erase(0, name.find_last_of(L"\\/") + 1);  // npos + 1 == 0 keeps a bare name
    const size_t dot = name.rfind(L'.');
    // Requiring dot > 0 keeps a name that only begins with a dot: "Tool.v2.exe" becomes "Tool.v2",
    // while ".cfg" stays whole.
    if (dot != std::wstring::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

}  // namespace

// Passes an empty lister, which the other constructor replaces with the system query.
CVantrelZEVOvuZizorevDlg::CVantrelZEVOvuZizorevDlg() : CVantrelZEVOvuZizorevDlg(AdapterLister{}) {}

CVantrelZEVOvuZizorevDlg::CVantrelZEVOvuZizorevDlg(AdapterLister listAdapters)
    : CBitmapDialog(IDD_VANTREL_DIALOG), m_table(TheAdapterTable()), m_listAdapters(std::move(listAdapters))
{
    // An empty std::function means no lister was given, so the adapters come from m_systemQuery.
    // The lambda captures this and runs only during OnInitDialog.
    if (!m_listAdapters) {
        m_listAdapters = [this](std::array<std::wstring, kMaxAdapterSlots>& ids) {
            m_systemQuery.ListVideoControllerIds(ids);
        };
    }
    // With LR_SHARED the system keeps the icon, so the dialog holds only the handle.
    m_hIcon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                              IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

CVantrelZEVOvuZizorevDlg::~CVantrelZEVOvuZizorevDlg() = default;

bool CVantrelZEVOvuZizorevDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A handled message sets `result` and returns true. Every other message reaches
    // CBitmapDialog::HandleMessage.
    switch (message) {
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
        return true;
    case WM_PAINT:
        // OnPaint returns false when the window is not minimised, and the base painting runs
        // instead.
        if (OnPaint()) {
            result = 0;
            return true;
        }
        break;
    // Every control-colour query goes to one handler, which tells them apart by `message`. The
    // brush it returns is the answer.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        result = reinterpret_cast<LRESULT>(
            OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
        return true;
    // ---- fan control, window commands and system events
    case WM_COMMAND:
        // Commands that OnCommand does not claim go on to the base class.
        if (OnCommand(wParam)) {
            return true;
        }
        break;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return true;
    // The sliders post this while dragging, with the control id in wParam and the new value in
    // lParam.
    case UM_SLIDER_MOVING:
        OnSliderMoving(wParam, lParam);
        result = 0;
        return true;
    case WM_QUERYENDSESSION:
        result = OnQueryEndSession();
        return true;
    case WM_POWERBROADCAST:
        result = OnPowerBroadcast(wParam);
        return true;
    // ---- guardian
    case WM_ENDSESSION:
        // A nonzero wParam means the session really ends.
        OnEndSession(wParam != FALSE);
        result = 0;
        return true;
    // ---- end of fan control
    default:
        break;
    }
    return CBitmapDialog::HandleMessage(message, wParam, lParam, result);
}

void CVantrelZEVOvuZizorevDlg::DoDataExchange()
{
    struct Attachment {
        CWnd& control;
        int id;
    };
    // Pairs each member control with its template id. SubclassDlgItem needs the dialog's window,
    // so this runs only after the base OnInitDialog.
    const Attachment attachments[] = {
        {m_btnMini, IDC_BTN_MINI},
        {m_btnClose, IDC_BTN_CLOSE},
        {m_btnReset, IDC_BTN_RESET},
        {m_btnApply, IDC_BTN_APPLY},
        {m_btnAuto1, IDC_BTN_AUTO1},
        {m_btnAuto2, IDC_BTN_AUTO2},
        {m_sliderFan1, IDC_SLIDER_FAN1},
        {m_sliderFan2, IDC_SLIDER_FAN2},
        {m_lblMarketName, IDC_LBL_MARKET_NAME},
        {m_lblGpuTempUnit, IDC_LBL_GPU_TEMP_UNIT},
        {m_lblBoardTempUnit, IDC_LBL_BOARD_TEMP_UNIT},
        {m_lblGpuTemp, IDC_LBL_GPU_TEMP},
        {m_lblBoardTemp, IDC_LBL_BOARD_TEMP},
        {m_lblDutyLeft, IDC_LBL_DUTY_LEFT},
        {m_lblDutyRight, IDC_LBL_DUTY_RIGHT},
        {m_lblDutyCentre, IDC_LBL_DUTY_CENTRE},
        {m_lblFan2Rpm, IDC_LBL_FAN2_RPM},
        {m_lblFanStopLeft, IDC_LBL_FANSTOP_LEFT},
        {m_lblFanStopRight, IDC_LBL_FANSTOP_RIGHT},
    };
    for (const Attachment& a : attachments) {
        a.control.SubclassDlgItem(a.id, m_hWnd);
    }
}

void CVantrelZEVOvuZizorevDlg::ReadWindowsVersion()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&version);
#pragma GCC diagnostic pop
    // Only the five releases that WindowsReleaseOf names set a flag. Any other version leaves all
    // five at 0, and SecondCopyActionFor then returns LetBothRun.
    const WindowsRelease release = WindowsReleaseOf(version.dwMajorVersion, version.dwMinorVersion);
    m_bWinXP = release.xp ? 1 : 0;
    m_bWinVista = release.vista ? 1 : 0;
    m_bWin7 = release.win7 ? 1 : 0;
    m_bWin8 = release.win8 ? 1 : 0;
    m_bWin81 = release.win81 ? 1 : 0;
}

void CVantrelZEVOvuZizorevDlg::CloseOtherInstance(const wchar_t* executableName)
{
    // If no snapshot can be taken, the check on other copies is skipped.
    const UniqueHandleFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    int matches = 0;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        // The first process with the executable's name is passed over. The action falls on the
        // second match in snapshot order, and fewer than two matches means nothing happens.
        if (std::wcscmp(entry.szExeFile, executableName) != 0 || ++matches < 2) {
            continue;
        }
        // Rebuilt from the flags that ReadWindowsVersion set, so that call must come first.
        WindowsRelease release;
        release.xp = m_bWinXP != 0;
        release.vista = m_bWinVista != 0;
        release.win7 = m_bWin7 != 0;
        release.win8 = m_bWin8 != 0;
        release.win81 = m_bWin81 != 0;
        const SecondCopyAction action = SecondCopyActionFor(release);
        if (action == SecondCopyAction::TaskkillOtherCopy) {
            // 32 characters hold "/pid ", any int in decimal, and the terminator.
            wchar_t parameters[32];
            std::swprintf(parameters, sizeof(parameters) / sizeof(parameters[0]), L"/pid %d",
                          static_cast<int>(entry.th32ProcessID));
            ::ShellExecuteW(nullptr, L"open", L"taskkill", parameters, nullptr, SW_HIDE);
        } else if (action == SecondCopyAction::EndThisCopy) {
            // This copy gives way to the one already running. The query cannot succeed
            // with read access only, so the exit code stays 0.
            DWORD exitCode = 0;
            const UniqueHandleKernel process(::OpenProcess(PROCESS_VM_READ, FALSE, entry.th32ProcessID));
            ::GetExitCodeProcess(process.get(), &exitCode);
            ::ExitProcess(exitCode);
        }
        // Only the second match is acted on, whatever the action.
        break;
    }
}

void CVantrelZEVOvuZizorevDlg::ClearReadouts()
{
    // Empties the readouts and disables every input, so nothing usable shows behind the message
    // before the dialog ends.
    for (const int id : {IDC_LBL_GPU_TEMP_UNIT, IDC_LBL_GPU_TEMP, IDC_LBL_DUTY_LEFT, IDC_LBL_DUTY_RIGHT,
                         IDC_LBL_DUTY_CENTRE, IDC_EDIT_FAN1, IDC_EDIT_FAN2}) {
        ::SetWindowTextW(GetDlgItem(id), L"");
    }
    for (const int id : {IDC_BTN_RESET, IDC_BTN_APPLY, IDC_BTN_AUTO1, IDC_BTN_AUTO2, IDC_EDIT_FAN1, IDC_EDIT_FAN2,
                         IDC_SLIDER_FAN1, IDC_SLIDER_FAN2}) {
        ::EnableWindow(GetDlgItem(id), FALSE);
    }
}

// The caption follows the executable's current file name.
void CVantrelZEVOvuZizorevDlg::ShowApplicationMessage(const wchar_t* text)
{
    ::MessageBoxW(m_hWnd, text, ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CVantrelZEVOvuZizorevDlg::ShowDriverMessage(const wchar_t* text)
{
    ::MessageBoxW(m_hWnd, text, kDriverCaption, MB_OK);
}

BOOL CVantrelZEVOvuZizorevDlg::OnInitDialog()
{
    // The base runs first so the window exists before the controls are subclassed.
    CBitmapDialog::OnInitDialog();
    DoDataExchange();

    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ::SetWindowTextW(m_hWnd, kWindowTitle);

    ReadWindowsVersion();
    // This runs before any back-end or fan work, so a copy that ends here has sent nothing to a
    // card.
    CloseOtherInstance(kExecutableName);

    // Start-up defaults for the flags the later steps read. m_bDriverReady starts at 1 and is
    // cleared below when the driver library fails.
    m_nSelectedAdapter = 0;
    m_nBackendAdapterCount = 0;
    m_table.adapterCount = 0;
    m_table.UlpsOriginallyEnabled = 0;
    m_table.UlpsPendingDisable = 0;
    m_bDriverReady = 1;
    m_bHasDefaultCurve = 1;
    m_bHasSmartCurves = 1;
    m_bSupported = 0;
    m_bFan1Auto = 0;
    m_bFan2Auto = 0;
    m_bSmartFanApplied = 0;
    m_bSpecialCard = 0;
    m_bSupportFileFound = 0;

    // Fills m_strAdapterKey with the raw device ids, from which BuildAdapterKeys fills the table.
    m_listAdapters(m_strAdapterKey);
    BuildAdapterKeys(*this, m_table);

    // A missing value gives an empty work directory, and the support path is built from that.
    const std::wstring workDir = ReadRegistryString(HKEY_LOCAL_MACHINE, kVantrelKey, L"WorkDir", L"");
    // The callback lets the configuration reader start the back-end of the vendor it finds.
    m_bSupported = ReadSupportConfig(*this, m_table, SupportConfigPath(workDir),
                                     [this](const std::wstring& vendorId) { return InitBackendForVendor(vendorId); });
    if (!m_bSupported) {
        ClearReadouts();
        // With m_bSupportFileFound set the user is told the card is unsupported, otherwise that
        // the application data is lost.
        ShowApplicationMessage(m_bSupportFileFound ? kMsgNotSupported : kMsgDataLost);
        // The dialog is ended, and TRUE returns at once so no later step runs.
        CDialog::OnOK();
        return TRUE;
    }

    if (!InitDriverLibrary()) {
        m_bDriverReady = 0;
    }
    if (!m_bDriverReady) {
        CDialog::OnOK();
        return TRUE;
    }

    ShowDisclaimer();

    // Takes the first slot marked supported, or keeps slot 0 if none is. Both bounds stop the loop
    // inside the arrays.
    for (int slot = 0; slot < m_table.adapterCount && slot < kMaxAdapterSlots; ++slot) {
        if (m_table.supported[static_cast<size_t>(slot)]) {
            m_nSelectedAdapter = slot;
            break;
        }
    }
    m_bSpecialCard = (m_strAdapterKey[static_cast<size_t>(m_nSelectedAdapter)] == kSpecialCardKey) ? 1 : 0;

    // The controller's curves are captured before the guardian starts and before any fan command.
    m_gpu.CaptureControllerCurves(*this, m_table);
    // From here on the program sends fan commands: if it dies without its own RESET,
    // the guardian hands the fans back.
    m_guardian.Start(*this, m_table);
    SetUpWindow();

    m_bFan1Editing = 0;
    m_bFan2Editing = 0;
    m_bFan1SliderMoved = 0;
    m_bFan2SliderMoved = 0;
    m_bFan1EditClearPending = 0;
    m_bFan2EditClearPending = 0;

    if (m_bHasDefaultCurve) {
        // The callback stops the smart-fan timer while the defaults are applied.
        m_gpu.ApplyDefaultFanSettings(*this, m_table, [this] { ::KillTimer(m_hWnd, kSmartFanTimer); });
    }
    if (m_bHasSmartCurves) {
        BuildDutyTables(*this, m_table);
    }
    // Runs last, so no tick sees the state before the tables and first values exist.
    StartMonitoringTimers();
    return TRUE;
}

bool CVantrelZEVOvuZizorevDlg::InitBackendForVendor(const std::wstring& vendorId)
{
    return m_gpu.InitBackendForVendor(vendorId, m_table);
}

bool CVantrelZEVOvuZizorevDlg::InitDriverLibrary()
{
    // The vendor names are matched exactly. Any other name gets the message about a missing
    // driver.
    if (m_table.vendorName == L"AMD") {
        if (m_gpu.InitAmdBackend(m_table)) {
            return true;
        }
        ShowDriverMessage(kMsgAmdDriver);
        return false;
    }
    if (m_table.vendorName == L"NVIDIA") {
        if (m_gpu.InitNvidiaBackend(m_table)) {
            // For NVIDIA, duty translation is set up only once the library is up.
            m_gpu.InitNvDutyTranslation(m_table);
            return true;
        }
        ShowDriverMessage(kMsgNvidiaDriver);
        return false;
    }
    ShowDriverMessage(kMsgNoDriver);
    return false;
}

void CVantrelZEVOvuZizorevDlg::ShowDisclaimer()
{
    ::GetWindowRect(m_hWnd, &m_rcWindow);
    ShowDisclaimerBox(m_hWnd, m_rcWindow);
}
