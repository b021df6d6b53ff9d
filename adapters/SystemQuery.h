#pragma once
// The WMI connection (graphics adapters' device identifiers) and the processor brand.

#include <windows.h>
#include <wbemidl.h>

#include <array>
#include <string>

#include "adapters/AdapterTable.h"
#include "controls/ComPtr.h"

class CSystemQuery {
public:
    // Connects to root\cimv2; a failure leaves the object unconnected and every query
    // then lists nothing.
    CSystemQuery();
    ~CSystemQuery();
    CSystemQuery(const CSystemQuery&) = delete;
    CSystemQuery& operator=(const CSystemQuery&) = delete;

    // Appends the string values of `property` of every instance of `wmiClass` to
    // `results` from position m_nResultCount on; never stores past the array's end.
    void QueryStringProperty(const wchar_t* wmiClass, const wchar_t* property,
                             std::array<std::wstring, kMaxAdapterSlots>& results);
    // The PNPDeviceID of every video controller, from slot 0.
    void ListVideoControllerIds(std::array<std::wstring, kMaxAdapterSlots>& results);

    std::wstring GetProcessorBrand();

    int32_t m_nResultCount = 0;
    HRESULT m_hrLast = S_OK;

private:
    // Declaration order matters: the services are released before the locator.
    ComPtr<IWbemLocator> m_pLocator;
    ComPtr<IWbemServices> m_pServices;
    std::wstring m_strProcessorBrand;
    bool m_comInitialised = false;
};
