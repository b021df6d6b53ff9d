/*
 * Shows the program's message box and copies an open box's text to the clipboard. ShowMessageBox
 * picks an owner and copies the caller's record. If an answer is already stored for the record's
 * module name and line number, it returns that answer without showing anything. Otherwise it
 * builds a CXDialogTemplate from the resolved message text and runs it. CopyBoxToClipboard reads
 * the caption, the message and every child control back through window calls, then puts
 * FormatClipboardText's result on the clipboard.
 */
#include "msgbox/CXDialogTemplate.h"
#include "msgbox/ClipboardText.h"
#include "msgbox/WideText.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

std::wstring MessageText(LPCWSTR message, HMODULE stringModule)
{
    // A null message gives an empty box text rather than a failure.
    if (message == nullptr) {
        return {};
    }
    // A MAKEINTRESOURCE value is a string-table id. It is loaded from the record's stringModule,
    // or from the executable when that is null; a missing string gives empty text.
    if (IS_INTRESOURCE(message)) {
        const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(message));
        const wchar_t* text = nullptr;
        // Length 0 asks for a read-only pointer into the resource: no length limit.
        const int length = LoadStringW(stringModule ? stringModule : GetModuleHandleW(nullptr), id,
                                       reinterpret_cast<LPWSTR>(&text), 0);
        return length > 0 && text ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
    }
    return message;
}

std::wstring WindowText(HWND hwnd, int maxChars)
{
    // The extra slot holds the terminator GetWindowTextW writes. The string is then cut to the
    // reported length, so a failed call gives an empty string.
    std::wstring text(static_cast<std::size_t>(maxChars) + 1, L'\0');
    const int length = GetWindowTextW(hwnd, text.data(), maxChars + 1);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

}  // namespace

int ShowMessageBox(HWND owner, LPCWSTR message, const MessageBoxParams* params)
{
    // With no owner, the box goes on the last active popup of this thread's active window, so it
    // appears above what the user is working in. The owner stays null when no such window exists.
    if (owner == nullptr) {
        owner = GetActiveWindow();
        if (owner) {
            owner = GetLastActivePopup(owner);
        }
    }
    // The record is large; keep it off the caller's stack.
    auto record = std::make_unique<MessageBoxParams>();
    // A null params leaves a default-constructed record.
    if (params) {
        *record = *params;
    }
    if (record->moduleName && *record->moduleName) {
        const UINT32 stored = ReadStoredAnswer(record->moduleName, record->companyName, record->lineNumber);
        // Only a value with a bit of kBoxAnswerStoredMask set counts as an answer. A failed read
        // returns 0, so the box is shown.
        if (stored & kBoxAnswerStoredMask) {
            return static_cast<int>(stored);
        }
    }

    std::unique_ptr<CXDialogTemplate> box(new (std::nothrow) CXDialogTemplate(
        owner, MessageText(message, record->stringModule), kBoxCaption, *record));
    // An allocation failure is reported as a cancel.
    if (!box) {
        return IDCANCEL;
    }
    MessageBeep(MB_ICONINFORMATION);
    return box->Run(GetModuleHandleW(nullptr));
}

void CopyBoxToClipboard(HWND box)
{
    std::vector<ChildWindowText> children;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        // The class name is capped at 63 characters and the child text at 199.
        children.push_back({ToU16(className), ToU16(WindowText(child, 199))});
    }
    const std::u16string text = FormatClipboardText(
        ToU16(WindowText(box, 1000)), ToU16(WindowText(GetDlgItem(box, kBoxMessageId), 4000)), children);

    // If the clipboard cannot be opened, nothing is copied and no error is reported.
    if (!OpenClipboard(nullptr)) {
        return;
    }
    EmptyClipboard();
    // The size includes the terminating null, e.g. 10 characters take 22 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    UniqueHGlobal memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
    if (memory) {
        if (void* p = GlobalLock(memory.get())) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(memory.get());
        }
        // On success the clipboard owns the block.
        if (SetClipboardData(CF_UNICODETEXT, memory.get())) {
            // After SetClipboardData succeeds the handle is released, so UniqueHGlobal does not
            // free it; if the call fails, the block is freed here.
            memory.release();
        }
    }
    CloseClipboard();
}
