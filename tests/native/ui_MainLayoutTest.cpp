/*
 * These tests check the fixed layout tables of the three skins, as returned by MainLayoutFor.
 * Every skin places the same controls in the same row order and hides its own set of controls.
 * Each skin's shown controls reach exactly the stated extents of its picture. Buttons and sliders
 * take the exact size of their pictures, looked up through the skin catalogue. Any other skin
 * name, including a different case, gives no layout, no Smart Fan box and no window origin.
 * MainWindowOrigin centres the picture on the screen, and the tests pin its integer rounding.
 */
#include "ui/MainLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "resources/resource.h"
#include "ui/SkinCatalog.h"

namespace {

// A linear search by control id that returns nullptr when no row has that id. Callers dereference
// the result without checking it.
const ControlPlacement* Row(const LayoutTable& table, int id)
{
    const auto it =
        std::find_if(table.begin(), table.end(), [id](const ControlPlacement& p) { return p.controlId == id; });
    return it != table.end() ? &*it : nullptr;
}

TEST(MainLayout, EverySkinPlacesTheSameControlsInTheSameOrder)
{
    // "yallow" is the reference order that the other two skins are compared against.
    const LayoutTable* yallow = MainLayoutFor(L"yallow");
    ASSERT_TRUE(yallow);
    for (const wchar_t* skin : {L"red", L"dual"}) {
        const LayoutTable* table = MainLayoutFor(skin);
        ASSERT_TRUE(table);
        // Compares row by row, so every skin's table must have kLayoutRows rows in the same order,
        // not just the same set.
        for (std::size_t i = 0; i < kLayoutRows; ++i) {
            EXPECT_EQ((*table)[i].controlId, (*yallow)[i].controlId) << "row " << i;
        }
    }
    std::set<int> ids;
    for (const ControlPlacement& row : *yallow) {
        ids.insert(row.controlId);
    }
    // The set only has kLayoutRows entries if no control id appears twice.
    EXPECT_EQ(ids.size(), kLayoutRows);
    EXPECT_EQ(yallow->front().controlId, IDC_LBL_MARKET_NAME);
    EXPECT_EQ(yallow->back().controlId, IDC_LBL_BOARD_TEMP_UNIT);
}

TEST(MainLayout, HiddenControlsPerSkin)
{
    struct Case {
        const wchar_t* skin;
        std::set<int> hidden;
    };
    const Case cases[] = {
        {L"yallow", {IDC_LBL_FANSTOP_LEFT, IDC_LBL_FANSTOP_RIGHT, IDC_LBL_BOARD_TEMP, IDC_LBL_BOARD_TEMP_UNIT}},
        {L"red", {IDC_LBL_DUTY_RIGHT, IDC_ZONE_RIGHT, IDC_LBL_BOARD_TEMP, IDC_LBL_BOARD_TEMP_UNIT}},
        {L"dual",
         {IDC_LBL_DUTY_RIGHT, IDC_ZONE_LEFT, IDC_ZONE_RIGHT, IDC_ZONE_CENTRE, IDC_LBL_BOARD_TEMP,
          IDC_LBL_BOARD_TEMP_UNIT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.skin));
        std::set<int> hidden;
        for (const ControlPlacement& row : *MainLayoutFor(c.skin)) {
            // A hidden row may have any size. Only shown rows must have a positive width and
            // height.
            if (row.hidden) {
                hidden.insert(row.controlId);
            } else {
                EXPECT_GT(row.rect.width, 0);
                EXPECT_GT(row.rect.height, 0);
            }
        }
        // Compares whole sets, so a control that is hidden but not expected fails just as much as
        // one that is expected but shown.
        EXPECT_EQ(hidden, c.hidden);
    }
}

// The shown controls lie on the skin's picture and reach exactly as far as the
// published extents; skinned buttons and sliders are the size of their pictures.
TEST(MainLayout, ControlsFitTheirPicturesAndTheBackground)
{
    struct Case {
        const wchar_t* skin;
        int pictureWidth, pictureHeight, reachRight, reachBottom;
    };
    // The numbers are the picture's width and height, then how far the shown controls reach to the
    // right and bottom. For example, "yallow" reaches 706 by 387 on an 800 by 395 picture.
    const Case cases[] = {{L"yallow", 800, 395, 706, 387}, {L"red", 800, 395, 700, 387}, {L"dual", 730, 396, 728, 383}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.skin));
        const LayoutTable& table = *MainLayoutFor(c.skin);
        int right = 0;
        int bottom = 0;
        for (const ControlPlacement& row : table) {
            if (!row.hidden) {
                EXPECT_GE(row.rect.x, 0);
                EXPECT_GE(row.rect.y, 0);
                // The right and bottom edges are exclusive, taken as x + width and y + height.
                right = std::max(right, row.rect.x + row.rect.width);
                bottom = std::max(bottom, row.rect.y + row.rect.height);
            }
        }
        EXPECT_EQ(right, c.reachRight);
        EXPECT_EQ(bottom, c.reachBottom);
        EXPECT_LE(right, c.pictureWidth);
        EXPECT_LE(bottom, c.pictureHeight);

