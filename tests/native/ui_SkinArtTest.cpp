// The generated skin bitmaps, read from the build tree: what the resource script
// lists, the bitmap format, the see-through colour rules of the backgrounds, and
// that every control picture lands seamlessly on its background.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "ui/MainLayout.h"
#include "ui/SkinCatalog.h"

#ifndef VANTREL_ART_DIR
#error "VANTREL_ART_DIR must name the folder of the generated skin bitmaps"
#endif

namespace {

// An exact colour, compared component by component, so a colour key matches only its precise
// value.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// The colour key of the shaped backgrounds: pixels of exactly this colour mark the area outside
// the body.
constexpr Rgb kPureRed{255, 0, 0};
// The mask colour cut out around the slider knobs.
constexpr Rgb kBlack{0, 0, 0};

// Lets gtest print a mismatching colour as its three components, not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "RGB(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// Reads a little-endian value. The top byte is widened to uint32_t before shifting by 24, so a
// byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t Le32(const std::vector<uint8_t>& d, std::size_t at)
{
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t(d[at + 3]) << 24);
}

uint16_t Le16(const std::vector<uint8_t>& d, std::size_t at)
{
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

// A bitmap file as the resource compiler takes it.
struct Picture {
    // The header fields are read from fixed offsets: the pixel-data offset at 10, then header
    // size, width, height, bits per pixel and compression from 14 onward.
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows stored bottom-up
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    std::vector<Rgb> pixels;  // top-down

    // No bounds check, and pixels stays empty for a picture that is not 24-bit. Callers check the
    // size before calling At.
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::string PicturePath(uint16_t id)
{
    // Each picture is found by its resource id, as skin<id>.bmp under the art folder.
    return std::string(VANTREL_ART_DIR) + "/skin" + std::to_string(id) + ".bmp";
}

std::optional<Picture> ReadPicture(uint16_t id)
{
    std::ifstream in(PicturePath(id), std::ios::binary);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 is the 14-byte file header plus a 40-byte info header. A file that is missing reads as
    // empty, so it fails here too.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        return std::nullopt;
    }
    Picture p;
    const uint32_t offset = Le32(d, 10);
    p.headerSize = Le32(d, 14);
    p.width = static_cast<int32_t>(Le32(d, 18));
    p.height = static_cast<int32_t>(Le32(d, 22));
    p.bitsPerPixel = Le16(d, 28);
    p.compression = Le32(d, 30);
    // Returns the header alone, with no pixels, so the format test reports the wrong field rather
    // than a failed read. A negative height, meaning top-down rows, is not decoded.
    if (p.bitsPerPixel != 24 || p.width <= 0 || p.height <= 0) {
        return p;
    }
    // Each row is padded to a multiple of 4 bytes: a width of 5 takes 15 bytes and is stored in
    // 16.
    const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t(3);
    if (d.size() < offset + stride * p.height) {
        return std::nullopt;
    }
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        // Rows are stored bottom-up, so the picture's top row, y = 0, is read from the last stored
        // row.
        const std::size_t row = offset + stride * (p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const std::size_t at = row + 3 * x;
            // Each pixel is stored as blue, green, red.
            p.pixels[static_cast<std::size_t>(y) * p.width + x] = {d[at + 2], d[at + 1], d[at]};
        }
    }
    return p;
}

// Pictures are read once for the whole suite.
const Picture& Get(uint16_t id)
{
    // std::map keeps every element in place as others are added, so the references handed out stay
    // valid for the whole suite.
    static std::map<uint16_t, Picture> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        std::optional<Picture> p = ReadPicture(id);
        if (!p) {
            ADD_FAILURE() << "cannot read " << PicturePath(id);
            // A picture that cannot be read is reported once and cached as an empty Picture, so
            // later tests see zero sizes without another report.
            p = Picture{};
        }
        it = cache.emplace(id, std::move(*p)).first;
    }
    return it->second;
}

TEST(SkinBitmaps, ResourceScriptListsEveryCataloguedPictureOnce)
{
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/resources/skins.rc");
    ASSERT_TRUE(in);
    // Matches lines of the form <id> BITMAP "skin<n>.bmp" and captures both numbers.
    const std::regex line(R"(^\s*(\d+)\s+BITMAP\s+"skin(\d+)\.bmp"\s*$)");
    std::multiset<int> listed;
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            // The resource id and the file number must match.
            EXPECT_EQ(m[1], m[2]) << "resource " << m[1] << " takes another picture's file";
            // A multiset keeps duplicates, so a picture listed twice makes the comparison with the
            // catalogue fail.
            listed.insert(std::stoi(m[1]));
        }
    }
    std::multiset<int> catalogued;
    for (const SkinImageInfo& image : AllSkinImages()) {
        catalogued.insert(image.id);
    }
    EXPECT_EQ(listed, catalogued);
}

