#include "gpu/amd/AmdBackend.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "gpu/fancontroller/ControllerRegisters.h"

namespace {

// Blocks the library obtained through AdlAllocate are never given back. The
// library is never unloaded and may use them until the process has ended (it can
// hand the same CrossFire list out again, and it runs its own detach code after
// every static destructor of the program), so freeing them at exit would pull
// memory from under it. They stay listed so that a leak checker sees them held,
// not lost; the list is created once and deliberately never destroyed.
std::vector<void*>& HandedOutBlocks()
{
    static auto* const blocks = new std::vector<void*>();
    return *blocks;
}

std::wstring WidenUpToZero(const char* text, size_t capacity)
{
    std::wstring result;
    for (size_t i = 0; i < capacity && text[i] != '\0'; ++i) {
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
    }
    return result;
}

AdlI2cRecord MakeI2cRecord(uint8_t reg, int32_t action, uint8_t* data)
{
    AdlI2cRecord transfer{};
    transfer.iSize = kAdlI2cRecordSize;
    transfer.iLine = kAdlI2cLine;
    transfer.iAddress = kFanControllerAddress;
    transfer.iOffset = reg;
    transfer.iAction = action;
    transfer.iSpeed = kAdlI2cSpeed;
    transfer.iDataSize = 1;
    transfer.pcData = data;
    return transfer;
}

AdlFanSpeedValueRecord MakeFanSpeedValue(int32_t speed)
{
    // The library expects a size of 0 here, not the record's size.
    AdlFanSpeedValueRecord value{};
    value.iSize = 0;
    value.iSpeedType = kAdlFanSpeedTypePercent;
    value.iFanSpeed = speed;
    value.iFlags = kAdlFanSpeedFlagUserDefined;
    return value;
}

} // namespace

void* VANTREL_ADL_CALLBACK AdlAllocate(int32_t byteCount)
{
    if (byteCount < 0) {
        return nullptr;
    }
    void* block = std::malloc(byteCount == 0 ? 1 : static_cast<size_t>(byteCount));
    if (block != nullptr) {
        // Called from the library's code: no exception may unwind through it. A
        // block the list could not take is still the library's, merely unlisted.
        try {
            HandedOutBlocks().push_back(block);
        } catch (const std::bad_alloc&) {
        }
    }
    return block;
}

AmdBackend::AmdBackend(DriverLibraryLoader& loader, CrossfireHook onCrossfireActive)
    : loader_(loader), onCrossfireActive_(std::move(onCrossfireActive))
{
}

bool AmdBackend::InitAmdBackend(AdapterTable& table)
{
    state_.adlAdapterCount = 0;
    bool result = true;

    DriverModule module = loader_.LoadLibraryByName(kAdlLibraryName);
    if (module == nullptr) {
        module = loader_.LoadLibraryByName(kAdlLibraryFallbackName);
    }
    state_.adlModule = module;
    if (module == nullptr) {
        return false;
    }

    auto create = Resolve<AdlMainControlCreateFn>(kAdlMainControlCreate);
    auto numberOfAdapters = Resolve<AdlAdapterNumberOfAdaptersGetFn>(kAdlAdapterNumberOfAdaptersGet);
    auto adapterInfo = Resolve<AdlAdapterAdapterInfoGetFn>(kAdlAdapterAdapterInfoGet);
    auto activeGet = Resolve<AdlAdapterActiveGetFn>(kAdlAdapterActiveGet);
    auto biosInfo = Resolve<AdlAdapterVideoBiosInfoGetFn>(kAdlAdapterVideoBiosInfoGet);
    if (!create || !numberOfAdapters || !adapterInfo || !activeGet || !biosInfo) {
        return false;
    }

    if (create(AdlAllocate, 1) != kAdlOk) {
        result = false;
    }
    int32_t count = 0;
    if (numberOfAdapters(&count) != kAdlOk) {
        result = false;
    }
    state_.adlAdapterCount = count;

    // A count whose byte length does not fit the call's int32 argument is not
    // believable; such a library gets no buffer and yields no adapters.
    std::vector<AdlAdapterInfoRecord> records;
    if (count >= 1 && count <= INT32_MAX / static_cast<int32_t>(sizeof(AdlAdapterInfoRecord))) {
        records.assign(static_cast<size_t>(count), AdlAdapterInfoRecord{});
        adapterInfo(records.data(), count * static_cast<int32_t>(sizeof(AdlAdapterInfoRecord)));
    }

    state_.activeAdapterIndex = -1;
    state_.cardAdapterIndex.clear();
    int32_t activeBus = 0;
    for (const auto& record : records) {
        int32_t active = 0;
        activeGet(record.iAdapterIndex, &active);
        if (active != 0 && record.iVendorID == kAdlVendorIdAmd) {
            state_.activeAdapterIndex = record.iAdapterIndex;
            activeBus = record.iBusNumber;
            break;
        }
    }
    // The library lists several logical adapters per card, sharing the card's bus
    // number; one entry per card, the active one first, so that target 0 is the card
    // every reading uses.
    if (state_.activeAdapterIndex >= 0) {
        std::vector<int32_t> buses{activeBus};
        state_.cardAdapterIndex.push_back(state_.activeAdapterIndex);
        for (const auto& record : records) {
            if (record.iVendorID != kAdlVendorIdAmd) {
                continue;
            }
            bool seen = false;
            for (int32_t bus : buses) {
                seen = seen || bus == record.iBusNumber;
            }
            if (!seen) {
                buses.push_back(record.iBusNumber);
                state_.cardAdapterIndex.push_back(record.iAdapterIndex);
            }
        }
    }

    AdlBiosInfoRecord bios{};
    biosInfo(state_.activeAdapterIndex, &bios);
    table.VbiosText = WidenUpToZero(bios.strPartNumber, sizeof(bios.strPartNumber));

    auto crossfireCaps = Resolve<AdlAdapterCrossfireCapsFn>(kAdlAdapterCrossfireCaps);
    auto crossfireGet = Resolve<AdlAdapterCrossfireGetFn>(kAdlAdapterCrossfireGet);
    AdlCrossfireInfoRecord crossfire{};
    if (crossfireCaps && crossfireGet) {
        int32_t preferred = 0;
        int32_t combinations = 0;
        AdlCrossfireComb* list = nullptr;
        state_.crossfireStatus =
            crossfireCaps(state_.activeAdapterIndex, &preferred, &combinations, &list);
        state_.crossfireStatus = crossfireGet(state_.activeAdapterIndex, list, &crossfire);
    }
    if (crossfire.iSupported == 1 && crossfire.iState == 1 && onCrossfireActive_) {
        onCrossfireActive_(table);
    }
    return result;
}

