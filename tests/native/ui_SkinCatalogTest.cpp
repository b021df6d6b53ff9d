/*
 * Tests the skin catalogue, which turns a skin name into picture ids: backgrounds by role and
 * vendor, button and smart-fan switch sets by button and role, slider sets, the text colour, and
 * the backgrounds shown at start-up for an adapter table. Each look-up returns an optional. It is
 * empty for a name that is not exactly one of the three skins, and for a role the button lacks.
 * One test gathers every id the look-ups hand out and checks it against the carried picture list
 * from AllSkinImages and FindSkinImage, so the look-ups and that list must always change together.
 * kSkins is the shared list the loops walk.
 */
#include "ui/SkinCatalog.h"

#include "adapters/AdapterTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The three names the catalogue accepts, in the exact spelling and case every loop over kSkins
// relies on.
const std::vector<std::wstring> kSkins = {L"yallow", L"red", L"dual"};

TEST(SkinCatalog, OnlyTheExactSkinNamesAreSkins)
{
    EXPECT_EQ(SkinFromName(L"yallow"), Skin::Yallow);
    EXPECT_EQ(SkinFromName(L"red"), Skin::Red);
    EXPECT_EQ(SkinFromName(L"dual"), Skin::Dual);
    // Other cases, near misses, added spaces and the empty string must all fail. Matching is exact
    // and case-sensitive, and no look-up falls back to a default skin for a name it does not know.
    for (const wchar_t* name : {L"Yallow", L"YALLOW", L"yellow", L"Red", L"RED", L"Dual", L"", L" red", L"red ",
                                L"yallo", L"yallowx", L"dual-"}) {
        SCOPED_TRACE(std::wstring(name));
        EXPECT_FALSE(SkinFromName(name));
        EXPECT_FALSE(BackgroundImage(name, BackgroundRole::Neutral, L"AMD"));
        EXPECT_FALSE(ButtonImagesFor(name, SkinButton::Mini, ButtonRole::Plain));
        EXPECT_FALSE(SmartFanSwitchImagesFor(name, SkinButton::Auto1, ButtonRole::Lit));
        EXPECT_FALSE(SliderImagesFor(name, SkinSlider::Fan1));
        EXPECT_FALSE(SkinTextColour(name));
    }
    // A name with an embedded terminator is not the name before it.
    EXPECT_FALSE(SkinFromName(std::wstring_view(L"red\0x", 5)));
}

TEST(SkinCatalog, BackgroundsByRoleAndVendor)
{
    // One expected result per skin, role and vendor; id is empty where the catalogue gives no
    // picture.
    struct Case {
        const wchar_t* skin;
        BackgroundRole role;
        const wchar_t* vendor;
        std::optional<uint16_t> id;
    };
    // Worked cases: "yallow" picks by vendor and knows only the exact "AMD" and "NVIDIA" ("amd",
    // "Other" and "" give nothing). "red" ignores the vendor (183 for "Other"). "dual" has only
    // the neutral background 195 whatever the vendor, and nothing for a highlighted fan.
    const Case cases[] = {
        {L"yallow", BackgroundRole::Neutral, L"AMD", 169},
        {L"yallow", BackgroundRole::Fan1Highlighted, L"AMD", 171},
        {L"yallow", BackgroundRole::Fan2Highlighted, L"AMD", 170},
        {L"yallow", BackgroundRole::Neutral, L"NVIDIA", 135},
        {L"yallow", BackgroundRole::Fan1Highlighted, L"NVIDIA", 137},
        {L"yallow", BackgroundRole::Fan2Highlighted, L"NVIDIA", 136},
        {L"yallow", BackgroundRole::Neutral, L"Other", std::nullopt},
        {L"yallow", BackgroundRole::Fan1Highlighted, L"amd", std::nullopt},
        {L"yallow", BackgroundRole::Neutral, L"", std::nullopt},
        {L"red", BackgroundRole::Neutral, L"AMD", 180},
        {L"red", BackgroundRole::Fan1Highlighted, L"NVIDIA", 182},
        {L"red", BackgroundRole::Fan2Highlighted, L"Other", 183},
        {L"dual", BackgroundRole::Neutral, L"NVIDIA", 195},
        {L"dual", BackgroundRole::Neutral, L"Other", 195},
        {L"dual", BackgroundRole::Fan1Highlighted, L"AMD", std::nullopt},
        {L"dual", BackgroundRole::Fan2Highlighted, L"NVIDIA", std::nullopt},
    };
    for (const Case& c : cases) {
        // The role is shown as its integer so a failing case names skin, vendor and role.
        SCOPED_TRACE(std::wstring(c.skin) + L"/" + c.vendor + L"/" + std::to_wstring(static_cast<int>(c.role)));
        EXPECT_EQ(BackgroundImage(c.skin, c.role, c.vendor), c.id);
    }
}

