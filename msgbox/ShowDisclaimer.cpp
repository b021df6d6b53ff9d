/*
 * Fills a message-box record for the disclaimer and shows it through ShowMessageBox. The position
 * comes from DisclaimerPosition, using the main window's size and the maximised screen size. The
 * record also carries the fixed module name and line number that key a stored "Don't show again"
 * answer.
 */
#include "msgbox/ShowDisclaimer.h"

#include "msgbox/Disclaimer.h"
#include "msgbox/MessageBox.h"
#include "msgbox/WideText.h"

#include <memory>

int ShowDisclaimerBox(HWND owner, const RECT& windowRect)
{
    const BoxPosition position =
        DisclaimerPosition(windowRect.right - windowRect.left, windowRect.bottom - windowRect.top,
                           GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED));
    auto params = std::make_unique<MessageBoxParams>();
    params->x = position.x;
    params->y = position.y;
    // lstrcpynW cuts the name to fit kBoxTextChars and always terminates it.
    lstrcpynW(params->companyName, L"Vantrel", kBoxTextChars);
    params->moduleName = kDisclaimerModuleName;
    params->lineNumber = kDisclaimerLineNumber;
    params->reportUserData = 1234;
    const std::wstring text = ToWide(DisclaimerText());
    return ShowMessageBox(owner, text.c_str(), params.get());
}
