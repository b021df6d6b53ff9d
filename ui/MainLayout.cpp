/*
 * Keeps one constant table of 23 placement rows per skin and picks it by skin name. It also gives
 * the Smart Fan box's rectangle and the window's centred origin. Each lookup goes through
 * SkinFromName, so a name outside the catalogue yields null or none and the caller leaves things
 * as they are. The tables are constexpr and returned by address, so the pointers stay valid for
 * the whole program.
 */
#include "ui/MainLayout.h"

#include "resources/resource.h"
#include "ui/SkinCatalog.h"

namespace {

// Builds a visible row, and the control is moved to this rectangle.
constexpr ControlPlacement Place(int id, int x, int y, int width, int height)
{
    return {id, false, {x, y, width, height}};
}

// Builds a hidden row; its empty rectangle is not applied.
constexpr ControlPlacement Hide(int id)
{
    return {id, true, {}};
}

// The rows list the same controls in the same order in all three tables. Here both fan-stop
// indicators and the board temperature pair are hidden, while all three zones show.
constexpr LayoutTable kYallow{{
    Place(IDC_LBL_MARKET_NAME, 84, 373, 200, 14),
    Hide(IDC_LBL_FANSTOP_LEFT),
    Hide(IDC_LBL_FANSTOP_RIGHT),
    Place(IDC_BTN_MINI, 567, 8, 61, 26),
    Place(IDC_BTN_CLOSE, 629, 8, 61, 26),
    Place(IDC_BTN_RESET, 81, 319, 120, 25),
    Place(IDC_BTN_APPLY, 563, 319, 120, 25),
    Place(IDC_BTN_AUTO1, 460, 282, 45, 21),
    Place(IDC_BTN_AUTO2, 460, 337, 45, 21),
    Place(IDC_EDIT_FAN1, 462, 305, 40, 21),
    Place(IDC_EDIT_FAN2, 462, 360, 40, 21),
    Place(IDC_SLIDER_FAN1, 294, 303, 160, 25),
    Place(IDC_SLIDER_FAN2, 294, 358, 160, 25),
    Place(IDC_LBL_DUTY_LEFT, 100, 170, 120, 40),
    Place(IDC_LBL_DUTY_RIGHT, 580, 170, 120, 40),
    Place(IDC_LBL_DUTY_CENTRE, 340, 147, 120, 40),
    Place(IDC_ZONE_LEFT, 55, 113, 170, 170),
    Place(IDC_ZONE_RIGHT, 536, 113, 170, 170),
    Place(IDC_ZONE_CENTRE, 312, 103, 140, 140),
    Place(IDC_LBL_GPU_TEMP, 155, 52, 40, 25),
    Place(IDC_LBL_GPU_TEMP_UNIT, 180, 56, 25, 19),
    Hide(IDC_LBL_BOARD_TEMP),
    Hide(IDC_LBL_BOARD_TEMP_UNIT),
}};

// Places buttons, sliders and edit boxes as "yallow" does, but shows the fan-stop indicators and
// hides the right duty and right zone. The centre duty label goes where "yallow" puts the right
// one, at (580, 170).
constexpr LayoutTable kRed{{
    Place(IDC_LBL_MARKET_NAME, 84, 373, 200, 14),
    Place(IDC_LBL_FANSTOP_LEFT, 96, 225, 110, 15),
    Place(IDC_LBL_FANSTOP_RIGHT, 581, 225, 110, 15),
    Place(IDC_BTN_MINI, 567, 8, 61, 26),
    Place(IDC_BTN_CLOSE, 629, 8, 61, 26),
    Place(IDC_BTN_RESET, 81, 319, 120, 25),
    Place(IDC_BTN_APPLY, 563, 319, 120, 25),
    Place(IDC_BTN_AUTO1, 460, 282, 45, 21),
    Place(IDC_BTN_AUTO2, 460, 337, 45, 21),
    Place(IDC_EDIT_FAN1, 462, 305, 40, 21),
    Place(IDC_EDIT_FAN2, 462, 360, 40, 21),
    Place(IDC_SLIDER_FAN1, 294, 303, 160, 25),
    Place(IDC_SLIDER_FAN2, 294, 358, 160, 25),
    Place(IDC_LBL_DUTY_LEFT, 100, 170, 120, 40),
    Hide(IDC_LBL_DUTY_RIGHT),
    Place(IDC_LBL_DUTY_CENTRE, 580, 170, 120, 40),
    Place(IDC_ZONE_LEFT, 55, 113, 170, 170),
    Hide(IDC_ZONE_RIGHT),
    Place(IDC_ZONE_CENTRE, 312, 103, 140, 140),
    Place(IDC_LBL_GPU_TEMP, 155, 52, 40, 25),
    Place(IDC_LBL_GPU_TEMP_UNIT, 180, 56, 25, 19),
    Hide(IDC_LBL_BOARD_TEMP),
    Hide(IDC_LBL_BOARD_TEMP_UNIT),
}};

// Has smaller MINI and CLOSE buttons (40 x 15) at the top edge and no zones. Its duty labels are
// wider (135 x 60), and the GPU temperature moves to the bottom left.
constexpr LayoutTable kDual{{
    Place(IDC_LBL_MARKET_NAME, 99, 51, 200, 14),
    Place(IDC_LBL_FANSTOP_LEFT, 146, 283, 110, 15),
    Place(IDC_LBL_FANSTOP_RIGHT, 511, 283, 110, 15),
    Place(IDC_BTN_MINI, 647, 1, 40, 15),
    Place(IDC_BTN_CLOSE, 688, 1, 40, 15),
    Place(IDC_BTN_RESET, 425, 358, 120, 25),
    Place(IDC_BTN_APPLY, 553, 358, 120, 25),
    Place(IDC_BTN_AUTO1, 245, 279, 45, 21),
    Place(IDC_BTN_AUTO2, 610, 279, 45, 21),
    Place(IDC_EDIT_FAN1, 276, 232, 40, 20),
    Place(IDC_EDIT_FAN2, 631, 232, 40, 20),
    Place(IDC_SLIDER_FAN1, 79, 229, 160, 25),
    Place(IDC_SLIDER_FAN2, 435, 229, 160, 25),
    Place(IDC_LBL_DUTY_LEFT, 147, 154, 135, 60),
    Hide(IDC_LBL_DUTY_RIGHT),
    Place(IDC_LBL_DUTY_CENTRE, 505, 154, 135, 60),
    Hide(IDC_ZONE_LEFT),
    Hide(IDC_ZONE_RIGHT),
    Hide(IDC_ZONE_CENTRE),
    Place(IDC_LBL_GPU_TEMP, 157, 358, 39, 22),
    Place(IDC_LBL_GPU_TEMP_UNIT, 190, 360, 19, 22),
    Hide(IDC_LBL_BOARD_TEMP),
    Hide(IDC_LBL_BOARD_TEMP_UNIT),
}};

}  // namespace

