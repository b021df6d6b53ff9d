#pragma once
// Where the simulation keeps its files, and whole-file access to them.
#include <windows.h>

#include <string>

namespace sim {

struct SimPaths {
    std::wstring scenario;
    std::wstring state;
    std::wstring journal;
};

// From VANTREL_SIM_SCENARIO / _STATE / _JOURNAL; the scenario defaults to
// "vantrel-sim.ini" beside `self` (the stand-in's own file), the state and the
// journal to the scenario's path with extensions ".state" and ".journal".
SimPaths ResolveSimPaths(HMODULE self);

// A Unix path ("/tmp/x") as Wine's matching Windows path; other paths unchanged.
std::wstring ToWindowsPath(const std::wstring& path);

// The file stem of a module: "atiadlxx" for ...\atiadlxx.dll.
std::string ModuleStem(HMODULE module);
std::wstring ModuleFolder(HMODULE module);

bool ReadWholeFile(const std::wstring& path, std::string* text);
// Writes beside the file and moves it into place, so no reader sees half a file.
bool ReplaceWholeFile(const std::wstring& path, const std::string& text);
bool AppendToFile(const std::wstring& path, const std::string& text);

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

}  // namespace sim
