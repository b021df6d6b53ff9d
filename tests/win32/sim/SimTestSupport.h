#pragma once
// A scratch machine per test: its own scenario, state and journal in a fresh
// folder, named to every stand-in through the environment.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/UniqueHandle.h"
#include "gpu/nvidia/NvApiDefs.h"
#include "sim/JournalLine.h"

namespace simtest {

// A stand-in library loaded by name: found in the system folder, where the scripts
// install the driver stand-ins.
class Library {
public:
    explicit Library(const wchar_t* name) : module_(LoadLibraryW(name)) {}
    explicit operator bool() const { return static_cast<bool>(module_); }
    HMODULE get() const { return module_.get(); }
    template <typename Fn>
    Fn Get(const char* name) const
    {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
    }
    // The folder it was loaded from.
    std::wstring Folder() const;

private:
    UniqueHModule module_;
};

// An NVIDIA I2C record for one byte of the fan controller, filled as the program
// fills it.
NvI2cRecord FanControllerI2cRecord(uint8_t* reg, uint8_t* data);

struct ProcessResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
    DWORD elapsedMs = 0;
};
// Runs a program to its end, capturing its standard output.
ProcessResult RunProgram(const std::wstring& exe, const std::wstring& arguments);

// A call the program never makes, the status and reason it must be refused with,
// and the journal field that must show the wrong value.
struct Refusal {
    const char* what;
    std::function<int32_t()> call;
    int32_t status;
    const char* reason;
    const char* field;
    const char* value;
};

class SimMachineTest : public ::testing::Test {
protected:
    // Makes each call and checks its status and its journal line.
    void ExpectRefused(const std::vector<Refusal>& refusals) const;

    void SetUp() override;
    void TearDown() override;

    void WriteScenario(const std::string& text);
    std::vector<sim::JournalLine> Journal() const;
    std::vector<std::string> JournalTexts() const;
    // Journal lines of one library (or tool), as text.
    std::vector<std::string> JournalOf(const std::string& library) const;
    void ClearJournal();
    std::wstring Folder() const { return folder_; }
    // The stand-in tools' folder, named by VANTREL_STANDINS; empty when it is not set.
    std::wstring StandinsFolder() const;

private:
    std::wstring folder_;
};

}  // namespace simtest
