#pragma once
// The program's own message box: an in-memory modal dialog with an icon, the
// message, its buttons and a "Don't show again" check box whose answer is kept
// in the registry, so that a box once dismissed that way is never shown again.

#include <windows.h>

#include <cstdint>
#include <string>

using MessageBoxReportFunction = void (*)(LPCWSTR messageText, UINT32 userData);

constexpr int kBoxTextChars = 260;
constexpr int kBoxUserCaptionCount = 19;

// Built by default: 0, null or empty everywhere except the two colours (-1).
struct MessageBoxParams {
    UINT32 helpContextId = 0;
    INT32 timeoutSeconds = 0;   // 0: none; 1000 or more: 10
    INT32 disabledSeconds = 0;  // 0: none; 1000 or more: 10
    INT32 x = 0;                // both 0: centred over the owner
    INT32 y = 0;
    UINT32 options = 0;  // kBoxOption* bits (msgbox/BoxLayout.h)
    HMODULE stringModule = nullptr;
    HMODULE iconModule = nullptr;
    UINT32 iconId = 0;
    WCHAR iconName[kBoxTextChars] = {};
    UINT32 customButtonsId = 0;
    WCHAR customButtons[kBoxTextChars] = {};  // captions separated by '\n'
    UINT32 reportCaptionId = 0;
    WCHAR reportCaption[kBoxTextChars] = {};
    WCHAR companyName[kBoxTextChars] = {};
    LPCWSTR moduleName = nullptr;  // with lineNumber: the identity of the stored answer
    INT32 lineNumber = 0;
    UINT32 reportUserData = 0;
    MessageBoxReportFunction reportFunction = nullptr;
    COLORREF textColour = CLR_INVALID;
    COLORREF backgroundColour = CLR_INVALID;
    INT32 useUserCaptions = 0;
    WCHAR userCaptions[kBoxUserCaptionCount][kBoxTextChars] = {};
};

// Answer bits besides the button id.
constexpr UINT32 kBoxAnswerDontAskAgain = 0x01000000;
constexpr UINT32 kBoxAnswerDontTellAgain = 0x02000000;
constexpr UINT32 kBoxAnswerDontShowAgain = 0x04000000;
constexpr UINT32 kBoxAnswerStoredMask = 0x07000000;
constexpr UINT32 kBoxAnswerTimedOut = 0x80000000;

// Control ids of the box.
constexpr int kBoxIconId = 1000;
constexpr int kBoxMessageId = 1001;
constexpr int kBoxCheckBoxId = 5555;
constexpr int kBoxFirstCustomButtonId = 23;
constexpr int kBoxReportButtonId = 301;

constexpr wchar_t kBoxCaption[] = L"ZIVIVAREVOV OVA VIDIRAD";
constexpr wchar_t kStoredAnswerKey[] = L"Software\\Vantrel\\ZEVOvuZizorev";  // under HKEY_LOCAL_MACHINE

// message may be a string-table id of params->stringModule (MAKEINTRESOURCEW).
// Returns the pressed button's id with the ticked check box bit (and
// kBoxAnswerTimedOut after a time-out), the stored answer when one exists, 2 when
// the dialog memory cannot be had, -1 when the dialog cannot be created or is
// destroyed without an answer (with its owner).
int ShowMessageBox(HWND owner, LPCWSTR message, const MessageBoxParams* params);

// The value name the answer of one identity is stored under.
std::wstring StoredAnswerValueName(LPCWSTR moduleName, INT32 lineNumber);
// 0 when moduleName or companyName is missing or nothing is stored.
UINT32 ReadStoredAnswer(LPCWSTR moduleName, LPCWSTR companyName, INT32 lineNumber);
// Silent on failure; nothing is written for an empty module name.
void WriteStoredAnswer(LPCWSTR moduleName, INT32 lineNumber, UINT32 value);

// Puts the box's caption, message and button captions on the clipboard.
void CopyBoxToClipboard(HWND box);
