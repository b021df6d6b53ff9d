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
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    pointer get() const noexcept { return m_value; }
    explicit operator bool() const noexcept { return m_value != Traits::invalid(); }

    pointer release() noexcept { return std::exchange(m_value, Traits::invalid()); }
    void reset(pointer value = Traits::invalid()) noexcept
    {
        const pointer old = std::exchange(m_value, value);
        if (old != Traits::invalid()) {
            Traits::close(old);
        }
    }
    // For out-parameters: releases the current value first.
    pointer* put() noexcept
    {
        reset();
        return &m_value;
    }

private:
    pointer m_value = Traits::invalid();
};

namespace handle_traits {
template <typename T, BOOL(WINAPI* Close)(T)>
struct NullIsInvalid {
    using pointer = T;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { Close(value); }
};
template <typename T>
struct GdiObject {
    using pointer = T;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { ::DeleteObject(value); }
};
struct Kernel {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { ::CloseHandle(value); }
};
struct File {  // CreateFile and snapshot handles use INVALID_HANDLE_VALUE
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer value) noexcept { ::CloseHandle(value); }
};
struct Key {
    using pointer = HKEY;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { ::RegCloseKey(value); }
};
struct Module {
    using pointer = HMODULE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { ::FreeLibrary(value); }
};
struct MemoryDC {
    using pointer = HDC;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { ::DeleteDC(value); }
};
struct FontResource {
    using pointer = HANDLE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer value) noexcept { ::RemoveFontMemResourceEx(value); }
};
}  // namespace handle_traits

using UniqueHandleKernel = UniqueHandle<handle_traits::Kernel>;
using UniqueHandleFile = UniqueHandle<handle_traits::File>;
using UniqueHKey = UniqueHandle<handle_traits::Key>;
using UniqueHModule = UniqueHandle<handle_traits::Module>;
using UniqueHDC = UniqueHandle<handle_traits::MemoryDC>;
using UniqueHFont = UniqueHandle<handle_traits::GdiObject<HFONT>>;
using UniqueHBitmap = UniqueHandle<handle_traits::GdiObject<HBITMAP>>;
using UniqueHBrush = UniqueHandle<handle_traits::GdiObject<HBRUSH>>;
using UniqueHRgn = UniqueHandle<handle_traits::GdiObject<HRGN>>;
using UniqueHPen = UniqueHandle<handle_traits::GdiObject<HPEN>>;
using UniqueHIcon = UniqueHandle<handle_traits::NullIsInvalid<HICON, ::DestroyIcon>>;
using UniqueHMenu = UniqueHandle<handle_traits::NullIsInvalid<HMENU, ::DestroyMenu>>;
using UniqueFontResource = UniqueHandle<handle_traits::FontResource>;