        // Looks up the picture's size in the skin catalogue and requires the control's rectangle
        // to match it exactly. Both lookups are dereferenced without a check.
        auto expectSize = [&](int id, uint16_t imageId) {
            const LayoutRect r = Row(table, id)->rect;
            const SkinImageInfo image = *FindSkinImage(imageId);
            EXPECT_EQ(r.width, image.width) << id;
            EXPECT_EQ(r.height, image.height) << id;
        };
        expectSize(IDC_BTN_MINI, ButtonImagesFor(c.skin, SkinButton::Mini, ButtonRole::Plain)->normal);
        expectSize(IDC_BTN_CLOSE, ButtonImagesFor(c.skin, SkinButton::Close, ButtonRole::Plain)->normal);
        // Reset and Apply are measured in their inactive role, and Auto1 and Auto2 in their lit
        // role.
        expectSize(IDC_BTN_RESET, ButtonImagesFor(c.skin, SkinButton::Reset, ButtonRole::Inactive)->normal);
        expectSize(IDC_BTN_APPLY, ButtonImagesFor(c.skin, SkinButton::Apply, ButtonRole::Inactive)->normal);
        expectSize(IDC_BTN_AUTO1, ButtonImagesFor(c.skin, SkinButton::Auto1, ButtonRole::Lit)->normal);
        expectSize(IDC_BTN_AUTO2, ButtonImagesFor(c.skin, SkinButton::Auto2, ButtonRole::Lit)->normal);
        expectSize(IDC_SLIDER_FAN1, SliderImagesFor(c.skin, SkinSlider::Fan1)->trackNormal);
        expectSize(IDC_SLIDER_FAN2, SliderImagesFor(c.skin, SkinSlider::Fan2)->trackNormal);
    }
}

TEST(MainLayout, SamplePlacements)
{
    EXPECT_EQ(Row(*MainLayoutFor(L"yallow"), IDC_LBL_DUTY_CENTRE)->rect, (LayoutRect{340, 147, 120, 40}));
    EXPECT_EQ(Row(*MainLayoutFor(L"red"), IDC_LBL_DUTY_CENTRE)->rect, (LayoutRect{580, 170, 120, 40}));
    EXPECT_EQ(Row(*MainLayoutFor(L"red"), IDC_LBL_FANSTOP_RIGHT)->rect, (LayoutRect{581, 225, 110, 15}));
    EXPECT_EQ(Row(*MainLayoutFor(L"dual"), IDC_EDIT_FAN2)->rect, (LayoutRect{631, 232, 40, 20}));
    EXPECT_EQ(Row(*MainLayoutFor(L"dual"), IDC_LBL_GPU_TEMP_UNIT)->rect, (LayoutRect{190, 360, 19, 22}));
    // "yallow" and "red" share the same Smart Fan box. "dual" moves it lower and further left.
    EXPECT_EQ(SmartFanBoxRect(L"yallow"), (LayoutRect{328, 240, 110, 15}));
    EXPECT_EQ(SmartFanBoxRect(L"red"), (LayoutRect{328, 240, 110, 15}));
    EXPECT_EQ(SmartFanBoxRect(L"dual"), (LayoutRect{310, 360, 110, 15}));
}

TEST(MainLayout, UnknownSkinPlacesNothing)
{
    // Names are matched exactly: "Red" and "DUAL" differ only in case, and "yellow" is a different
    // spelling.
    for (const wchar_t* skin : {L"", L"Red", L"yellow", L"DUAL"}) {
        EXPECT_EQ(MainLayoutFor(skin), nullptr);
        EXPECT_FALSE(SmartFanBoxRect(skin));
        EXPECT_FALSE(MainWindowOrigin(skin, 1920, 1080));
    }
}

// Half the screen is taken with integer division, and the picture's half may be a fraction. The
// difference is then truncated toward zero. For example, red at 1025 wide gives 512 − 400 = 112.
TEST(MainWindowOrigin, CentresThePictureWithTruncatedHalves)
{
    struct Case {
        const wchar_t* skin;
        int cx, cy;
        WindowOrigin expected;
    };
    const Case cases[] = {
        {L"yallow", 1920, 1080, {560, 352}},  // 540 - 187.5 = 352.5
        {L"yallow", 1920, 1057, {560, 340}},  // 528 - 187.5 = 340.5
        {L"red", 1025, 1058, {112, 341}},     // 1025 / 2 = 512; 529 - 187.5 = 341.5
        {L"red", 1366, 768, {283, 196}},      // 384 - 187.5 = 196.5
        {L"dual", 1920, 1057, {595, 330}},
        {L"dual", 1025, 769, {147, 186}},
        // Screens smaller than the picture: negative corners, truncated toward zero.
        {L"yallow", 640, 301, {-80, -37}},    // 150 - 187.5 = -37.5
        {L"yallow", 799, 375, {-1, 0}},       // 187 - 187.5 = -0.5
        {L"dual", 640, 301, {-45, -48}},
        {L"dual", 0, 0, {-365, -198}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.skin) + L" " + std::to_wstring(c.cx) + L"x" + std::to_wstring(c.cy));
        const std::optional<WindowOrigin> origin = MainWindowOrigin(c.skin, c.cx, c.cy);
        ASSERT_TRUE(origin);
        EXPECT_EQ(origin->x, c.expected.x);
        EXPECT_EQ(origin->y, c.expected.y);
    }
}

}  // namespace
