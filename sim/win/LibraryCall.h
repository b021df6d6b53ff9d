#pragma once
// The frame of every simulated library call: one machine session, the injected
// failure and delay the scenario asks for, one journal line.
#include <windows.h>

#include <string>

#include "sim/win/MachineSession.h"

namespace sim {

// Adds the status (and the reason the simulation failed the call) to the line.
inline int32_t Finish(JournalLine& line, int32_t status, const char* reason = nullptr)
{
    line.Add("status", status);
    if (reason) {
        line.Add("reason", reason);
    }
    return status;
}

// body(MachineSession&, JournalLine&) -> status. The body adds the arguments,
// then Finish, then what it gives back. A delay happens after the machine is let
// go, so a slow call never holds up other processes. A call that cannot have the
// machine in time fails with -1, the general error of both libraries, rather than
// report a change that would not be kept.
template <typename Body>
int32_t RunLibraryCall(HMODULE module, const std::string& library, const char* call, Body&& body)
{
    int delayMs = 0;
    int32_t status = -1;
    {
        MachineSession session(ResolveSimPaths(module));
        JournalLine line(library, call);
        const FaultScenario& faults = session.GetScenario().faults;
        delayMs = faults.DelayMs(call);
        int32_t forced = 0;
        if (!session.Locked()) {
            status = Finish(line, -1, "busy");
        } else if (faults.Fails(call, &forced)) {
            status = Finish(line, forced, "injected");
        } else {
            status = body(session, line);
        }
        if (delayMs > 0) {
            line.Add("delay_ms", delayMs);
        }
        session.Journal(line);
    }
    if (delayMs > 0) {
        Sleep(static_cast<DWORD>(delayMs));
    }
    return status;
}

// At process attach: journals the load and refuses it when the scenario lists
// the file as unloadable. With removeMissingExports, entry points the scenario
// lists as missing leave the export table.
bool AttachLibrary(HMODULE module, bool removeMissingExports);

}  // namespace sim
