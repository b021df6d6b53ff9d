/*
 * These tests check the inputs that choose font sizes, and the font and colour choices made from
 * them. ClassifyDpi puts the applied DPI into one of four classes, and a nonzero scaling switch
 * forces the Normal class. UseDpiScalingSource picks where that switch is read, based on the
 * Windows version flags. ProcessorGroupOf sorts processors by their name string. The DPI class and
 * processor group then select the readout font sizes per skin and the fan-stop font. Further tests
 * cover how FitPointSize shrinks a size to fit a height, the edit box sizes in tenths of a point,
 * and ColourAnswerFor's answer for each control id.
 */
#include "ui/ReadoutFonts.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "ui/ControlColours.h"
#include "ui/SkinCatalog.h"

namespace {

TEST(DpiClass, AppliedDpiRangesAndTheScalingSwitch)
{
    struct Case {
        uint32_t applied;
        uint32_t useScaling;
        DpiClass expected;
    };
    // The class boundaries are inclusive at the top: 96, 120 and 144 stay in the lower class. 0
    // counts as Normal, and the largest uint32 counts as Above144.
    const Case cases[] = {
        {0, 0, DpiClass::Normal},          {96, 0, DpiClass::Normal},        {97, 0, DpiClass::Above96},
        {120, 0, DpiClass::Above96},       {121, 0, DpiClass::Above120},     {144, 0, DpiClass::Above120},
        {145, 0, DpiClass::Above144},      {480, 0, DpiClass::Above144},     {0xFFFFFFFFu, 0, DpiClass::Above144},
        {144, 1, DpiClass::Normal},        {145, 1, DpiClass::Normal},       {200, 0x80000000u, DpiClass::Normal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyDpi(c.applied, c.useScaling), c.expected) << c.applied << " / " << c.useScaling;
    }
}

TEST(DpiClass, ScalingSwitchIsReadWhereTheWindowsVersionKeepsIt)
{
    struct Case {
        bool vista, win7, win8, win81;
        DpiScalingSource expected;
    };
    // Each case sets at most one version flag. Only Vista reads the machine-wide setting, while 7,
    // 8 and 8.1 read the current user's setting.
    const Case cases[] = {
        {false, false, false, false, DpiScalingSource::None},  // XP, 10 and anything else
        {true, false, false, false, DpiScalingSource::LocalMachine},
        {false, true, false, false, DpiScalingSource::CurrentUser},
        {false, false, true, false, DpiScalingSource::CurrentUser},
        {false, false, false, true, DpiScalingSource::CurrentUser},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UseDpiScalingSource(c.vista, c.win7, c.win8, c.win81), c.expected)
            << c.vista << c.win7 << c.win8 << c.win81;
    }
}

TEST(ProcessorGroup, IntelAnywhereWithCase)
{
    EXPECT_EQ(ProcessorGroupOf(L"Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz"), ProcessorGroup::Intel);
    EXPECT_EQ(ProcessorGroupOf(L"      Genuine Intel"), ProcessorGroup::Intel);
    EXPECT_EQ(ProcessorGroupOf(L"xIntelx"), ProcessorGroup::Intel);
    EXPECT_EQ(ProcessorGroupOf(L"AMD Ryzen 7 1700 Eight-Core Processor"), ProcessorGroup::Other);
    // The match is case-sensitive and needs the whole word "Intel": lower case, upper case or
    // "Inte" all fall into Other.
    EXPECT_EQ(ProcessorGroupOf(L"intel core"), ProcessorGroup::Other);
    EXPECT_EQ(ProcessorGroupOf(L"INTEL"), ProcessorGroup::Other);
    EXPECT_EQ(ProcessorGroupOf(L"Inte"), ProcessorGroup::Other);
    EXPECT_EQ(ProcessorGroupOf(L""), ProcessorGroup::Other);
}

