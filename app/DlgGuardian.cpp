// The main dialog's side of the guardian: its process is waited on in the modal loop
// beside the messages, so a guardian that ends while the program runs on is noticed at
// once and replaced, without polling; an end of the session that is called off arms a
// new one.

#include "app/VantrelZEVOvuZizorevDlg.h"

#include "fan/ApplyReset.h"

DWORD CVantrelZEVOvuZizorevDlg::GetWaitableHandles(HANDLE* handles, DWORD capacity)
{
    const HANDLE guardian = m_guardian.ProcessHandle();
    if (guardian == nullptr || capacity == 0) {
        return 0;
    }
    handles[0] = guardian;
    return 1;
}

void CVantrelZEVOvuZizorevDlg::OnWaitableSignalled(HANDLE handle)
{
    if (handle == m_guardian.ProcessHandle()) {
        m_guardian.OnGuardianEnded();
    }
}

void CVantrelZEVOvuZizorevDlg::OnEndSession(bool ending)
{
    // The session end was called off after the program had handed the card back and
    // let its guardian go: it runs on, so it is guarded again.
    if (!ending && CardReachable(*this)) {
        m_guardian.Rearm();
    }
}
