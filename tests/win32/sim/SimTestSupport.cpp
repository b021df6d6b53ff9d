/*
 * Supplies the per-test simulated machine and the helpers the tests share: an I2C record for the
 * fan controller, and a process runner that captures output through a pipe. The fixture gives each
 * test a fresh temporary folder. SetUp points VANTREL_SIM_SCENARIO at scenario.ini in that folder
 * and clears the state and journal variables. WriteScenario fills that file, the journal readers
 * read scenario.journal from the same folder, and TearDown deletes the known files, the folder and
 * the variable.
 */
#include "SimTestSupport.h"

#include <sstream>

#include "gpu/fancontroller/ControllerRegisters.h"
#include "sim/win/SimFiles.h"

namespace simtest {

std::wstring Library::Folder() const
{
    return sim::ModuleFolder(module_.get());
}

// Describes a single-byte register access, with a one-byte register address and one data byte.
// Version, device address, speed and port come from the shared constants, and the port is marked
// as set.
NvI2cRecord FanControllerI2cRecord(uint8_t* reg, uint8_t* data)
{
    NvI2cRecord r{};
    r.version = kNvI2cVersion;
    r.deviceAddress = kFanControllerAddress;
    r.registerAddress = reg;
    r.registerAddressSize = 1;
    r.data = data;
    r.dataSize = 1;
    r.speed = kNvI2cSpeed;
    r.portId = kNvI2cPortId;
    r.isPortIdSet = 1;
    return r;
}

ProcessResult RunProgram(const std::wstring& exe, const std::wstring& arguments)
{
    ProcessResult result;
    // The pipe handles are inheritable so the child can use them; the read end is then made
    // non-inheritable, so the child receives only the write end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readRaw = nullptr;
    HANDLE writeRaw = nullptr;
    // On any failure the default result is returned, with exitCode 0xFFFFFFFF and no output.
    if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0)) {
        return result;
    }
    UniqueHandleKernel readEnd(readRaw);
    UniqueHandleKernel writeEnd(writeRaw);
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd.get();
    si.hStdError = writeEnd.get();
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may modify its command-line buffer, so the line is built in a mutable wstring
    // with the program path quoted in front.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    const DWORD start = GetTickCount();
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        return result;
    }
    UniqueHandleKernel process(pi.hProcess);
    UniqueHandleKernel thread(pi.hThread);
    // The parent's copy of the write end must be closed. The child then holds the only one, and
    // ReadFile reports the end of the pipe once the child exits instead of blocking for ever.
    writeEnd.reset();
    char buffer[4096];
    DWORD got = 0;
    // Output is drained before waiting, so a child that fills the pipe buffer cannot stall with
    // nobody reading.
    while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        result.output.append(buffer, got);
    }
    WaitForSingleObject(process.get(), INFINITE);
    // Unsigned subtraction still gives the right duration across a wrap of the tick count.
    result.elapsedMs = GetTickCount() - start;
    GetExitCodeProcess(process.get(), &result.exitCode);
    return result;
}

void SimMachineTest::SetUp()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[MAX_PATH];
    GetTempFileNameW(temp, L"sim", 0, name);  // creates a file: the folder takes its name plus ".d"
    // The temporary file only reserves a unique name; it is deleted, and the folder is named after
    // it.
    DeleteFileW(name);
    folder_ = std::wstring(name) + L".d";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    SetEnvironmentVariableW(L"VANTREL_SIM_SCENARIO", (folder_ + L"\\scenario.ini").c_str());
    // These are unset so that values from the environment or an earlier test do not carry over.
    SetEnvironmentVariableW(L"VANTREL_SIM_STATE", nullptr);
    SetEnvironmentVariableW(L"VANTREL_SIM_JOURNAL", nullptr);
}

void SimMachineTest::TearDown()
{
    // Lists every file name the simulation may leave, because RemoveDirectoryW fails on a folder
    // that is not empty.
    for (const wchar_t* file : {L"scenario.ini", L"scenario.state", L"scenario.journal", L"scenario.ini.new",
                                L"scenario.state.new"}) {
        DeleteFileW((folder_ + L"\\" + file).c_str());
    }
    RemoveDirectoryW(folder_.c_str());
    SetEnvironmentVariableW(L"VANTREL_SIM_SCENARIO", nullptr);
}

void SimMachineTest::WriteScenario(const std::string& text)
{
    ASSERT_TRUE(sim::ReplaceWholeFile(folder_ + L"\\scenario.ini", text));
}

std::vector<std::string> SimMachineTest::JournalTexts() const
{
    std::string text;
    sim::ReadWholeFile(folder_ + L"\\scenario.journal", &text);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<sim::JournalLine> SimMachineTest::Journal() const
{
    std::vector<sim::JournalLine> lines;
    for (const std::string& text : JournalTexts()) {
        // Lines that do not parse are dropped, so Journal can be shorter than JournalTexts.
        sim::JournalLine line("", "");
        if (sim::JournalLine::Parse(text, &line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> SimMachineTest::JournalOf(const std::string& library) const
{
    std::vector<std::string> lines;
    for (const std::string& text : JournalTexts()) {
        // rfind at position 0 is a starts-with test. The trailing space keeps "atiadlxx" from
        // matching "atiadlxy".
        if (text.rfind(library + " ", 0) == 0) {
            lines.push_back(text);
        }
    }
    return lines;
}

void SimMachineTest::ExpectRefused(const std::vector<Refusal>& refusals) const
{
    // The journal is reread after each call, so each check treats that call's line as the last
    // one.
    for (const Refusal& r : refusals) {
        EXPECT_EQ(r.call(), r.status) << r.what;
        const std::vector<sim::JournalLine> journal = Journal();
        ASSERT_FALSE(journal.empty()) << r.what;
        const sim::JournalLine& last = journal.back();
        EXPECT_EQ(last.Get("status"), std::to_string(r.status)) << r.what;
        EXPECT_EQ(last.Get("reason"), r.reason) << r.what;
        EXPECT_EQ(last.Get(r.field), r.value) << r.what;
    }
}

void SimMachineTest::ClearJournal()
{
    DeleteFileW((folder_ + L"\\scenario.journal").c_str());
}

std::wstring SimMachineTest::StandinsFolder() const
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VANTREL_STANDINS", folder, MAX_PATH);
    // 0 means unset or empty, and a length of MAX_PATH or more means the buffer was too small;
    // both cases return empty.
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    return sim::ToWindowsPath(folder);
}

}  // namespace simtest
