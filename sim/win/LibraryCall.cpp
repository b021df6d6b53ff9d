/*
 * Journals the library's load at process attach and refuses it when the scenario lists the file as
 * unloadable. Otherwise it can also strip the scenario's missing exports.
 */
#include "sim/win/LibraryCall.h"

#include "sim/win/ExportTable.h"

namespace sim {

bool AttachLibrary(HMODULE module, bool removeMissingExports)
{
    const std::string library = ModuleStem(module);
    MachineSession session(ResolveSimPaths(module));
    JournalLine line(library, "load");
    const FaultScenario& faults = session.GetScenario().faults;
    if (faults.Unloadable(library + ".dll")) {
        Finish(line, -1, "injected");
        session.Journal(line);
        return false;
    }
    if (removeMissingExports) {
        RemoveExports(module, faults.missing);
    }
    Finish(line, 0);
    session.Journal(line);
    return true;
}

}  // namespace sim
