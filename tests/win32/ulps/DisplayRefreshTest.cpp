// The display refresh: against a recording stand-in for the shell's Active Desktop
// object, registered in this process's apartment only, and on the host's own display.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "gpu/ulps/ActiveDesktop.h"
#include "gpu/ulps/Ulps.h"

namespace {

using ulps_shell::IActiveDesktopObject;
using ulps_shell::WallpaperOptions;

// Records every call, one a line; hands out a wallpaper or fails to read it.
class RecordingDesktop final : public IActiveDesktopObject {
public:
    // The journal and the live-object counter belong to the factory and are only referenced here.
    // The counter rises here and falls in the destructor, so a count of 0 after a refresh shows
    // that every object created was also deleted.
    RecordingDesktop(std::string& journal, bool wallpaperReadable, LONG& liveObjects)
        : m_journal(journal), m_readable(wallpaperReadable), m_live(liveObjects) {
        ++m_live;
    }
    ~RecordingDesktop() { --m_live; }

    // IUnknown and the Active Desktop interface return the same pointer, with a reference added
    // for the caller. Any other interface sets *out to null and adds no reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, ulps_shell::kActiveDesktopInterface)) {
            *out = static_cast<IActiveDesktopObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Deletes the object when the count reaches zero. Trace through CreateInstance: the count
    // starts at 1, QueryInterface raises it to 2, and the factory's Release brings it back to 1.
    // The caller's final Release then deletes the object and lowers liveObjects.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0) delete this;
        return refs;
    }

    HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) override {
        Record("ApplyChanges flags=%lu", flags);
        return S_OK;
    }
    // The call is recorded before the readable choice, so the unreadable case still journals the
    // read. In that case the buffer is left untouched. When readable, wcsncpy copies the
    // 11-character path and zero-fills the rest of the buffer up to pathChars.
    HRESULT STDMETHODCALLTYPE GetWallpaper(wchar_t* path, UINT pathChars, DWORD flags) override {
        Record("GetWallpaper chars=%u flags=%lu", pathChars, flags);
        if (!m_readable) return E_NOTIMPL;
        std::wcsncpy(path, L"C:\\wall.bmp", pathChars);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetWallpaper(const wchar_t* path, DWORD reserved) override {
        Record("SetWallpaper path=%ls reserved=%lu", path, reserved);
        return S_OK;
    }
    // options->size is read before anything else, so the caller must pass a filled-in structure.
    // The style set here is the value the readable case expects to see again in
    // SetWallpaperOptions.
    HRESULT STDMETHODCALLTYPE GetWallpaperOptions(WallpaperOptions* options, DWORD reserved) override {
        Record("GetWallpaperOptions size=%lu reserved=%lu", options->size, reserved);
        if (!m_readable) return E_NOTIMPL;
        options->style = 2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetWallpaperOptions(const WallpaperOptions* options, DWORD reserved) override {
        Record("SetWallpaperOptions size=%lu style=%lu reserved=%lu", options->size, options->style, reserved);
        return S_OK;
    }

private:
    // vsnprintf cuts any line longer than 511 characters but still ends it with a terminator. Each
    // call adds exactly one newline-ended line, so a whole journal can be compared as one string.
    void Record(const char* format, ...) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        m_journal += line;
        m_journal += '\n';
    }

    std::string& m_journal;
    bool m_readable;
    LONG& m_live;
    // Starts at 1 for the reference held by whoever created the object.
    ULONG m_refs = 1;
};