TEST(ReadoutFonts, SizesBySkinProcessorAndDpiClass)
{
    struct Case {
        ProcessorGroup group;
        DpiClass dpi;
        ReadoutFontSizes yallow, red, dual;
    };
    using G = ProcessorGroup;
    using D = DpiClass;
    // Each row gives the four-number sizes for "yallow", "red" and "dual" at one processor group
    // and DPI class.
    const Case cases[] = {
        {G::Other, D::Above144, {12, 11, 14, 24}, {8, 12, 14, 29}, {5, 9, 10, 22}},
        {G::Other, D::Above120, {12, 11, 14, 24}, {8, 12, 14, 24}, {8, 12, 14, 29}},
        {G::Other, D::Above96, {14, 13, 16, 29}, {6, 12, 14, 29}, {7, 12, 14, 36}},
        {G::Other, D::Normal, {18, 16, 20, 36}, {8, 16, 18, 36}, {8, 16, 18, 48}},
        {G::Intel, D::Above144, {12, 11, 14, 24}, {8, 12, 14, 36}, {5, 9, 10, 24}},
        {G::Intel, D::Above120, {11, 11, 12, 24}, {6, 11, 12, 24}, {6, 11, 12, 28}},
        {G::Intel, D::Above96, {6, 12, 14, 29}, {6, 12, 14, 29}, {7, 12, 14, 36}},
        {G::Intel, D::Normal, {8, 16, 18, 36}, {8, 16, 18, 36}, {8, 16, 18, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.group)) + "/" + std::to_string(static_cast<int>(c.dpi)));
        EXPECT_EQ(ReadoutFontSizesFor(L"yallow", c.group, c.dpi), c.yallow);
        EXPECT_EQ(ReadoutFontSizesFor(L"red", c.group, c.dpi), c.red);
        EXPECT_EQ(ReadoutFontSizesFor(L"dual", c.group, c.dpi), c.dual);
        // A skin name that differs only in case has no size table.
        EXPECT_FALSE(ReadoutFontSizesFor(L"Dual", c.group, c.dpi));
    }
}

TEST(ReadoutFonts, FanStopFontsAndTheDualMove)
{
    // The same lit colour that ColourAnswerFor gives the right-hand fan-stop label.
    constexpr uint32_t lit = RgbColour(7, 205, 255);
    constexpr uint32_t dim = RgbColour(70, 70, 70);
    struct Case {
        ProcessorGroup group;
        DpiClass dpi;
        FanStopFont expected;
    };
    using G = ProcessorGroup;
    using D = DpiClass;
    const Case cases[] = {
        {G::Other, D::Above144, {4, lit, false}}, {G::Other, D::Above120, {5, lit, false}},
        {G::Other, D::Above96, {7, lit, true}},   {G::Other, D::Normal, {8, dim, true}},
        {G::Intel, D::Above144, {4, lit, false}}, {G::Intel, D::Above120, {6, lit, true}},
        {G::Intel, D::Above96, {7, dim, true}},   {G::Intel, D::Normal, {8, dim, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FanStopFontFor(c.group, c.dpi), c.expected)
            << static_cast<int>(c.group) << "/" << static_cast<int>(c.dpi);
    }
}

TEST(ReadoutFonts, ArialLabelsShrinkOnlyWhereTheTableSizeDoesNotFit)
{
    // A face whose line is 1.5 times its size in pixels (points at 96 DPI: 4/3 px).
    const auto lineHeight = [](int points) { return points * 4 / 3 * 3 / 2; };
    EXPECT_EQ(FitPointSize(8, 14, lineHeight), 7);    // 15 px does not fit, 7 pt gives 13
    EXPECT_EQ(FitPointSize(6, 14, lineHeight), 6);    // fits: kept, never grown
    // The result is the largest size not above the starting size whose line fits. 8 pt needs 15
    // px, which is too much, and 7 pt gives 13 px, which fits.
    EXPECT_EQ(FitPointSize(18, 14, lineHeight), 7);
    EXPECT_EQ(FitPointSize(18, 40, lineHeight), 18);
    EXPECT_EQ(FitPointSize(5, 0, lineHeight), 1);     // nothing fits: the smallest size
    // Even a starting size of 0 comes back as 1, so the result never falls below 1 point.
    EXPECT_EQ(FitPointSize(0, 14, lineHeight), 1);
}

TEST(EditBoxFont, SizeByAppliedDpiWithScalingOnlyWithinItsRange)
{
    struct Case {
        uint32_t applied;
        uint32_t useScaling;
        int fan1Tenths;
        int fan2Tenths;
    };
    // Sizes are in tenths of a point, so 116 means 11.6 pt.
    const Case cases[] = {
        {0, 0, 116, 116},    {96, 1, 116, 116},  {97, 0, 100, 100},  {120, 1, 100, 100},
        {121, 0, 85, 85},    {130, 1, 100, 96},  {144, 7, 100, 96},  {144, 0, 85, 85},
        {145, 0, 50, 50},    {200, 0, 50, 50},   {200, 1, 100, 100}, {0xFFFFFFFFu, 0, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.applied) + " / " + std::to_string(c.useScaling));
        EXPECT_EQ(EditBoxFontTenths(c.applied, c.useScaling, IDC_EDIT_FAN1), c.fan1Tenths);
        EXPECT_EQ(EditBoxFontTenths(c.applied, c.useScaling, IDC_EDIT_FAN2), c.fan2Tenths);
    }
}