TEST(SkinBitmaps, Uncompressed24BitWithTheCataloguedSize)
{
    for (const SkinImageInfo& image : AllSkinImages()) {
        SCOPED_TRACE(image.id);
        const Picture& p = Get(image.id);
        // Requires a 40-byte info header, 24 bits per pixel, compression 0 and the size given in
        // the catalogue.
        EXPECT_EQ(p.headerSize, 40u);
        EXPECT_EQ(p.bitsPerPixel, 24);
        EXPECT_EQ(p.compression, 0u);
        EXPECT_EQ(p.width, image.width);
        EXPECT_EQ(p.height, image.height);
        EXPECT_EQ(p.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
    }
}

// Pixels of `key` that cannot be reached from the picture's border through other
// pixels of `key` (4-neighbours): holes inside the shape.
std::size_t KeyPixelsInside(const Picture& p, Rgb key)
{
    // seen marks every key pixel reached from the border. A pixel is marked before it is pushed,
    // so it enters the stack at most once.
    std::vector<uint8_t> seen(p.pixels.size(), 0);
    std::vector<std::pair<int, int>> stack;
    auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
        const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
        if (!seen[i] && p.pixels[i] == key) {
            seen[i] = 1;
            stack.emplace_back(x, y);
        }
    };
    // Seeds the fill with every key pixel on the four edges. The corners are pushed twice, but the
    // seen check drops the repeat.
    for (int x = 0; x < p.width; ++x) {
        push(x, 0);
        push(x, p.height - 1);
    }
    for (int y = 0; y < p.height; ++y) {
        push(0, y);
        push(p.width - 1, y);
    }
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        push(x + 1, y);
        push(x - 1, y);
        push(x, y + 1);
        push(x, y - 1);
    }
    std::size_t inside = 0;
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        // A lone key pixel surrounded by other colours is never reached from the border, so it
        // adds 1 here.
        inside += p.pixels[i] == key && !seen[i];
    }
    return inside;
}

std::vector<uint16_t> Backgrounds(const wchar_t* skin)
{
    // A set, because vendors or roles may share a picture. The ids come back in ascending order.
    std::set<uint16_t> ids;
    for (const wchar_t* vendor : {L"AMD", L"NVIDIA"}) {
        for (const BackgroundRole role :
             {BackgroundRole::Neutral, BackgroundRole::Fan1Highlighted, BackgroundRole::Fan2Highlighted}) {
            // A combination of role and vendor with no background is simply skipped.
            if (const std::optional<uint16_t> id = BackgroundImage(skin, role, vendor)) {
                ids.insert(*id);
            }
        }
    }
    return {ids.begin(), ids.end()};
}

int Brightest(Rgb c)
{
    return std::max({c.r, c.g, c.b});
}

// The shaped skins: pure red all around an irregular body, and only there. The
// body's edge blends into its own dark rim, never into the red.
TEST(SkinBackgrounds, ShapedSkinsArePureRedOnlyAroundTheBody)
{
    for (const wchar_t* skin : {L"yallow", L"red"}) {
        for (const uint16_t id : Backgrounds(skin)) {
            SCOPED_TRACE(id);
            const Picture& p = Get(id);
            ASSERT_EQ(p.pixels.size(), 800u * 395u);
            EXPECT_EQ(KeyPixelsInside(p, kPureRed), 0u) << "pure red inside the body would be a hole";
            // Pure red must cover more than a fiftieth and less than a quarter of the picture.
            const std::size_t red = static_cast<std::size_t>(std::count(p.pixels.begin(), p.pixels.end(), kPureRed));
            EXPECT_GT(red, p.pixels.size() / 50) << "the shape is irregular, not the whole rectangle";
            EXPECT_LT(red, p.pixels.size() / 4);
            // All four corners must lie outside the body.
            for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 394}, {799, 394}}) {
                EXPECT_EQ(p.At(x, y), kPureRed) << x << "," << y;
            }
            int reddishEdges = 0;
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    const Rgb c = p.At(x, y);
                    if (c == kPureRed) continue;
                    const bool edge = (x > 0 && p.At(x - 1, y) == kPureRed) ||
                                      (x + 1 < p.width && p.At(x + 1, y) == kPureRed) ||
                                      (y > 0 && p.At(x, y - 1) == kPureRed) ||
                                      (y + 1 < p.height && p.At(x, y + 1) == kPureRed);
                    // A non-red pixel next to pure red fails if any of its channels is above 64,
                    // or if its red is more than 24 above its green. Only the first five failures
                    // are reported in full.
                    if (edge && (Brightest(c) > 64 || c.r > c.g + 24)) {
                        if (++reddishEdges <= 5) ADD_FAILURE() << "light or reddish edge " << c << " at " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(reddishEdges, 0);
        }
    }
}