// The fields are public so the test can reset and read them between cases. Each object keeps
// references to the journal and the counter, but it takes a copy of wallpaperReadable when it is
// created.
class RecordingDesktopFactory final : public IClassFactory {
public:
    std::string journal;
    bool wallpaperReadable = true;
    LONG liveObjects = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }   // lives on the test's stack
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // When QueryInterface fails it adds no reference, so the Release that follows deletes the
    // object. When it succeeds, exactly one reference is left for the caller.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new RecordingDesktop(journal, wallpaperReadable, liveObjects);
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Puts the factory in place of the shell's class for this thread's apartment; the
// refresh joins that apartment, so its creation reaches the factory.
class ApartmentRegistration {
public:
    // m_com records whether initialisation succeeded, including S_FALSE, so the destructor
    // balances only a successful CoInitializeEx.
    explicit ApartmentRegistration(IClassFactory* factory)
        : m_com(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        // REGCLS_MULTIPLEUSE lets every creation in the test's loop reach this same factory.
        m_registered = SUCCEEDED(CoRegisterClassObject(ulps_shell::kActiveDesktopClass, factory,
                                                       CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie));
    }
    ApartmentRegistration(const ApartmentRegistration&) = delete;
    ApartmentRegistration& operator=(const ApartmentRegistration&) = delete;
    // The class is revoked before the apartment is left, the reverse of setup.
    ~ApartmentRegistration() {
        if (m_registered) CoRevokeClassObject(m_cookie);
        if (m_com) CoUninitialize();
    }
    bool Registered() const { return m_registered; }

private:
    bool m_com;
    bool m_registered = false;
    DWORD m_cookie = 0;
};

// The factory is declared before the registration, so the registration's destructor revokes the
// class before the factory goes away.
TEST(RefreshDisplayTest, ReadsTheWallpaperFirstAndWritesBackOnlyWhatItRead) {
    RecordingDesktopFactory factory;
    ApartmentRegistration registration(&factory);
    ASSERT_TRUE(registration.Registered());

    // Both cases begin with the same two reads. They differ only in what is written back before
    // ApplyChanges.
    const std::string reads = "GetWallpaper chars=260 flags=0\nGetWallpaperOptions size=8 reserved=0\n";
    const struct {
        const char* name;
        bool readable;
        std::string expected;
    } cases[] = {
        {"wallpaper read", true,
         reads + "SetWallpaper path=C:\\wall.bmp reserved=0\nSetWallpaperOptions size=8 style=2 reserved=0\n"
                 "ApplyChanges flags=7\n"},
        // Setting the unread (empty) path would take the user's wallpaper away.
        {"wallpaper unreadable", false, reads + "ApplyChanges flags=7\n"},
    };
    // wallpaperReadable is copied into each object when it is created, so setting it before the
    // call affects the object this refresh creates.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        factory.journal.clear();
        factory.wallpaperReadable = c.readable;
        EXPECT_TRUE(RefreshDisplay().desktopObjectUsed);
        EXPECT_EQ(factory.journal, c.expected);
        EXPECT_EQ(factory.liveObjects, 0) << "the object was not released";
    }
}

TEST(RefreshDisplayTest, KeepsTheCurrentDisplayMode) {
    DEVMODEW before{};
    before.dmSize = sizeof(before);
    // haveMode is false when the host has no current mode that can be read. In that case the
    // second read must fail as well.
    const bool haveMode = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &before);

    // Wine 8.0 creates the Active Desktop object but its wallpaper calls fail with
    // E_NOTIMPL; on Xvfb setting the current mode again is refused as a bad mode (without
    // a display it succeeds). Recorded, not asserted: both are properties of the host.
    const DisplayRefreshOutcome outcome = RefreshDisplay();
    RecordProperty("desktopObjectUsed", outcome.desktopObjectUsed ? 1 : 0);
    RecordProperty("modeReapplied", outcome.modeReapplied ? 1 : 0);
    // A mode can only have been reapplied if one could be read first.
    if (outcome.modeReapplied) {
        EXPECT_TRUE(haveMode);
    }

    DEVMODEW after{};
    after.dmSize = sizeof(after);
    // Comparing the success of the second read with the first stops the test if the host's ability
    // to report a mode changed during the refresh.
    ASSERT_EQ(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &after) != FALSE, haveMode);
    if (haveMode) {
        EXPECT_EQ(after.dmPelsWidth, before.dmPelsWidth);
        EXPECT_EQ(after.dmPelsHeight, before.dmPelsHeight);
        EXPECT_EQ(after.dmBitsPerPel, before.dmBitsPerPel);
    }
}

}  // namespace
