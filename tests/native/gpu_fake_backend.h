#pragma once
// A GpuBackend over both fake driver libraries, with a table and controller state
// that say which vendor runs and which slots are configured.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fan/ControllerState.h"
#include "gpu/GpuBackend.h"
#include "gpu_fake_drivers.h"

class FakeBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeAdl::Reset();
        FakeNvApi::Reset();
        adl().adapters = {{0, 1002, 1, true}};
        nv().gpus = {FakeNvApi::Handle(0)};
        auto fake = std::make_unique<FakeLoader>();
        fake->AddLibrary("atiadlxx.dll", FakeAdl::Exports());
        fake->AddLibrary("nvapi.dll", FakeNvApi::Exports());
        loader = fake.get();
        backend = std::make_unique<GpuBackend>(std::move(fake), nullptr);
    }

    static FakeAdl& adl() { return FakeAdl::Instance(); }
    static FakeNvApi& nv() { return FakeNvApi::Instance(); }

    // Slots with the given supported flags, all of one vendor, initialised; the
    // journals start empty. The back-end is reachable (supported, driver ready).
    void Configure(const wchar_t* vendor, std::vector<int32_t> supported)
    {
        table.vendorName = vendor;
        table.adapterCount = static_cast<int32_t>(supported.size());
        state.m_nBackendAdapterCount = 0;
        for (size_t i = 0; i < supported.size(); ++i) {
            table.supported[i] = supported[i];
            state.m_nBackendAdapterCount += supported[i];
        }
        state.m_bSupported = 1;
        state.m_bDriverReady = 1;
        if (table.vendorName == L"AMD") {
            ASSERT_TRUE(backend->InitAmdBackend(table));
        } else if (table.vendorName == L"NVIDIA") {
            ASSERT_TRUE(backend->InitNvidiaBackend(table));
            backend->InitNvDutyTranslation(table);
        }
        adl().calls.clear();
        nv().calls.clear();
    }

    FakeLoader* loader = nullptr;
    std::unique_ptr<GpuBackend> backend;
    AdapterTable table;
    ControllerState state;
};