TEST(SkinBackgrounds, DualIsARectangleWithMostOfItsTopRowCutAway)
{
    // 195 is the only picture this test checks for the "dual" skin.
    const Picture& p = Get(195);
    ASSERT_EQ(p.pixels.size(), 730u * 396u);
    int topRed = 0;
    for (int x = 0; x < 730; ++x) {
        topRed += p.At(x, 0) == kPureRed;
    }
    // 674 of the 730 pixels in the top row are pure red, which leaves 56 that are not.
    EXPECT_EQ(topRed, 674);
    const std::size_t red = static_cast<std::size_t>(std::count(p.pixels.begin(), p.pixels.end(), kPureRed));
    // The total number of red pixels equals the top row's count, so no pure red appears anywhere
    // below it.
    EXPECT_EQ(red, 674u) << "pure red below the top row";
}

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box Around(const LayoutRect& r, int margin)
{
    // Grows the rectangle by the margin on every side. The result may go negative or past the
    // picture, and Contains still works.
    return {r.x - margin, r.y - margin, r.x + r.width + margin, r.y + r.height + margin};
}

// Returns a reference into the table that MainLayoutFor returns. A missing row is reported, and a
// static empty rectangle is returned instead.
const LayoutRect& Placed(const wchar_t* skin, int controlId)
{
    for (const ControlPlacement& row : *MainLayoutFor(skin)) {
        if (row.controlId == controlId) {
            return row.rect;
        }
    }
    static const LayoutRect none{};
    ADD_FAILURE() << "no row for " << controlId;
    return none;
}

// Differences between two backgrounds: all inside `allowed`, and some inside every
// box of `required`.
void ExpectDifferencesOnlyIn(uint16_t a, uint16_t b, const std::vector<Box>& allowed,
                             const std::vector<Box>& required)
{
    // Only the total pixel counts are compared, so the two pictures are assumed to share a width.
    SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
    const Picture& pa = Get(a);
    const Picture& pb = Get(b);
    ASSERT_EQ(pa.pixels.size(), pb.pixels.size());
    std::vector<int> hits(required.size(), 0);
    int stray = 0;
    for (int y = 0; y < pa.height; ++y) {
        for (int x = 0; x < pa.width; ++x) {
            if (pa.At(x, y) == pb.At(x, y)) continue;
            // A differing pixel that lies in no allowed box counts as stray. Only the first three
            // stray pixels are reported.
            if (std::none_of(allowed.begin(), allowed.end(), [&](const Box& box) { return box.Contains(x, y); })) {
                if (++stray <= 3) ADD_FAILURE() << "difference outside the expected area at " << x << "," << y;
            }
            for (std::size_t i = 0; i < required.size(); ++i) {
                hits[i] += required[i].Contains(x, y);
            }
        }
    }
    for (std::size_t i = 0; i < required.size(); ++i) {
        // Each required box needs more than 20 differing pixels. With an empty list, only the
        // allowed area is checked.
        EXPECT_GT(hits[i], 20) << "no visible difference in required area " << i;
    }
}

TEST(SkinBackgrounds, VendorVariantsDifferOnlyInTheFan1ScaleMinimum)
{
    // The lower bound is printed under the left end of fan 1's slider.
    const LayoutRect slider = Placed(L"yallow", IDC_SLIDER_FAN1);
    // A box 40 pixels wide and 16 tall, directly under the left end of fan 1's slider.
    const Box label{slider.x, slider.y + slider.height, slider.x + 40, slider.y + slider.height + 16};
    for (const BackgroundRole role :
         {BackgroundRole::Neutral, BackgroundRole::Fan1Highlighted, BackgroundRole::Fan2Highlighted}) {
        // The label box is both the only area allowed to differ and an area that must differ.
        ExpectDifferencesOnlyIn(*BackgroundImage(L"yallow", role, L"AMD"), *BackgroundImage(L"yallow", role, L"NVIDIA"),
                                {label}, {label});
    }
}