std::wstring AmdBackend::ReadGpuTemperatureText()
{
    auto temperatureGet = Resolve<AdlOverdrive5TemperatureGetFn>(kAdlOverdrive5TemperatureGet);
    if (!temperatureGet) {
        return std::wstring();
    }
    AdlTemperatureRecord temperature{};
    temperature.iSize = sizeof(AdlTemperatureRecord);
    if (temperatureGet(state_.activeAdapterIndex, 0, &temperature) != kAdlOk) {
        return std::wstring();
    }
    return std::to_wstring(temperature.iTemperature / 1000);
}

std::optional<int32_t> AmdBackend::ReadGpuTemperatureValue(int32_t adapterIndex)
{
    auto temperatureGet = Resolve<AdlOverdrive5TemperatureGetFn>(kAdlOverdrive5TemperatureGet);
    if (!temperatureGet) {
        return std::nullopt;
    }
    // A fresh record per call, so no other adapter's value can stand in for this one.
    AdlTemperatureRecord temperature{};
    temperature.iSize = sizeof(AdlTemperatureRecord);
    if (temperatureGet(adapterIndex, 0, &temperature) != kAdlOk) {
        return std::nullopt;
    }
    return temperature.iTemperature / 1000;
}

bool AmdBackend::ReadFanSpeed(int32_t& speed)
{
    auto speedGet = Resolve<AdlOverdrive5FanSpeedGetFn>(kAdlOverdrive5FanSpeedGet);
    auto infoGet = Resolve<AdlOverdrive5FanSpeedInfoGetFn>(kAdlOverdrive5FanSpeedInfoGet);
    if (!speedGet || !infoGet) {
        return false;
    }
    AdlFanSpeedInfoRecord info{};
    info.iSize = kAdlFanSpeedInfoSize;
    infoGet(state_.activeAdapterIndex, 0, &info);
    AdlFanSpeedValueRecord value = MakeFanSpeedValue(0);
    // The status is not examined: a driver that leaves the speed alone reads 0.
    speedGet(state_.activeAdapterIndex, 0, &value);
    speed = value.iFanSpeed;
    return true;
}

std::wstring AmdBackend::ReadFan1DutyText()
{
    int32_t speed = 0;
    if (!ReadFanSpeed(speed)) {
        return std::wstring();
    }
    return std::to_wstring(speed);
}

int32_t AmdBackend::ReadFan1Duty()
{
    int32_t speed = 0;
    return ReadFanSpeed(speed) ? speed : 0;
}

void AmdBackend::SetFan1Duty(int32_t adapterIndex, int32_t percent)
{
    auto speedSet = Resolve<AdlOverdrive5FanSpeedSetFn>(kAdlOverdrive5FanSpeedSet);
    if (!speedSet) {
        return;
    }
    AdlFanSpeedValueRecord value = MakeFanSpeedValue(percent);
    speedSet(adapterIndex, 0, &value);
}

void AmdBackend::SetFan1Automatic(int32_t adapterIndex)
{
    auto toDefault = Resolve<AdlOverdrive5FanSpeedToDefaultSetFn>(kAdlOverdrive5FanSpeedToDefaultSet);
    if (toDefault) {
        toDefault(adapterIndex, 0);
    }
}

uint8_t AmdBackend::ReadControllerByte(int32_t adapterIndex, uint8_t reg)
{
    return TryReadControllerByte(adapterIndex, reg).value_or(0);
}

std::optional<uint8_t> AmdBackend::TryReadControllerByte(int32_t adapterIndex, uint8_t reg)
{
    auto transferFn = Resolve<AdlDisplayWriteAndReadI2cFn>(kAdlDisplayWriteAndReadI2c);
    if (!transferFn) {
        return std::nullopt;
    }
    uint8_t data = 0;
    AdlI2cRecord transfer = MakeI2cRecord(reg, kAdlI2cActionRead, &data);
    if (transferFn(adapterIndex, &transfer) != kAdlOk) {
        return std::nullopt;
    }
    return data;
}

void AmdBackend::WriteControllerByte(int32_t adapterIndex, uint8_t reg, uint8_t value)
{
    auto transferFn = Resolve<AdlDisplayWriteAndReadI2cFn>(kAdlDisplayWriteAndReadI2c);
    if (!transferFn) {
        return;
    }
    uint8_t data = value;
    AdlI2cRecord transfer = MakeI2cRecord(reg, kAdlI2cActionWrite, &data);
    transferFn(adapterIndex, &transfer);
}

void AmdBackend::ShutdownAmdBackend()
{
    auto destroy = Resolve<AdlMainControlDestroyFn>(kAdlMainControlDestroy);
    if (destroy) {
        destroy();
    }
}
