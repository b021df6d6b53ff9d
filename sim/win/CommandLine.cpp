/*
 * Splits the process's wide command line into arguments with CommandLineToArgvW and narrows each
 * one through Narrow. It returns an empty list when splitting fails.
 */
#include "sim/win/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include "sim/win/SimFiles.h"

namespace sim {

std::vector<std::string> ProcessArguments()
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    if (!args) {
        return out;
    }
    for (int i = 0; i < count; ++i) {
        out.push_back(Narrow(args[i]));
    }
    LocalFree(args);
    return out;
}

}  // namespace sim