// A highlighted background changes the picture only around the readouts of the fan
// being changed (the duty readouts sit on the fan pictures), and around each of them.
TEST(SkinBackgrounds, HighlightsFrameOnlyTheFanBeingChanged)
{
    // The same reach is used around every readout, for all three skins.
    constexpr int kFanReach = 100;  // from a readout's rectangle to the edge of its fan's frame
    struct Case {
        const wchar_t* skin;
        const wchar_t* vendor;
        BackgroundRole role;
        std::vector<int> readouts;
    };
    const Case cases[] = {
        {L"yallow", L"AMD", BackgroundRole::Fan1Highlighted, {IDC_LBL_DUTY_LEFT, IDC_LBL_DUTY_RIGHT}},
        {L"yallow", L"NVIDIA", BackgroundRole::Fan2Highlighted, {IDC_LBL_DUTY_CENTRE}},
        {L"red", L"AMD", BackgroundRole::Fan1Highlighted, {IDC_LBL_DUTY_LEFT}},
        {L"red", L"AMD", BackgroundRole::Fan2Highlighted, {IDC_LBL_DUTY_CENTRE}},
    };
    for (const Case& c : cases) {
        std::vector<Box> areas;
        for (const int id : c.readouts) {
            // Each readout adds its own box, so a highlight must differ around every listed
            // readout.
            areas.push_back(Around(Placed(c.skin, id), kFanReach));
        }
        ExpectDifferencesOnlyIn(*BackgroundImage(c.skin, BackgroundRole::Neutral, c.vendor),
                                *BackgroundImage(c.skin, c.role, c.vendor), areas, areas);
    }
    // "yallow": fan 1's frame leaves the centre fan alone and the reverse.
    const Box centre = Around(Placed(L"yallow", IDC_LBL_DUTY_CENTRE), 20);
    const Box left = Around(Placed(L"yallow", IDC_LBL_DUTY_LEFT), 20);
    // Pictures 169 and 171 may differ only in the full-height columns to the left and right of the
    // centre readout's box.
    ExpectDifferencesOnlyIn(169, 171, {Box{0, 0, centre.left, 395}, Box{centre.right, 0, 800, 395}}, {});
    // 169 and 170 may differ only in a band from the left readout's right edge to the same
    // distance from the right-hand edge. If left.right were 200, the band would run from 200 to
    // 600.
    ExpectDifferencesOnlyIn(169, 170, {Box{left.right, 0, 800 - (left.right - 0), 395}}, {});
}

// Buttons and sliders are copied whole onto the background: their pictures carry the
// colour of the plate under them, so no seam shows around the rectangle.
TEST(SkinBackgrounds, ControlPicturesMatchThePlatesTheyLandOn)
{
    struct Control {
        int id;
        std::optional<uint16_t> picture;
    };
    for (const wchar_t* skin : {L"yallow", L"red", L"dual"}) {
        // One picture per control, each in a fixed role or state. The optional results are
        // dereferenced without a check.
        const Control controls[] = {
            {IDC_BTN_MINI, ButtonImagesFor(skin, SkinButton::Mini, ButtonRole::Plain)->normal},
            {IDC_BTN_CLOSE, ButtonImagesFor(skin, SkinButton::Close, ButtonRole::Plain)->over},
            {IDC_BTN_RESET, ButtonImagesFor(skin, SkinButton::Reset, ButtonRole::Active)->normal},
            {IDC_BTN_APPLY, ButtonImagesFor(skin, SkinButton::Apply, ButtonRole::Inactive)->normal},
            {IDC_BTN_AUTO1, ButtonImagesFor(skin, SkinButton::Auto1, ButtonRole::Lit)->normal},
            {IDC_BTN_AUTO2, ButtonImagesFor(skin, SkinButton::Auto2, ButtonRole::Dark)->normal},
            {IDC_SLIDER_FAN1, SliderImagesFor(skin, SkinSlider::Fan1)->trackNormal},
            {IDC_SLIDER_FAN2, SliderImagesFor(skin, SkinSlider::Fan2)->trackFilled},
        };
        for (const uint16_t background : Backgrounds(skin)) {
            const Picture& bg = Get(background);
            for (const Control& control : controls) {
                SCOPED_TRACE(std::to_string(background) + " control " + std::to_string(control.id));
                const LayoutRect r = Placed(skin, control.id);
                const Picture& picture = Get(*control.picture);
                // Uses ASSERT, so the corner checks below never read past either picture.
                ASSERT_EQ(picture.width, r.width);
                ASSERT_EQ(picture.height, r.height);
                for (const auto& [x, y] :
                     {std::pair{0, 0}, {r.width - 1, 0}, {0, r.height - 1}, {r.width - 1, r.height - 1}}) {
                    // Only the four corners are compared with the background pixel under them.
                    EXPECT_EQ(picture.At(x, y), bg.At(r.x + x, r.y + y)) << "corner " << x << "," << y;
                }
            }
        }
    }
}

