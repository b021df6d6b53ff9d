#pragma once
// The Windows releases the program tells apart, and what a starting copy does about a
// copy of it already running on each. Knows nothing of windows (tested natively).

struct WindowsRelease {
    bool xp = false;     // 5.1
    bool vista = false;  // 6.0
    bool win7 = false;   // 6.1
    bool win8 = false;   // 6.2
    bool win81 = false;  // 6.3
};

constexpr WindowsRelease WindowsReleaseOf(unsigned long major, unsigned long minor)
{
    WindowsRelease release;
    release.xp = major == 5 && minor == 1;
    release.vista = major == 6 && minor == 0;
    release.win7 = major == 6 && minor == 1;
    release.win8 = major == 6 && minor == 2;
    release.win81 = major == 6 && minor == 3;
    return release;
}

enum class SecondCopyAction {
    LetBothRun,
    TaskkillOtherCopy,  // "taskkill /pid" on the second match in the process list
    EndThisCopy,        // the starting copy gives way at once
};

constexpr SecondCopyAction SecondCopyActionFor(const WindowsRelease& release)
{
    if (release.xp) {
        return SecondCopyAction::TaskkillOtherCopy;
    }
    if (release.win7 || release.win8 || release.win81) {
        return SecondCopyAction::EndThisCopy;
    }
    return SecondCopyAction::LetBothRun;
}
