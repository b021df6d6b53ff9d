/*
 * Holds one COM session connected to WMI. The constructor initialises COM, creates the locator and
 * connects to root\cimv2; on failure it leaves m_pServices empty, so queries return at once. The
 * destructor releases the interfaces before uninitialising COM. Queries append string property
 * values from m_nResultCount on, and m_hrLast keeps the latest result. The processor brand comes
 * from CPUID instead.
 */
#include "adapters/SystemQuery.h"

#include <cpuid.h>

#include <cstring>

CSystemQuery::CSystemQuery()
{
    // S_FALSE, meaning COM was already initialised on this thread, also counts as success, since
    // it too needs a matching CoUninitialize.
    m_comInitialised = SUCCEEDED(::CoInitialize(nullptr));
    // The process may already have set its security; whatever the result, go on.
    ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT, RPC_C_IMP_LEVEL_IMPERSONATE,
                           nullptr, EOAC_NONE, nullptr);

    m_hrLast = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_ALL, IID_IWbemLocator, m_pLocator.put_void());
    if (FAILED(m_hrLast) || !m_pLocator) {
        return;
    }
    const UniqueBstr wmiNamespace(L"root\\cimv2");
    m_hrLast = m_pLocator->ConnectServer(wmiNamespace.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                         m_pServices.put());
    if (FAILED(m_hrLast)) {
        m_pServices.reset();
    }
}

CSystemQuery::~CSystemQuery()
{
    // The interfaces are released here so that they are gone before CoUninitialize runs.
    m_pServices.reset();
    m_pLocator.reset();
    if (m_comInitialised) {
        ::CoUninitialize();
    }
}

void CSystemQuery::QueryStringProperty(const wchar_t* wmiClass, const wchar_t* property,
                                       std::array<std::wstring, kMaxAdapterSlots>& results)
{
    if (!m_pServices) {
        return;
    }
    ComPtr<IEnumWbemClassObject> enumerator;
    {
        const UniqueBstr className(wmiClass);
        m_hrLast = m_pServices->CreateInstanceEnum(className.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_SHALLOW,
                                                   nullptr, enumerator.put());
    }
    if (FAILED(m_hrLast) || !enumerator) {
        return;
    }

    for (;;) {
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        // Takes one object at a time and waits without a time limit; a failure or an empty return
        // ends the listing.
        const HRESULT next = enumerator->Next(WBEM_INFINITE, 1, object.put(), &returned);
        if (FAILED(next) || returned == 0 || !object) {
            break;
        }
        ScopedVariant value;
        m_hrLast = object->Get(property, 0, value.get(), nullptr, nullptr);
        // Only string values take a slot; the slots hold at most four adapters and the
        // rest are ignored.
        if (SUCCEEDED(m_hrLast) && value.value().vt == VT_BSTR && value.value().bstrVal &&
            m_nResultCount >= 0 && m_nResultCount < static_cast<int32_t>(results.size())) {
            results[static_cast<size_t>(m_nResultCount)] = value.value().bstrVal;
            ++m_nResultCount;
        }
    }
}

void CSystemQuery::ListVideoControllerIds(std::array<std::wstring, kMaxAdapterSlots>& results)
{
    // Resetting the count starts the listing at slot 0, because QueryStringProperty only appends.
    m_nResultCount = 0;
    QueryStringProperty(L"Win32_VideoController", L"PNPDeviceID", results);
}

std::wstring CSystemQuery::GetProcessorBrand()
{
    char buffer[260] = {};
    // Three leaves give 16 bytes each, 48 in all; the rest of the zeroed buffer keeps the text
    // NUL-terminated.
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned regs[4] = {};
        __cpuid_count(0x80000002u + leaf, 0, regs[0], regs[1], regs[2], regs[3]);
        std::memcpy(buffer + leaf * sizeof(regs), regs, sizeof(regs));
    }

    m_strProcessorBrand.clear();
    // The first call only measures and counts the terminator, so a length of 1 means an empty
    // brand and leaves the member cleared.
    const int length = ::MultiByteToWideChar(CP_THREAD_ACP, 0, buffer, -1, nullptr, 0);
    if (length > 1) {
        std::wstring text(static_cast<size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, buffer, -1, text.data(), length);
        text.resize(static_cast<size_t>(length - 1));  // drop the terminator
        m_strProcessorBrand = std::move(text);
    }
    return m_strProcessorBrand;
}