const LayoutTable* MainLayoutFor(std::wstring_view skinName)
{
    const std::optional<Skin> skin = SkinFromName(skinName);
    if (!skin) {
        return nullptr;
    }
    switch (*skin) {
    case Skin::Yallow:
        return &kYallow;
    case Skin::Red:
        return &kRed;
    case Skin::Dual:
        return &kDual;
    }
    // This null is reached only for a Skin value outside the three cases.
    return nullptr;
}

std::optional<LayoutRect> SmartFanBoxRect(std::wstring_view skinName)
{
    const std::optional<Skin> skin = SkinFromName(skinName);
    if (!skin) {
        return std::nullopt;
    }
    // "dual" puts the box at (310, 360) and the other two skins at (328, 240), both 110 x 15.
    return *skin == Skin::Dual ? LayoutRect{310, 360, 110, 15} : LayoutRect{328, 240, 110, 15};
}

std::optional<WindowOrigin> MainWindowOrigin(std::wstring_view skinName, int maxWidth, int maxHeight)
{
    const std::optional<Skin> skin = SkinFromName(skinName);
    if (!skin) {
        return std::nullopt;
    }
    // Integer division truncates, so a maxWidth of 1921 gives 960.
    const int halfWidth = maxWidth / 2;
    // The other skins centre an 800 x 395 picture, taking 400 and 187.5 from the halves. With
    // maxHeight 1040 the y is 520 - 187.5 = 332.5, truncated to 332.
    const int halfHeight = maxHeight / 2;
    if (*skin == Skin::Dual) {
        // Centres the 730 x 396 picture, taking 365 and 198 from the halves. A 1920 x 1040 screen
        // gives (595, 322).
        return WindowOrigin{halfWidth - 365, halfHeight - 198};
    }
    // A conversion to int truncates toward zero, also for a negative result.
    return WindowOrigin{halfWidth - 400, static_cast<int>(static_cast<double>(halfHeight) - 187.5)};
}
