/*
 * Move-only owners that each free what they hold when they go out of scope: ComPtr calls Release
 * on its interface pointer, UniqueBstr frees its string with SysFreeString, and ScopedVariant
 * initialises its VARIANT on construction and clears it on destruction. None can be copied, so
 * each resource has exactly one owner.
 */
#pragma once
// Owners for COM interface pointers and BSTRs.

#include <oleauto.h>
#include <unknwn.h>

#include <utility>

template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        // The self check keeps a self-move from releasing the very pointer it would then take
        // back.
        if (this != &other) {
            reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }

    T* get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    void reset() noexcept
    {
        // The member is nulled before Release runs, so anything reached from Release sees an empty
        // pointer rather than a released one.
        if (T* old = std::exchange(m_ptr, nullptr)) {
            old->Release();
        }
    }
    // For out-parameters: releases the current pointer first.
    T** put() noexcept
    {
        reset();
        return &m_ptr;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

private:
    T* m_ptr = nullptr;
};

class UniqueBstr {
public:
    explicit UniqueBstr(const wchar_t* text) noexcept : m_bstr(::SysAllocString(text)) {}
    ~UniqueBstr() { ::SysFreeString(m_bstr); }
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    BSTR get() const noexcept { return m_bstr; }

private:
    BSTR m_bstr;
};

// A VARIANT that is cleared when it goes out of scope.
class ScopedVariant {
public:
    ScopedVariant() noexcept { ::VariantInit(&m_value); }
    ~ScopedVariant() { ::VariantClear(&m_value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* get() noexcept { return &m_value; }
    const VARIANT& value() const noexcept { return m_value; }

private:
    VARIANT m_value;
};