// A knob is drawn through a mask that cuts out pure black: black all around the
// capsule and nowhere inside it.
TEST(SkinBitmaps, KnobsAreCapsulesOnBlack)
{
    // Each of these five pictures must be 40 by 20 pixels.
    for (const uint16_t id : {142, 143, 193, 209, 210}) {
        SCOPED_TRACE(id);
        const Picture& p = Get(id);
        ASSERT_EQ(p.pixels.size(), 40u * 20u);
        for (const auto& [x, y] : {std::pair{0, 0}, {39, 0}, {0, 19}, {39, 19}}) {
            EXPECT_EQ(p.At(x, y), kBlack);
        }
        // The pixel at (20, 10), near the centre, must belong to the capsule.
        EXPECT_NE(p.At(20, 10), kBlack);
        EXPECT_EQ(KeyPixelsInside(p, kBlack), 0u);
        const std::size_t capsule =
            p.pixels.size() - static_cast<std::size_t>(std::count(p.pixels.begin(), p.pixels.end(), kBlack));
        // More than half of the 800 pixels, so more than 400, must be something other than black.
        EXPECT_GT(capsule, p.pixels.size() / 2);
    }
}

// Share of pixels in the skin's own colour: yellow for "yallow", red for the others.
double LitShare(const wchar_t* skin, uint16_t id)
{
    const Picture& p = Get(id);
    const bool yellow = std::wstring(skin) == L"yallow";
    const auto lit = std::count_if(p.pixels.begin(), p.pixels.end(), [yellow](const Rgb& c) {
        // Yellow means strong red and green with little blue. Red means strong red with little
        // green or blue.
        return yellow ? (c.r > 170 && c.g > 130 && c.b < 100) : (c.r > 150 && c.g < 100 && c.b < 100);
    });
    // An empty picture gives a share of 0 rather than a division by zero.
    return p.pixels.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(p.pixels.size());
}

// The pictures each role names really are lit or dark: a swapped id in the build
// would show an active button as inactive.
TEST(SkinBitmaps, LitRolesAreLitAndDarkRolesAreNot)
{
    for (const wchar_t* skin : {L"yallow", L"red", L"dual"}) {
        SCOPED_TRACE(std::wstring(skin));
        struct Pair {
            SkinButton button;
            ButtonRole lit;
            ButtonRole dark;
        };
        for (const Pair& pair : {Pair{SkinButton::Reset, ButtonRole::Active, ButtonRole::Inactive},
                                 Pair{SkinButton::Apply, ButtonRole::Active, ButtonRole::Inactive},
                                 Pair{SkinButton::Auto1, ButtonRole::Lit, ButtonRole::Dark},
                                 Pair{SkinButton::Auto2, ButtonRole::Lit, ButtonRole::Dark}}) {
            const uint16_t lit = ButtonImagesFor(skin, pair.button, pair.lit)->normal;
            const uint16_t dark = ButtonImagesFor(skin, pair.button, pair.dark)->normal;
            // Lit pictures need more than 40 % of their pixels in the skin colour, and dark ones
            // less than 2 %.
            EXPECT_GT(LitShare(skin, lit), 0.4) << lit;
            EXPECT_LT(LitShare(skin, dark), 0.02) << dark;
        }
        for (const SkinButton button : {SkinButton::Mini, SkinButton::Close}) {
            const ButtonImages set = *ButtonImagesFor(skin, button, ButtonRole::Plain);
            EXPECT_LT(LitShare(skin, set.normal), 0.02) << set.normal;
            EXPECT_GT(LitShare(skin, set.over), 0.05) << set.over;  // the hover is outlined in the skin colour
        }
        for (const SkinSlider slider : {SkinSlider::Fan1, SkinSlider::Fan2}) {
            const SliderImages set = *SliderImagesFor(skin, slider);
            // A filled track needs more than 10 % lit pixels and a plain track less than 1 %. A
            // pressed knob needs more than 20 % and a plain knob less than 1 %.
            EXPECT_GT(LitShare(skin, set.trackFilled), 0.1) << set.trackFilled;
            EXPECT_LT(LitShare(skin, set.trackNormal), 0.01) << set.trackNormal;
            EXPECT_GT(LitShare(skin, set.knobPressed), 0.2) << set.knobPressed;
            EXPECT_LT(LitShare(skin, set.knobNormal), 0.01) << set.knobNormal;
        }
    }
}

}  // namespace
