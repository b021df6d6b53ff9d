#pragma once
// One message box from construction to its answer: copies the texts and the
// parameters, measures the captions and the message with the system's message
// font, lays the controls out, then runs the dialog modally with its own loop.

#include "controls/UniqueHandle.h"
#include "msgbox/BoxLayout.h"
#include "msgbox/DialogItem.h"
#include "msgbox/MessageBox.h"

#include <array>
#include <string>
#include <vector>

class CXDialogTemplate {
public:
    CXDialogTemplate(HWND owner, std::wstring message, std::wstring caption, const MessageBoxParams& params);
    CXDialogTemplate(const CXDialogTemplate&) = delete;
    CXDialogTemplate& operator=(const CXDialogTemplate&) = delete;
    ~CXDialogTemplate();

    // Shows the box and returns its answer (see ShowMessageBox).
    int Run(HINSTANCE instance);

private:
    struct Button {
        int id;
        std::wstring caption;
    };

    void LoadCaptions();
    void LoadIcon();
    void CreateMessageFont();
    void Measure();
    void BuildItems();
    void AddItem(uint32_t style, const PixelRect& r, int id, uint16_t atom, const std::wstring& caption);
    std::vector<uint8_t> TemplateBytes() const;

    // Dialog procedure (MessageBoxDialog.cpp).
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK IconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR refData);
    INT_PTR HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnCommand(WPARAM wParam);
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBackground(HDC dc);
    INT_PTR OnCtlColorStatic(HDC dc, HWND control);
    void StopCountdown();
    void SetButtonsEnabled(bool enabled);
    void SetCloseEnabled(bool enabled);
    void End(int answer);

    HWND m_owner;
    std::wstring m_message;
    std::wstring m_caption;
    MessageBoxParams m_params;

    std::array<std::wstring, 19> m_captions;
    std::vector<Button> m_buttons;  // left to right; the first is the default
    bool m_hasOk = false;
    bool m_hasCancel = false;  // no form of this box has one; Escape then answers OK

    UniqueHIcon m_icon;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    UniqueHFont m_font;
    UniqueHBrush m_brush;
    int m_baseUnitX = 8;
    int m_baseUnitY = 16;
    BoxLayout m_layout;
    DialogItemList m_items;
    DluRect m_dialogRect;

    HWND m_hwnd = nullptr;
    int m_countdown = 0;
    int m_disabledCountdown = 0;
    std::wstring m_savedButtonCaption;  // default button's own caption while it counts
    bool m_countdownShown = false;
    int m_answer = -1;
    bool m_ended = false;
};
