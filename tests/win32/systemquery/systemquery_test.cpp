// The WMI listing and the processor brand on Wine's real COM/WMI. Wine's WMI reports
// the adapter chosen by the Direct3D override values, so the test picks the card.

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "adapters/Registry.h"
#include "adapters/SystemQuery.h"

namespace {

constexpr wchar_t kDirect3DKey[] = L"Software\\Wine\\Direct3D";

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

TEST(SystemQuery, ListsThePciIdentifierOfTheReportedAdapter)
{
    // Wine accepts only device ids it knows; 10de:1b80 is one.
    WriteRegistryDword(HKEY_CURRENT_USER, kDirect3DKey, L"VideoPciVendorID", 0x10de);
    WriteRegistryDword(HKEY_CURRENT_USER, kDirect3DKey, L"VideoPciDeviceID", 0x1b80);

    CSystemQuery query;
    std::array<std::wstring, kMaxAdapterSlots> ids;
    ids[3] = L"left alone";
    query.ListVideoControllerIds(ids);

    ASSERT_GE(query.m_nResultCount, 1);
    EXPECT_EQ(ids[0].rfind(L"PCI\\VEN_10DE&DEV_1B80&SUBSYS_", 0), 0u) << std::string(ids[0].begin(), ids[0].end());
    // Listing again starts from slot 0 again.
    const int32_t first = query.m_nResultCount;
    query.ListVideoControllerIds(ids);
    EXPECT_EQ(query.m_nResultCount, first);
}

TEST(SystemQuery, QueryAppendsFromTheCurrentCountAndNeverPastTheLastSlot)
{
    CSystemQuery query;
    std::array<std::wstring, kMaxAdapterSlots> ids;
    query.ListVideoControllerIds(ids);
    const int32_t perListing = query.m_nResultCount;
    ASSERT_GE(perListing, 1);

    // Repeated queries without a reset fill the following slots and stop at four.
    for (int i = 0; i < 6; ++i) {
        query.QueryStringProperty(L"Win32_VideoController", L"PNPDeviceID", ids);
    }
    EXPECT_EQ(query.m_nResultCount, kMaxAdapterSlots);
    for (const auto& id : ids) {
        EXPECT_FALSE(id.empty());
    }
}

TEST(SystemQuery, InstancesWithoutAStringPropertyTakeNoSlot)
{
    CSystemQuery query;
    std::array<std::wstring, kMaxAdapterSlots> ids;
    query.QueryStringProperty(L"Win32_VideoController", L"NoSuchProperty", ids);
    EXPECT_EQ(query.m_nResultCount, 0);
    query.QueryStringProperty(L"NoSuchClass", L"PNPDeviceID", ids);
    EXPECT_EQ(query.m_nResultCount, 0);
    EXPECT_TRUE(ids[0].empty());
}

TEST(SystemQuery, ProcessorBrandIsTheCpuidTextUpToItsTerminator)
{
    CSystemQuery query;
    const std::wstring brand = query.GetProcessorBrand();
    ASSERT_FALSE(brand.empty());
    EXPECT_LE(brand.size(), 48u);
    EXPECT_EQ(brand.find(L'\0'), std::wstring::npos);
    // Read afresh each call, same text.
    EXPECT_EQ(query.GetProcessorBrand(), brand);
}

// The processor's model name as the host's kernel reports it (Wine maps the Unix root
// to drive Z:), which is the same CPUID brand text with the blanks around it trimmed.
// Empty when the file cannot be read.
std::string HostModelName()
{
    std::ifstream cpuinfo("Z:\\proc\\cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
            return Trimmed(line.substr(line.find(':') + 1));
        }
    }
    return "";
}

TEST(SystemQuery, ProcessorBrandHasTheHostsModelNameInRegisterOrder)
{
    const std::string host = HostModelName();
    if (host.empty()) {
        GTEST_SKIP() << "no host processor information to compare with";
    }
    CSystemQuery query;
    const std::wstring brand = query.GetProcessorBrand();
    // A wrong register order or a lost leaf scrambles or shortens the text.
    EXPECT_EQ(Trimmed(std::string(brand.begin(), brand.end())), host);
}

}  // namespace
