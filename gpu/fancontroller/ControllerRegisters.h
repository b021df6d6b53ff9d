#pragma once
// The board fan controller: its bus address and one-byte registers.
#include <cstdint>

// 7-bit address 0x2E in the 8-bit form the drivers' I2C transfers take.
constexpr uint8_t kFanControllerAddress = 0x5C;

constexpr uint8_t kRegBoardTemperature = 0x02;
constexpr uint8_t kRegTachCountHigh = 0x10;
constexpr uint8_t kRegTachCountLow = 0x13;
constexpr uint8_t kRegFan2Duty = 0x60;
constexpr uint8_t kRegFan2Mode = 0x64;
constexpr uint8_t kRegCurveTemperature0 = 0x80;  // 0x80..0x83
constexpr uint8_t kRegCurveDuty0 = 0x85;         // 0x85..0x88; 0x84 is never touched

constexpr uint8_t kFan2ModeManual = 0;
constexpr uint8_t kFan2ModeAutomatic = 1;