TEST(SkinCatalog, ButtonRolesThatAButtonDoesNotHaveGiveNothing)
{
    struct Case {
        SkinButton button;
        ButtonRole role;
    };
    // Each entry is a role that button does not take. The other tests use Plain for Mini and
    // Close, Inactive and Active for Reset and Apply, and Dark and Lit for Auto1 and Auto2.
    const Case invalid[] = {
        {SkinButton::Mini, ButtonRole::Lit},      {SkinButton::Close, ButtonRole::Active},
        {SkinButton::Reset, ButtonRole::Plain},   {SkinButton::Apply, ButtonRole::Dark},
        {SkinButton::Auto1, ButtonRole::Active},  {SkinButton::Auto2, ButtonRole::Plain},
    };
    for (const std::wstring& skin : kSkins) {
        for (const Case& c : invalid) {
            EXPECT_FALSE(ButtonImagesFor(skin, c.button, c.role));
            // The smart-fan variant must reject the same combinations on every skin.
            EXPECT_FALSE(SmartFanSwitchImagesFor(skin, c.button, c.role));
        }
    }
}

// The roles of a button are one pair of pictures used both ways round: the active
// (lit) picture is the normal image of the active role and the down image of the
// inactive one; over is shared, disabled is always the normal image.
TEST(SkinCatalog, RolePairsSwapNormalAndDownAndShareTheHover)
{
    struct Pair {
        SkinButton button;
        ButtonRole off;
        ButtonRole on;
    };
    const Pair pairs[] = {{SkinButton::Reset, ButtonRole::Inactive, ButtonRole::Active},
                          {SkinButton::Apply, ButtonRole::Inactive, ButtonRole::Active},
                          {SkinButton::Auto1, ButtonRole::Dark, ButtonRole::Lit},
                          {SkinButton::Auto2, ButtonRole::Dark, ButtonRole::Lit}};
    for (const std::wstring& skin : kSkins) {
        for (const Pair& p : pairs) {
            // Dereferencing needs the set to exist: every pair listed here is a valid role for its
            // button on all three skins.
            const ButtonImages off = *ButtonImagesFor(skin, p.button, p.off);
            const ButtonImages on = *ButtonImagesFor(skin, p.button, p.on);
            EXPECT_EQ(off.normal, on.down);
            EXPECT_EQ(off.down, on.normal);
            EXPECT_EQ(off.over, on.over);
            // Keeps the swap meaningful: if both pictures of a pair were equal, the two equalities
            // above would hold trivially.
            EXPECT_NE(off.normal, off.down);
            EXPECT_EQ(off.disabled, off.normal);
            EXPECT_EQ(on.disabled, on.normal);
        }
        // Plain buttons have no partner role, so only the disabled-equals-normal rule applies to
        // them.
        for (const SkinButton b : {SkinButton::Mini, SkinButton::Close}) {
            const ButtonImages plain = *ButtonImagesFor(skin, b, ButtonRole::Plain);
            EXPECT_EQ(plain.disabled, plain.normal);
        }
    }
}

TEST(SkinCatalog, SampleSetsAsPublished)
{
    // The fourth id repeats the first (156, 154), matching the rule that disabled is the normal
    // picture.
    EXPECT_EQ(ButtonImagesFor(L"yallow", SkinButton::Reset, ButtonRole::Inactive), (ButtonImages{156, 157, 158, 156}));
    EXPECT_EQ(ButtonImagesFor(L"yallow", SkinButton::Apply, ButtonRole::Active), (ButtonImages{154, 153, 155, 154}));
    // "red" keeps the window buttons of "yallow" except their hover pictures, and
    // reuses the dark Auto pills.
    EXPECT_EQ(ButtonImagesFor(L"red", SkinButton::Mini, ButtonRole::Plain), (ButtonImages{147, 148, 185, 147}));
    // Against the Mini set above, only the third id differs from "yallow", the hover picture named
    // in the comment.
    EXPECT_EQ(ButtonImagesFor(L"red", SkinButton::Close, ButtonRole::Plain), (ButtonImages{150, 151, 184, 150}));
    // The red Auto pills: Dark shows 161 normally and Lit shows 175. The two sets share no id.
    EXPECT_EQ(ButtonImagesFor(L"red", SkinButton::Auto1, ButtonRole::Dark), (ButtonImages{161, 177, 179, 161}));
    EXPECT_EQ(ButtonImagesFor(L"red", SkinButton::Auto2, ButtonRole::Lit), (ButtonImages{175, 164, 178, 175}));
    EXPECT_EQ(ButtonImagesFor(L"dual", SkinButton::Mini, ButtonRole::Plain), (ButtonImages{196, 198, 199, 196}));
    EXPECT_EQ(ButtonImagesFor(L"dual", SkinButton::Apply, ButtonRole::Inactive), (ButtonImages{206, 207, 208, 206}));

    // Red's Fan1 and Fan2 sets differ only in their first two ids and share 142 and 193.
    EXPECT_EQ(SliderImagesFor(L"yallow", SkinSlider::Fan2), (SliderImages{159, 160, 142, 143}));
    EXPECT_EQ(SliderImagesFor(L"red", SkinSlider::Fan1), (SliderImages{140, 191, 142, 193}));
    EXPECT_EQ(SliderImagesFor(L"red", SkinSlider::Fan2), (SliderImages{159, 190, 142, 193}));
    EXPECT_EQ(SliderImagesFor(L"dual", SkinSlider::Fan1), (SliderImages{217, 218, 209, 210}));

    // The colour is compared as a raw integer, so RgbColour must produce the same packing as the
    // plain constants.
    EXPECT_EQ(SkinTextColour(L"yallow"), RgbColour(255, 222, 0));
    EXPECT_EQ(SkinTextColour(L"red"), 0x0000FFu);
    EXPECT_EQ(SkinTextColour(L"dual"), 0x0000FFu);
}

