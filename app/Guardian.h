#pragma once
// The program's side of the guardian (guardian/GuardianMain.cpp): a separate small
// process that hands the fans back when the program dies without running RESET
// (killed, crashed, ended by a debugger).
//
// Start() writes what RESET needs into a hand-over block and starts the guardian with
// three handles it inherits: this process, a clean-exit event and the block. Every way
// out calls SignalCleanExit() after the program's own RESET; the guardian then ends
// without touching the card. A guardian that ends while the program runs on is
// replaced: the message loop waits on ProcessHandle() and calls OnGuardianEnded().

#include <windows.h>

#include <cstdint>
#include <string>

#include "adapters/AdapterTable.h"
#include "controls/UniqueHandle.h"
#include "fan/ControllerState.h"
#include "guardian/RestartPolicy.h"

class CGuardian {
public:
    // `guardianPath`: the guardian's file; empty for the one beside the program.
    explicit CGuardian(std::wstring guardianPath = std::wstring());
    // Closes this side's handles only. A guardian still watching then restores the
    // card: a program that ends without SignalCleanExit() counts as dead.
    ~CGuardian();

    CGuardian(const CGuardian&) = delete;
    CGuardian& operator=(const CGuardian&) = delete;

    // Writes the hand-over for this run and starts the guardian. False when the
    // hand-over does not check out or no guardian could be started; the program then
    // runs unguarded.
    bool Start(const ControllerState& state, const AdapterTable& table);

    // The low-power-state flags as the guardian must see them from now on. Call it
    // before ULPS is switched off (so a death during the device restart still gets it
    // switched back) and after it was put back.
    void UpdateUlps(int32_t originallyEnabled, int32_t pendingDisable);

    // After the program's own RESET on the way out: the guardian ends without touching
    // the card, and none is started again.
    void SignalCleanExit();

    // After an end of the session that was called off: the program goes on, so it is
    // guarded again (a new event, a new guardian, the same hand-over).
    bool Rearm();

    // The running guardian's process for the message loop to wait on; null when none
    // runs.
    HANDLE ProcessHandle() const { return process_.get(); }
    DWORD ProcessId() const { return processId_; }

    // The guardian's process ended while the program runs on: starts another, unless
    // the program is on its way out or guardians cannot run here.
    void OnGuardianEnded();

private:
    bool CreateCleanExitEvent();
    bool Launch();

    std::wstring path_;
    UniqueHandleKernel mapping_;
    UniqueMappedView view_;
    UniqueHandleKernel cleanExit_;
    UniqueHandleKernel process_;
    DWORD processId_ = 0;
    DWORD startedAt_ = 0;
    bool ending_ = false;
    GuardianRestartPolicy policy_;
};
