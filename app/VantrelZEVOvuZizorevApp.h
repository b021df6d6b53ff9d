#pragma once
#include <windows.h>

// The application object: registers the common controls and runs the main dialog.
class CVantrelZEVOvuZizorevApp {
public:
    // Always FALSE: the process ends once the dialog has ended.
    BOOL InitInstance();
};