TEST(SkinCatalog, SmartFanSwitchGivesAuto1TheAuto2SetExceptUnderDual)
{
    // On "yallow" and "red", the switch shows Auto1 with Auto2's pictures in both roles. "dual"
    // keeps Auto1's own set, and Auto2 is unchanged on every skin.
    for (const ButtonRole role : {ButtonRole::Lit, ButtonRole::Dark}) {
        for (const wchar_t* skin : {L"yallow", L"red"}) {
            EXPECT_EQ(SmartFanSwitchImagesFor(skin, SkinButton::Auto1, role),
                      ButtonImagesFor(skin, SkinButton::Auto2, role));
            // Makes the substitution visible: on these skins the Auto1 and Auto2 sets really
            // differ.
            EXPECT_NE(SmartFanSwitchImagesFor(skin, SkinButton::Auto1, role),
                      ButtonImagesFor(skin, SkinButton::Auto1, role));
        }
        EXPECT_EQ(SmartFanSwitchImagesFor(L"dual", SkinButton::Auto1, role),
                  ButtonImagesFor(L"dual", SkinButton::Auto1, role));
        for (const std::wstring& skin : kSkins) {
            EXPECT_EQ(SmartFanSwitchImagesFor(skin, SkinButton::Auto2, role),
                      ButtonImagesFor(skin, SkinButton::Auto2, role));
        }
    }
    EXPECT_EQ(SmartFanSwitchImagesFor(L"yallow", SkinButton::Auto1, ButtonRole::Dark),
              (ButtonImages{164, 165, 166, 164}));
    // Red Auto1 Lit through the switch gives {175, 164, 178, 175}, exactly red Auto2 Lit from
    // SampleSetsAsPublished.
    EXPECT_EQ(SmartFanSwitchImagesFor(L"red", SkinButton::Auto1, ButtonRole::Lit), (ButtonImages{175, 164, 178, 175}));
}