TEST(ControlColours, AnswersByControl)
{
    for (const int id : {IDC_LBL_GPU_TEMP, IDC_LBL_DUTY_LEFT, IDC_LBL_DUTY_RIGHT, IDC_LBL_DUTY_CENTRE,
                         IDC_LBL_BOARD_TEMP, IDC_LBL_FAN2_RPM, IDC_ZONE_LEFT, IDC_ZONE_RIGHT, IDC_ZONE_CENTRE}) {
        // Readouts and zones paint with no background of their own.
        EXPECT_EQ(ColourAnswerFor(id).kind, ColourAnswerKind::SeeThrough) << id;
    }
    const ColourAnswer unit = ColourAnswerFor(IDC_LBL_GPU_TEMP_UNIT);
    EXPECT_EQ(unit.kind, ColourAnswerKind::FixedFont);
    EXPECT_EQ(std::wstring(unit.face), L"MS Shell Dlg");
    // 117 tenths means 11.7 pt, and the board temperature unit uses the same size.
    EXPECT_EQ(unit.pointTenths, 117);
    EXPECT_EQ(unit.textColour, RgbColour(255, 222, 0));
    EXPECT_EQ(ColourAnswerFor(IDC_LBL_BOARD_TEMP_UNIT).pointTenths, 117);

    const ColourAnswer fanStop = ColourAnswerFor(IDC_LBL_FANSTOP_RIGHT);
    EXPECT_EQ(std::wstring(fanStop.face), L"Arial");
    // The fan-stop label is Arial at 12.0 pt, in the same colour as the lit fan-stop font.
    EXPECT_EQ(fanStop.pointTenths, 120);
    EXPECT_EQ(fanStop.textColour, RgbColour(7, 205, 255));

    const ColourAnswer name = ColourAnswerFor(IDC_LBL_MARKET_NAME);
    EXPECT_EQ(name.pointTenths, 110);
    EXPECT_EQ(name.textColour, RgbColour(255, 0, 0));

    EXPECT_EQ(ColourAnswerFor(IDC_EDIT_FAN1).kind, ColourAnswerKind::EditBox);
    EXPECT_EQ(ColourAnswerFor(IDC_EDIT_FAN2).kind, ColourAnswerKind::EditBox);
    // The Smart Fan box on the dark artwork: the picture behind it, not a grey box,
    // and a caption that fits its 110-pixel box.
    const ColourAnswer smartFan = ColourAnswerFor(IDC_CHK_SMART_FAN);
    EXPECT_EQ(smartFan.kind, ColourAnswerKind::OverBackground);
    EXPECT_EQ(std::wstring(smartFan.face), L"MS Shell Dlg");
    EXPECT_EQ(smartFan.pointTenths, 80);
    // Controls with no special answer fall back to Default, and so do id 0 and an id no control
    // uses.
    for (const int id : {IDC_BTN_APPLY, IDC_SLIDER_FAN1, IDC_CHK_HIDDEN, 0, 9999}) {
        EXPECT_EQ(ColourAnswerFor(id).kind, ColourAnswerKind::Default) << id;
    }
}

}  // namespace
