/*
 * Wraps a Win32 handle so it is closed when its owner is destroyed or given another handle. A
 * traits type supplies the handle type, the value that means none, and the close function. Every
 * test compares against that value, not against null, which is why handles whose empty value is
 * INVALID_HANDLE_VALUE use the File traits. Ownership moves only by move construction or move
 * assignment, and both leave the source empty.
 */
#pragma once
// One non-copyable, movable owner for every Win32 handle kind.

#include <windows.h>

#include <utility>

template <typename Traits>
class UniqueHandle {
public:
    using pointer = typename Traits::pointer;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(pointer value) noexcept : m_value(value) {}
    // Closes the held handle, if any, through the traits' close function.
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            // Closes the handle this object held before taking over the other's.
            reset(other.release());
        }
        return *this;
    }

    pointer get() const noexcept { return m_value; }
    // True when a handle is held, judged by the traits' invalid value.
    explicit operator bool() const noexcept { return m_value != Traits::invalid(); }

    // The caller now owns the returned handle and must close it. This object is left empty and
    // will close nothing.
    pointer release() noexcept { return std::exchange(m_value, Traits::invalid()); }
    void reset(pointer value = Traits::invalid()) noexcept
    {
        // The new value is stored before the old one is closed, so the object never holds a handle
        // that is being closed.
        const pointer old = std::exchange(m_value, value);
        if (old != Traits::invalid()) {
            Traits::close(old);
        }
    }
    // For out-parameters: releases the current value first.
    pointer* put() noexcept
    {
        reset();
        // The callee writes a new handle straight into the field, and this object owns and later
        // closes whatever is written there.
        return &m_value;
    }

private:
    pointer m_value = Traits::invalid();
};

namespace handle_traits {
// Most handle kinds: null means "none", and one function closes a handle.
template <typename T, auto Close>
struct NullIsInvalid {
    using pointer = T;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { Close(value); }
};
struct File {  // CreateFile and snapshot handles use INVALID_HANDLE_VALUE
    using pointer = HANDLE;
    // Only INVALID_HANDLE_VALUE counts as empty for these handles, so a default UniqueHandleFile
    // starts with that value.
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer value) noexcept { ::CloseHandle(value); }
};
}  // namespace handle_traits

using UniqueHandleKernel = UniqueHandle<handle_traits::NullIsInvalid<HANDLE, ::CloseHandle>>;
using UniqueHandleFile = UniqueHandle<handle_traits::File>;
using UniqueHKey = UniqueHandle<handle_traits::NullIsInvalid<HKEY, ::RegCloseKey>>;
using UniqueHModule = UniqueHandle<handle_traits::NullIsInvalid<HMODULE, ::FreeLibrary>>;
using UniqueHDC = UniqueHandle<handle_traits::NullIsInvalid<HDC, ::DeleteDC>>;  // memory DCs
using UniqueHFont = UniqueHandle<handle_traits::NullIsInvalid<HFONT, ::DeleteObject>>;
using UniqueHBitmap = UniqueHandle<handle_traits::NullIsInvalid<HBITMAP, ::DeleteObject>>;
using UniqueHBrush = UniqueHandle<handle_traits::NullIsInvalid<HBRUSH, ::DeleteObject>>;
using UniqueHRgn = UniqueHandle<handle_traits::NullIsInvalid<HRGN, ::DeleteObject>>;
using UniqueHPen = UniqueHandle<handle_traits::NullIsInvalid<HPEN, ::DeleteObject>>;
using UniqueHIcon = UniqueHandle<handle_traits::NullIsInvalid<HICON, ::DestroyIcon>>;
using UniqueHMenu = UniqueHandle<handle_traits::NullIsInvalid<HMENU, ::DestroyMenu>>;
using UniqueHGlobal = UniqueHandle<handle_traits::NullIsInvalid<HGLOBAL, ::GlobalFree>>;
using UniqueFontResource = UniqueHandle<handle_traits::NullIsInvalid<HANDLE, ::RemoveFontMemResourceEx>>;
using UniqueMappedView = UniqueHandle<handle_traits::NullIsInvalid<void*, ::UnmapViewOfFile>>;  // MapViewOfFile