// Every id a look-up hands out is a picture the program carries, of the size its use
// needs, and every picture carried is handed out by some look-up.
TEST(SkinCatalog, EveryIdIsACarriedPictureOfTheRightSize)
{
    // Records the size at an id's first use; a later use at another size fails, since one picture
    // cannot serve two sizes.
    std::map<uint16_t, std::pair<int, int>> used;  // id -> required size
    auto use = [&](uint16_t id, int w, int h) {
        SCOPED_TRACE(id);
        // emplace leaves an existing entry alone, so it->second is always the size first recorded.
        const auto [it, added] = used.emplace(id, std::make_pair(w, h));
        EXPECT_EQ(it->second, std::make_pair(w, h)) << "one picture used at two sizes";
        const std::optional<SkinImageInfo> info = FindSkinImage(id);
        // An ASSERT inside a lambda returns only from the lambda: a missing id skips its size
        // checks while the walk goes on.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, w);
        EXPECT_EQ(info->height, h);
    };
    auto useSet = [&](const std::optional<ButtonImages>& s, int w, int h) {
        ASSERT_TRUE(s);
        for (const uint16_t id : {s->normal, s->down, s->over, s->disabled}) {
            use(id, w, h);
        }
    };
    for (const std::wstring& skin : kSkins) {
        // "dual" draws 730x396 backgrounds and 40x15 window buttons, against 800x395 and 61x26 for
        // the other skins.
        const bool dual = skin == L"dual";
        for (const wchar_t* vendor : {L"AMD", L"NVIDIA"}) {
            for (const BackgroundRole role :
                 {BackgroundRole::Neutral, BackgroundRole::Fan1Highlighted, BackgroundRole::Fan2Highlighted}) {
                // Only ids that exist are recorded. Empty results, such as a dual highlighted
                // background, are checked in BackgroundsByRoleAndVendor, not here.
                if (const std::optional<uint16_t> id = BackgroundImage(skin, role, vendor)) {
                    use(*id, dual ? 730 : 800, dual ? 396 : 395);
                }
            }
        }
        useSet(ButtonImagesFor(skin, SkinButton::Mini, ButtonRole::Plain), dual ? 40 : 61, dual ? 15 : 26);
        useSet(ButtonImagesFor(skin, SkinButton::Close, ButtonRole::Plain), dual ? 40 : 61, dual ? 15 : 26);
        for (const SkinButton b : {SkinButton::Reset, SkinButton::Apply}) {
            useSet(ButtonImagesFor(skin, b, ButtonRole::Inactive), 120, 25);
            useSet(ButtonImagesFor(skin, b, ButtonRole::Active), 120, 25);
        }
        for (const SkinButton b : {SkinButton::Auto1, SkinButton::Auto2}) {
            useSet(ButtonImagesFor(skin, b, ButtonRole::Lit), 45, 21);
            useSet(ButtonImagesFor(skin, b, ButtonRole::Dark), 45, 21);
        }
        for (const SkinSlider slider : {SkinSlider::Fan1, SkinSlider::Fan2}) {
            const std::optional<SliderImages> s = SliderImagesFor(skin, slider);
            ASSERT_TRUE(s);
            use(s->trackNormal, 160, 25);
            use(s->trackFilled, 160, 25);
            use(s->knobNormal, 40, 20);
            use(s->knobPressed, 40, 20);
        }
    }
    // The reverse direction: each carried picture is listed once and was handed out by some
    // look-up above.
    std::set<uint16_t> carried;
    for (const SkinImageInfo& image : AllSkinImages()) {
        EXPECT_TRUE(carried.insert(image.id).second) << "id listed twice: " << image.id;
        EXPECT_TRUE(used.count(image.id)) << "picture no look-up hands out: " << image.id;
    }
    // Both sides hold 73 ids and every carried id was used, so the two sets are equal.
    EXPECT_EQ(carried.size(), 73u);
    EXPECT_EQ(used.size(), 73u);
    // 197 lies between ids "dual" hands out (196, 198) but is not carried, and 0 is no picture.
    EXPECT_FALSE(FindSkinImage(197));
    EXPECT_FALSE(FindSkinImage(0));
}

TEST(SkinCatalog, StartupBackgroundsWalkTheSupportedSlotsInOrder)
{
    struct Slot {
        int32_t supported;
        const wchar_t* skin;
    };
    struct Case {
        const char* name;
        std::vector<Slot> slots;
        const wchar_t* vendor;
        std::vector<uint16_t> expected;
    };
    // Each supported slot with a known skin adds its neutral background in slot order: "red" then
    // "dual" gives {180, 195}. Unsupported slots and unknown names add nothing, and under "Other"
    // a "yallow" slot is dropped while "red" still gives 180.
    const Case cases[] = {
        {"one yallow AMD card", {{1, L"yallow"}}, L"AMD", {169}},
        {"one yallow NVIDIA card", {{1, L"yallow"}}, L"NVIDIA", {135}},
        {"red then dual: the last one stays", {{1, L"red"}, {1, L"dual"}}, L"AMD", {180, 195}},
        {"unsupported slots are skipped", {{0, L"dual"}, {1, L"red"}, {0, L"yallow"}}, L"NVIDIA", {180}},
        {"unknown skins are skipped", {{1, L"Red"}, {1, L"dual"}, {1, L""}}, L"AMD", {195}},
        {"yallow needs a known vendor", {{1, L"yallow"}, {1, L"red"}}, L"Other", {180}},
        {"nothing known", {{1, L"blue"}}, L"AMD", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterTable table;
        // The count bounds the walk; the cases here fill no more slots than the table's arrays
        // hold.
        table.adapterCount = static_cast<int32_t>(c.slots.size());
        table.vendorName = c.vendor;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            table.supported[i] = c.slots[i].supported;
            table.skinName[i] = c.slots[i].skin;
        }
        EXPECT_EQ(StartupBackgrounds(table), c.expected);
    }
    // Slots past the adapter count are not looked at, whatever they hold.
    AdapterTable table;
    table.adapterCount = 1;
    table.vendorName = L"AMD";
    table.supported = {1, 1, 1, 1};
    table.skinName = {L"red", L"dual", L"dual", L"dual"};
    EXPECT_EQ(StartupBackgrounds(table), std::vector<uint16_t>{180});
    // With zero adapters nothing is walked, so the result is empty although every slot names a
    // known skin.
    table.adapterCount = 0;
    EXPECT_TRUE(StartupBackgrounds(table).empty());
}

}  // namespace
