#pragma once
// Where libraries named without a path may come from. The program always runs
// elevated, so a library must never come from a folder that ordinary users may be able
// to write to: the current directory, a folder on PATH, or the program's own folder.

#include <windows.h>

// How the driver libraries are loaded: from the system folder only, where the graphics
// drivers install them (on 64-bit Windows this 32-bit process's system folder holds the
// drivers' 32-bit libraries).
constexpr DWORD kDriverLibrarySearch = LOAD_LIBRARY_SEARCH_SYSTEM32;

// What RestrictLibrarySearchToSystemFolder could put in place.
struct LibrarySearchRestriction {
    bool currentDirectoryDropped = false;  // SetDllDirectoryW(L"") took effect
    bool systemFolderOnly = false;         // SetDefaultDllDirectories took effect
};

// Called first thing at start-up: from then on every load by name, the program's own
// and those of the system code it calls, searches the system folder only.
//
// Both functions are looked up at run time: SetDefaultDllDirectories exists only from
// Windows 8 on (on Vista and 7 with update KB2533623), SetDllDirectoryW from XP SP1 on.
// Without SetDefaultDllDirectories, later loads by name keep the standard search order
// (without the current directory when SetDllDirectoryW exists); the driver libraries
// still come from nowhere else, because such a system does not know the search flag
// they are loaded with: they fail to load and the start-up shows the vendor's driver
// message instead of running with a library from an unsafe place.
LibrarySearchRestriction RestrictLibrarySearchToSystemFolder();
