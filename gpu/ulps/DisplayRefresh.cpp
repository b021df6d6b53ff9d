/*
 * Re-applies the current display mode (read it, set it again, then pause 100 ms). When the shell's
 * Active Desktop object can be created, the wallpaper path and options are read before the mode
 * change and written back after it, followed by ApplyChanges. Without the object, only the mode is
 * re-applied. ComScope keeps COM initialised for the length of the call.
 */
#include <windows.h>
#include <objbase.h>

#include "controls/ComPtr.h"
#include "gpu/ulps/ActiveDesktop.h"
#include "gpu/ulps/Ulps.h"

static_assert(sizeof(DEVMODEW) == 220, "display-mode record");

namespace {

using ulps_shell::IActiveDesktopObject;
using ulps_shell::kActiveDesktopClass;
using ulps_shell::kActiveDesktopInterface;
using ulps_shell::WallpaperOptions;

constexpr DWORD kApplyAll = 0x7;  // save, regenerate, refresh

// Balances a successful CoInitializeEx; leaves a thread alone that is already in
// another apartment kind.
class ComScope {
public:
    // SUCCEEDED also counts S_FALSE (COM already initialised on this thread), which still needs
    // its balancing CoUninitialize. A failure such as RPC_E_CHANGED_MODE leaves the flag false, so
    // the destructor undoes nothing it did not do.
    ComScope() : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (m_initialised) CoUninitialize();
    }

private:
    bool m_initialised;
};

bool ReapplyCurrentDisplayMode() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmDriverExtra = 0;
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return false;
    // Flags 0 change the mode dynamically, without storing it in the registry.
    return ChangeDisplaySettingsW(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

DisplayRefreshOutcome RefreshDisplay() {
    DisplayRefreshOutcome outcome;
    ComScope com;
    ComPtr<IActiveDesktopObject> desktop;
    if (FAILED(CoCreateInstance(kActiveDesktopClass, nullptr, CLSCTX_INPROC_SERVER, kActiveDesktopInterface,
                                desktop.put_void())) ||
        !desktop) {
        outcome.modeReapplied = ReapplyCurrentDisplayMode();
        Sleep(100);
        return outcome;
    }
    outcome.desktopObjectUsed = true;

    wchar_t wallpaper[MAX_PATH] = {};
    const bool haveWallpaper = SUCCEEDED(desktop->GetWallpaper(wallpaper, MAX_PATH, 0));
    // The size field must hold the record's 8 bytes before the read.
    WallpaperOptions options{sizeof(WallpaperOptions), 0};
    const bool haveOptions = SUCCEEDED(desktop->GetWallpaperOptions(&options, 0));

    outcome.modeReapplied = ReapplyCurrentDisplayMode();
    Sleep(100);

    // Only what was read is written back: setting an unread (empty) path would remove
    // the user's wallpaper.
    if (haveWallpaper) desktop->SetWallpaper(wallpaper, 0);
    if (haveOptions) desktop->SetWallpaperOptions(&options, 0);
    // Runs even when neither value was read, with save, regenerate and refresh all requested.
    desktop->ApplyChanges(kApplyAll);
    return outcome;
}
