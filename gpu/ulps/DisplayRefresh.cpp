#include <windows.h>
#include <objbase.h>

#include "controls/ComPtr.h"
#include "gpu/ulps/Ulps.h"

static_assert(sizeof(DEVMODEW) == 220, "display-mode record");

// The shell's Active Desktop object and the part of its interface used here, in
// vtable order. In a named namespace, not an anonymous one: with internal linkage and
// no class deriving from the interface here, the optimiser may treat every call
// through it as unreachable.
namespace ulps_shell {

const CLSID kActiveDesktopClass = {0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
const IID kActiveDesktopInterface = {0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};

struct WallpaperOptions {
    DWORD size;
    DWORD style;
};
static_assert(sizeof(WallpaperOptions) == 8, "wallpaper options record");

struct IActiveDesktopObject : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWallpaper(wchar_t* path, UINT pathChars, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWallpaper(const wchar_t* path, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWallpaperOptions(WallpaperOptions* options, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWallpaperOptions(const WallpaperOptions* options, DWORD reserved) = 0;
};

}  // namespace ulps_shell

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
    WallpaperOptions options{sizeof(WallpaperOptions), 0};
    const bool haveOptions = SUCCEEDED(desktop->GetWallpaperOptions(&options, 0));

    outcome.modeReapplied = ReapplyCurrentDisplayMode();
    Sleep(100);

    // Only what was read is written back: setting an unread (empty) path would remove
    // the user's wallpaper.
    if (haveWallpaper) desktop->SetWallpaper(wallpaper, 0);
    if (haveOptions) desktop->SetWallpaperOptions(&options, 0);
    desktop->ApplyChanges(kApplyAll);
    return outcome;
}
