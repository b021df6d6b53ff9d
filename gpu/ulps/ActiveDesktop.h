#pragma once
#include <windows.h>
#include <objbase.h>

// The shell's Active Desktop object and the part of its interface used here, in
// vtable order. In a named namespace, not an anonymous one: with internal linkage and
// no class deriving from the interface here, the optimiser may treat every call
// through it as unreachable.
namespace ulps_shell {

inline constexpr CLSID kActiveDesktopClass = {0x75048700, 0xEF1F, 0x11D0,
                                              {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
inline constexpr IID kActiveDesktopInterface = {0xF490EB00, 0x1240, 0x11D1,
                                                {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};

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
