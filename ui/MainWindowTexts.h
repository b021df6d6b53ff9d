#pragma once
// The fixed texts and resource names the window set-up gives the main window.

#include <cstdint>

constexpr const wchar_t* kSmartFanCaption = L"Enable Smart fan";
constexpr const wchar_t* kFanStopCaption = L"Hybrid Glacel Active";
constexpr const wchar_t* kGpuTemperatureUnit = L"\u00B0C";
constexpr const wchar_t* kResetToolTip = L"Reset Fan speed to default setting.";
constexpr const wchar_t* kApplyToolTip = L"Apply Fan speed setting.";
constexpr const wchar_t* kTrayToolTip = L"Vantrel ZEV Ovu Zizorev";

// The embedded seven-segment font: resource type and id.
constexpr const wchar_t* kDigitalFontResourceType = L"BINARY";
constexpr uint16_t kDigitalFontResourceId = 134;

// The window's see-through colour in every background (a Windows colour value).
constexpr uint32_t kTransparentColour = 0x0000FF;
