#pragma once
// The main dialog: owns the controller state and runs the start-up decisions.

#include <windows.h>

#include <string>

#include "adapters/SystemQuery.h"
#include "fan/ControllerState.h"
#include "controls/Dialog.h"
#include "gpu/win32/Win32GpuBackend.h"

class CVantrelZEVOvuZizorevDlg : public CDialog, public ControllerState {
public:
    CVantrelZEVOvuZizorevDlg();
    ~CVantrelZEVOvuZizorevDlg() override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void CloseOtherInstance(const wchar_t* executableName);
    void ClearReadouts();
    void ShowDisclaimer();
    void ReadWindowsVersion();
    bool InitDriverLibrary();
    bool InitBackendForVendor(const std::wstring& vendorId);

    void OnBnClickedReset();

    void ShowApplicationMessage(const wchar_t* text);
    void ShowDriverMessage(const wchar_t* text);

    HICON OnQueryDragIcon() const { return m_hIcon; }

    AdapterTable& m_table;
    RECT m_rcWindow{};
    CSystemQuery m_systemQuery;
    Win32GpuBackend m_gpu;  // both vendors' back-end state; only the configured one is filled
    HICON m_hIcon = nullptr;
};
