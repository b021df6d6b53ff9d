// Run with no driver library in the system folder (the CTest entry takes them out).
#include <gtest/gtest.h>

#include "gpu/win32/Win32GpuBackend.h"

namespace {

TEST(GpuNoDriver, BothInitialisationsFailAndNothingElseHappens)
{
    Win32GpuBackend backend;
    AdapterTable table;
    table.VbiosText = L"before";
    EXPECT_FALSE(backend.InitBackendForVendor(L"1002", table));
    EXPECT_EQ(backend.Amd().State().adlModule, nullptr);
    EXPECT_FALSE(backend.InitBackendForVendor(L"10DE", table));
    EXPECT_TRUE(backend.InitBackendForVendor(L"8086", table));
    EXPECT_EQ(table.VbiosText, L"before");

    table.vendorName = L"NVIDIA";
    EXPECT_EQ(backend.ReadFan1DutyText(table), L"");
    EXPECT_EQ(backend.Nvidia().State().lastNvStatus, -2);  // library not found
    table.vendorName = L"AMD";
    EXPECT_EQ(backend.ReadGpuTemperatureText(table, 0), L"");
    EXPECT_EQ(backend.ReadControllerByte(table, backend.ReadingTarget(table), 0x02), 0);
    backend.ShutdownAmdBackend();
}

} // namespace
