// The simulated device-restart tool (built as devcon64.exe and devcon86.exe):
// "restart <pattern>" restarts every simulated card whose hardware id matches,
// taking the scenario's restart time, then records the request in the journal.
#include <windows.h>

#include <cstdio>

#include "sim/HardwareIdMatch.h"
#include "sim/IniText.h"
#include "sim/win/CommandLine.h"
#include "sim/win/MachineSession.h"
#include "sim/win/UlpsRegistry.h"

namespace {

// Exit status: 0 once at least one matched card finished its restart, 2 when none did or the
// machine stayed busy, 3 for a command line that is not exactly a verb and a pattern.
constexpr int kExitRestarted = 0;
constexpr int kExitFailed = 2;
constexpr int kExitUsage = 3;

// Journals the rejected arguments, all but the program's own name joined by single spaces
// ("devcon64 stop x" gives args=stop x), then prints the usage. The session's lock is not checked,
// so the line is appended either way.
int Usage(const std::string& tool, const std::vector<std::string>& args)
{
    std::string joined;
    for (size_t i = 1; i < args.size(); ++i) {
        joined += (i > 1 ? " " : "") + args[i];
    }
    sim::MachineSession session(sim::ResolveSimPaths(nullptr));
    sim::JournalLine line(tool, "usage");
    line.Add("args", joined).Add("status", kExitUsage);
    session.Journal(line);
    std::printf("usage: %s restart <hardware id pattern>\n", tool.c_str());
    return kExitUsage;
}

// Another process holds the machine for too long: nothing is restarted.
int Busy(sim::MachineSession& session, const std::string& tool, const std::string& pattern)
{
    sim::JournalLine line(tool, "restart");
    line.Add("pattern", pattern).Add("status", kExitFailed).Add("reason", "busy");
    session.Journal(line);
    std::printf("The simulated machine is busy.\n");
    return kExitFailed;
}

}  // namespace

int main()
{
    const std::string tool = sim::ModuleStem(nullptr);
    const std::vector<std::string> args = sim::ProcessArguments();
    // args[0] is the program itself, so a valid call has exactly two more; the verb compares
    // without regard to case, so RESTART works too.
    if (args.size() != 3 || sim::ToLower(args[1]) != "restart") {
        return Usage(tool, args);
    }
    const std::string& pattern = args[2];
    const sim::SimPaths paths = sim::ResolveSimPaths(nullptr);

    // Enough to recognise each card again in the second session: its index, and its identity at
    // the moment the restart began.
    struct Matched {
        size_t card;
        std::string identity;
    };
    std::vector<Matched> matched;
    int restartMs = 0;
    {
        sim::MachineSession session(paths);
        if (!session.Locked()) {
            return Busy(session, tool, pattern);
        }
        restartMs = session.GetScenario().restartMs;
        for (size_t card = 0; card < session.Sim().CardCount(); ++card) {
            const std::string id = session.Sim().Config(card).HardwareId();
            if (sim::HardwareIdMatches(pattern, id)) {
                matched.push_back(Matched{card, session.Sim().Config(card).Identity()});
                session.Sim().BeginRestart(card, session.Now(), restartMs);
                std::printf("%s: Restarting\n", id.c_str());
            }
        }
    }
    // The Restarting lines reach the caller before the pause, not after it.
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(restartMs));

    sim::MachineSession session(paths);
    if (!session.Locked()) {
        return Busy(session, tool, pattern);
    }
    std::string names;
    std::string ulpsValues;
    unsigned restarted = 0;
    for (const Matched& m : matched) {
        // The card can have left the scenario, or another taken its place, while
        // it restarted: that one was never restarting.
        const size_t card = m.card;
        if (card >= session.Sim().CardCount() || session.Sim().Config(card).Identity() != m.identity) {
            continue;
        }
        ++restarted;
        // A negative ulps in the card's configuration stands for no such setting and is journalled
        // as -; otherwise the current value is read through ReadUlps and handed to FinishRestart.
        const int ulps = session.Sim().Config(card).ulps >= 0 ? sim::ReadUlps(card) : -1;
        session.Sim().FinishRestart(card, ulps);
        // Both lists keep the matched order: cards 0 and 2, with values 1 and none, give
        // matched=card0,card2 and ulps=1,-.
        names += (names.empty() ? "" : ",") + ("card" + std::to_string(card));
        ulpsValues += (ulpsValues.empty() ? "" : ",") + (ulps < 0 ? std::string("-") : std::to_string(ulps));
    }
    // Status 2 also covers a pattern whose cards all left the scenario during the pause.
    const int status = names.empty() ? kExitFailed : kExitRestarted;
    sim::JournalLine line(tool, "restart");
    line.Add("pattern", pattern).Add("status", status).Add("matched", names.empty() ? "none" : names);
    if (!names.empty()) {
        line.Add("ulps", ulpsValues);
    }
    session.Journal(line);
    if (names.empty()) {
        std::printf("No matching devices found.\n");
    } else {
        std::printf("%u device(s) restarted.\n", restarted);
    }
    return status;
}
