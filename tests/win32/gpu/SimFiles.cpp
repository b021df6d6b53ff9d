/*
 * Finds the simulated cards' scenario, state and journal files through environment variables, then
 * reads and writes them. Every path goes through WindowsPath. UseScenario clears the state and
 * journal before it writes. UpdateScenario swaps in a new scenario by renaming a finished file.
 * Journal splits each line into a library, a call name and key=value fields. CallNames and Calls
 * filter that split result, so each call of them reads the journal file again.
 */
#include "SimFiles.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace {

// The variables hold Unix paths; the same files seen from Windows are below Z:.
std::wstring WindowsPath(const wchar_t* variable)
{
    wchar_t buffer[1024] = {};
    const DWORD length = GetEnvironmentVariableW(variable, buffer, 1024);
    // Zero means the variable is unset. A result of 1024 or more is the size the value would need,
    // so it did not fit. Both cases give an empty path rather than a cut-off one.
    if (length == 0 || length >= 1024) {
        return std::wstring();
    }
    std::wstring path(buffer, length);
    // Only a value starting with '/' is rewritten: /tmp/sim/journal becomes Z:\tmp\sim\journal.
    // Any other value is used as given.
    if (!path.empty() && path[0] == L'/') {
        for (auto& c : path) {
            if (c == L'/') {
                c = L'\\';
            }
        }
        path = L"Z:" + path;
    }
    return path;
}

} // namespace

void SimFiles::UseScenario(const std::string& iniText)
{
    // Deleting a missing file just fails, and that failure is ignored, so a first run and a repeat
    // run both start with no state and no journal.
    DeleteFileW(WindowsPath(L"VANTREL_SIM_STATE").c_str());
    ClearJournal();
    std::ofstream out(WindowsPath(L"VANTREL_SIM_SCENARIO").c_str(), std::ios::binary | std::ios::trunc);
    out << iniText;
}

void SimFiles::UpdateScenario(const std::string& iniText)
{
    const std::wstring path = WindowsPath(L"VANTREL_SIM_SCENARIO");
    const std::wstring next = path + L".next";
    {
        // The inner scope closes the stream before the rename, so the whole text is flushed and
        // the file is no longer open when MoveFileExW replaces the old scenario with it.
        std::ofstream out(next.c_str(), std::ios::binary | std::ios::trunc);
        out << iniText;
    }
    MoveFileExW(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void SimFiles::ClearJournal()
{
    DeleteFileW(WindowsPath(L"VANTREL_SIM_JOURNAL").c_str());
}

std::vector<SimCall> SimFiles::Journal()
{
    std::vector<SimCall> calls;
    std::ifstream in(WindowsPath(L"VANTREL_SIM_JOURNAL").c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A line such as "nvapi GetFan index=0 speed=40" gives library nvapi, call GetFan and two
        // fields. A trailing '\r' from CRLF files is dropped first. A line with fewer than two
        // words is skipped. Words without '=' are ignored.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        SimCall call;
        if (!(words >> call.library >> call.call)) {
            continue;
        }
        std::string field;
        while (words >> field) {
            const size_t equals = field.find('=');
            if (equals != std::string::npos) {
                call.fields.emplace(field.substr(0, equals), field.substr(equals + 1));
            }
        }
        calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> SimFiles::CallNames(const std::string& library)
{
    std::vector<std::string> names;
    for (const auto& call : Journal()) {
        // The nvapi_QueryInterface filter compares only the call name, so it applies whatever
        // library is asked for.
        if (call.library == library && call.call != "load" && call.call != "nvapi_QueryInterface") {
            names.push_back(call.call);
        }
    }
    return names;
}

std::vector<SimCall> SimFiles::Calls(const std::string& library, const std::string& name)
{
    std::vector<SimCall> calls;
    for (const auto& call : Journal()) {
        if (call.library == library && call.call == name) {
            calls.push_back(call);
        }
    }
    return calls;
}
