// vantrel-simctl: shows the simulated machine live and changes its scenario
// while programs use it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "sim/IniText.h"
#include "sim/StateReport.h"
#include "sim/win/CommandLine.h"
#include "sim/win/MachineSession.h"

namespace {

// Exit codes that main passes on: 0 on success; 1 when the machine is busy, a file cannot be
// written or check finds warnings; 2 for any malformed command line.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: vantrel-simctl [command]\n"
    "  show                      print every card's temperatures, fans, curve (default)\n"
    "  watch [ms] [count]        show every ms milliseconds (1000), count times (forever)\n"
    "  set section.key=value...  change the scenario file, e.g. set card0.load=90\n"
    "  reset                     forget the state: the cards power on afresh\n"
    "  paths                     print the scenario, state and journal paths\n"
    "  check                     list what in the scenario file was not understood\n"
    "  default                   print the built-in scenario\n";

// Each command line that main cannot match ends here, so an unknown or wrongly sized command
// prints the usage and returns 2.
int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// A change made without the machine's lock could undo another process's change.
bool Held(const sim::MachineSession& session)
{
    // Reports the busy case on stderr itself, so callers only map false to exit code 1.
    if (!session.Locked()) {
        std::fputs("vantrel-simctl: the simulated machine is busy; nothing changed\n", stderr);
    }
    return session.Locked();
}

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int Show(const sim::SimPaths& paths)
{
    sim::MachineSession session(paths);
    Print(sim::FormatStateReport(session.Sim(), session.Now()));
    return kExitOk;
}

// Accepts only a whole decimal number above zero: "250" passes, while "250ms", "" and "0" fail.
bool ParseCount(const std::string& text, long* out)
{
    char* end = nullptr;
    *out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && *out > 0;
}

int Watch(const sim::SimPaths& paths, const std::vector<std::string>& args)
{
    long intervalMs = 1000;
    // ParseCount rejects zero, so a count of 0 can only be this default, which keeps the loop
    // running until the process is ended.
    long count = 0;  // forever
    if ((args.size() > 2 && !ParseCount(args[2], &intervalMs)) || (args.size() > 3 && !ParseCount(args[3], &count)) ||
        args.size() > 4) {
        return Usage();
    }
    // Each round opens a fresh session through Show, so each report reflects the state at that
    // moment. The sleep and the blank line come only between reports: "watch 500 3" prints three
    // reports 500 ms apart.
    for (long i = 0; count == 0 || i < count; ++i) {
        if (i > 0) {
            Sleep(static_cast<DWORD>(intervalMs));
            Print("\n");
        }
        Show(paths);
    }
    return kExitOk;
}

int Set(const sim::SimPaths& paths, const std::vector<std::string>& args)
{
    if (args.size() < 3) {
        return Usage();
    }
    sim::MachineSession session(paths);
    if (!Held(session)) {
        return kExitError;
    }
    std::string text = session.ScenarioText();
    for (size_t i = 2; i < args.size(); ++i) {
        const size_t dot = args[i].find('.');
        const size_t eq = args[i].find('=');
        // Only the first '.' and the first '=' count. "card0.load=90" gives section "card0", key
        // "load" and value "90". ".load=90", "card0.=90" and "card0=9.0" are rejected, but an
        // empty value as in "card0.load=" passes.
        if (dot == std::string::npos || eq == std::string::npos || dot > eq || dot == 0 || eq == dot + 1) {
            std::fprintf(stderr, "vantrel-simctl: expected section.key=value, got \"%s\"\n", args[i].c_str());
            return kExitUsage;
        }
        const std::string section = args[i].substr(0, dot);
        const std::string key = args[i].substr(dot + 1, eq - dot - 1);
        const std::string value = args[i].substr(eq + 1);
        // Each pair edits the text left by the previous one, so a later pair on the same key wins,
        // and nothing reaches the disk until the loop ends.
        text = sim::SetIniValue(text, section, key, value);
        sim::JournalLine line("simctl", "set");
        line.Add("key", section + "." + key).Add("value", value).Add("status", 0);
        session.Journal(line);
    }
    std::vector<std::string> warnings;
    // Warnings only inform: they are gathered before the write, printed only after it succeeds,
    // and never stop it.
    sim::ParseScenario(text, &warnings);
    if (!sim::ReplaceWholeFile(session.Paths().scenario, text)) {
        std::fprintf(stderr, "vantrel-simctl: cannot write %s\n", sim::Narrow(session.Paths().scenario).c_str());
        return kExitError;
    }
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "vantrel-simctl: %s\n", w.c_str());
    }
    return kExitOk;
}

int Reset(const sim::SimPaths& paths)
{
    sim::MachineSession session(paths);
    if (!Held(session)) {
        return kExitError;
    }
    session.DiscardState();
    sim::JournalLine line("simctl", "reset");
    line.Add("status", 0);
    session.Journal(line);
    return kExitOk;
}

int Check(const sim::SimPaths& paths)
{
    sim::MachineSession session(paths);
    if (!session.ScenarioFileExists()) {
        Print("no scenario file: the built-in machine is in use\n");
    }
    for (const std::string& w : session.Warnings()) {
        Print(w + "\n");
    }
    // Any part of the scenario that was not understood makes the exit code 1, so scripts can test
    // for it; a missing file alone is not a failure.
    return session.Warnings().empty() ? kExitOk : kExitError;
}

}  // namespace

int main()
{
    const std::vector<std::string> args = sim::ProcessArguments();
    // Commands match case-insensitively, and no argument means show. Show, reset, paths, check and
    // default take no further argument, while watch and set check their own.
    const std::string command = args.size() > 1 ? sim::ToLower(args[1]) : "show";
    // A null module places the files beside this executable unless environment variables override
    // them.
    const sim::SimPaths paths = sim::ResolveSimPaths(nullptr);
    if (command == "show" && args.size() <= 2) {
        return Show(paths);
    }
    if (command == "watch") {
        return Watch(paths, args);
    }
    if (command == "set") {
        return Set(paths, args);
    }
    if (command == "reset" && args.size() == 2) {
        return Reset(paths);
    }
    if (command == "paths" && args.size() == 2) {
        Print("scenario " + sim::Narrow(paths.scenario) + "\nstate    " + sim::Narrow(paths.state) +
              "\njournal  " + sim::Narrow(paths.journal) + "\n");
        return kExitOk;
    }
    if (command == "check" && args.size() == 2) {
        return Check(paths);
    }
    if (command == "default" && args.size() == 2) {
        Print(sim::DefaultScenarioText());
        return kExitOk;
    }
    return Usage();
}
