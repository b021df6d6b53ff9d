/*
 * Maps a control id to the ColourAnswer that the window's colour handler applies, and picks the
 * edit boxes' font size from the applied DPI and the scaling switch. Any id not listed gets the
 * default answer, so the framework's own colours stay.
 */
#include "ui/ControlColours.h"

#include "resources/resource.h"
#include "ui/ReadoutFonts.h"
#include "ui/SkinCatalog.h"

ColourAnswer ColourAnswerFor(int controlId)
{
    switch (controlId) {
    case IDC_LBL_GPU_TEMP:
    case IDC_LBL_DUTY_LEFT:
    case IDC_LBL_DUTY_RIGHT:
    case IDC_LBL_DUTY_CENTRE:
    case IDC_LBL_BOARD_TEMP:
    case IDC_LBL_FAN2_RPM:
    case IDC_ZONE_LEFT:
    case IDC_ZONE_RIGHT:
    case IDC_ZONE_CENTRE:
        // Readouts and zones draw straight on the background, so the answer has no face, size or
        // colour.
        return {ColourAnswerKind::SeeThrough, nullptr, 0, 0};
    case IDC_LBL_GPU_TEMP_UNIT:
    case IDC_LBL_BOARD_TEMP_UNIT:
        return {ColourAnswerKind::FixedFont, kShellDlgFace, 117, RgbColour(255, 222, 0)};
    case IDC_LBL_FANSTOP_LEFT:
    case IDC_LBL_FANSTOP_RIGHT:
        return {ColourAnswerKind::FixedFont, kArialFace, 120, RgbColour(7, 205, 255)};
    case IDC_LBL_MARKET_NAME:
        return {ColourAnswerKind::FixedFont, kArialFace, 110, RgbColour(255, 0, 0)};
    case IDC_EDIT_FAN1:
    case IDC_EDIT_FAN2:
        // pointTenths stays 0 here because an EditBox's size follows the display scaling instead.
        return {ColourAnswerKind::EditBox, kShellDlgFace, 0, 0};
    case IDC_CHK_SMART_FAN:
        // The dialog's 9-point font would cut "Enable Smart fan" short in its box.
        return {ColourAnswerKind::OverBackground, kShellDlgFace, 80, 0};
    default:
        return {};
    }
}

int EditBoxFontTenths(uint32_t appliedDpi, uint32_t useDpiScaling, int editControlId)
{
    const bool scaling = useDpiScaling != 0;
    // The ranges are checked from the top down, so each branch means a DPI above its bound. For
    // example, 150 gives 100 tenths (10 pt) with scaling on and 50 without.
    if (appliedDpi > 144) {
        return scaling ? 100 : 50;
    }
    if (appliedDpi > 120) {
        if (!scaling) {
            return 85;
        }
        return editControlId == IDC_EDIT_FAN2 ? 96 : 100;
    }
    if (appliedDpi > 96) {
        return 100;
    }
    return 116;
}
