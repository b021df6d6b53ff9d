/*
 * Keeps one constant row per skin with every bitmap id it uses by role, plus a table of every skin
 * picture's size. Each public lookup finds the row by exact name through Find and returns none for
 * an unknown name. ButtonSet maps a button and role to a row field for both ButtonImagesFor and
 * SmartFanSwitchImagesFor. StartupBackgrounds walks an adapter table and collects the neutral
 * background of each supported slot, in slot order.
 */
#include "ui/SkinCatalog.h"

#include <algorithm>

#include "adapters/AdapterTable.h"

namespace {

// One row per skin: every id the skin uses, by role.
struct SkinResources {
    Skin skin;
    // Find compares this whole against the caller's text, and the first matching row wins.
    const wchar_t* name;
    // Backgrounds: [vendor AMD, vendor NVIDIA] x [neutral, fan 1, fan 2]; 0 = none.
    // Skins that do not depend on the vendor repeat the same ids.
    std::array<std::array<uint16_t, 3>, 2> backgrounds;
    // Sets are {normal, down, over, disabled}, and every button row here repeats its normal id as
    // disabled.
    ButtonImages mini;
    ButtonImages close;
    ButtonImages resetInactive;
    // The Active set swaps the normal and down ids of the Inactive set; the Auto buttons' Dark set
    // does the same to the Lit set.
    ButtonImages resetActive;
    ButtonImages applyInactive;
    ButtonImages applyActive;
    ButtonImages auto1Lit;
    ButtonImages auto1Dark;
    ButtonImages auto2Lit;
    ButtonImages auto2Dark;
    // Sets are {trackNormal, trackFilled, knobNormal, knobPressed}, and both sliders of a skin
    // share the same knob pair.
    SliderImages fan1Slider;
    SliderImages fan2Slider;
    // Built with RgbColour, so its layout is 0x00BBGGRR.
    uint32_t textColour;
    // When true, SmartFanSwitchImagesFor gives Auto1 the pictures of Auto2.
    bool smartFanAuto1TakesAuto2Set;
};

// "red" and "dual" repeat one background row for both vendors. The 0 ids of "dual" make its
// highlighted roles return none.
constexpr std::array<SkinResources, 3> kCatalogue{{
    {Skin::Yallow, L"yallow",
     {{{169, 171, 170}, {135, 137, 136}}},
     {147, 148, 149, 147},
     {150, 151, 152, 150},
     {156, 157, 158, 156},
     {157, 156, 158, 157},
     {153, 154, 155, 153},
     {154, 153, 155, 154},
     {162, 161, 163, 162},
     {161, 162, 163, 161},
     {165, 164, 166, 165},
     {164, 165, 166, 164},
     {140, 141, 142, 143},
     {159, 160, 142, 143},
     RgbColour(255, 222, 0),
     true},
    {Skin::Red, L"red",
     {{{180, 182, 183}, {180, 182, 183}}},
     {147, 148, 185, 147},
     {150, 151, 184, 150},
     {187, 188, 189, 187},
     {188, 187, 189, 188},
     {172, 173, 174, 172},
     {173, 172, 174, 173},
     {177, 161, 179, 177},
     {161, 177, 179, 161},
     {175, 164, 178, 175},
     {164, 175, 178, 164},
     {140, 191, 142, 193},
     {159, 190, 142, 193},
     RgbColour(255, 0, 0),
     true},
    {Skin::Dual, L"dual",
     {{{195, 0, 0}, {195, 0, 0}}},
     {196, 198, 199, 196},
     {200, 201, 202, 200},
     {203, 204, 205, 203},
     {204, 203, 205, 204},
     {206, 207, 208, 206},
     {207, 206, 208, 207},
     {212, 211, 213, 212},
     {211, 212, 213, 211},
     {215, 214, 216, 215},
     {214, 215, 216, 214},
     {217, 218, 209, 210},
     {219, 220, 209, 210},
     RgbColour(255, 0, 0),
     false},
}};

// Scans the three rows in turn and returns a pointer into the constant catalogue, or null.
const SkinResources* Find(std::wstring_view skinName)
{
    for (const SkinResources& row : kCatalogue) {
        if (skinName == row.name) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<ButtonImages> ButtonSet(const SkinResources& row, SkinButton button, ButtonRole role)
{
    // A role the button lacks gives none. MINI and CLOSE take only Plain, RESET and APPLY take
    // Inactive or Active, and the Auto buttons take Lit or Dark.
    switch (button) {
    case SkinButton::Mini:
        return role == ButtonRole::Plain ? std::optional(row.mini) : std::nullopt;
    case SkinButton::Close:
        return role == ButtonRole::Plain ? std::optional(row.close) : std::nullopt;
    case SkinButton::Reset:
        if (role == ButtonRole::Inactive) {
            return row.resetInactive;
        }
        return role == ButtonRole::Active ? std::optional(row.resetActive) : std::nullopt;
    case SkinButton::Apply:
        if (role == ButtonRole::Inactive) {
            return row.applyInactive;
        }
        return role == ButtonRole::Active ? std::optional(row.applyActive) : std::nullopt;
    case SkinButton::Auto1:
        if (role == ButtonRole::Lit) {
            return row.auto1Lit;
        }
        return role == ButtonRole::Dark ? std::optional(row.auto1Dark) : std::nullopt;
    case SkinButton::Auto2:
        if (role == ButtonRole::Lit) {
            return row.auto2Lit;
        }
        return role == ButtonRole::Dark ? std::optional(row.auto2Dark) : std::nullopt;
    }
    // Reached only for a SkinButton value outside the six cases.
    return std::nullopt;
}

// Ten backgrounds, fourteen MINI/CLOSE, eighteen RESET/APPLY, sixteen Auto, ten tracks and five
// knobs make 73. Leaving an entry out would zero-fill the tail of the array with id 0.
constexpr std::array<SkinImageInfo, kSkinImageCount> kImages{{
    // Window backgrounds.
    {135, 800, 395}, {136, 800, 395}, {137, 800, 395}, {169, 800, 395}, {170, 800, 395},
    {171, 800, 395}, {180, 800, 395}, {182, 800, 395}, {183, 800, 395}, {195, 730, 396},
    // MINI and CLOSE.
    {147, 61, 26}, {148, 61, 26}, {149, 61, 26}, {150, 61, 26}, {151, 61, 26}, {152, 61, 26},
    {184, 61, 26}, {185, 61, 26},
    {196, 40, 15}, {198, 40, 15}, {199, 40, 15}, {200, 40, 15}, {201, 40, 15}, {202, 40, 15},
    // RESET and APPLY.
    {153, 120, 25}, {154, 120, 25}, {155, 120, 25}, {156, 120, 25}, {157, 120, 25}, {158, 120, 25},
    {172, 120, 25}, {173, 120, 25}, {174, 120, 25}, {187, 120, 25}, {188, 120, 25}, {189, 120, 25},
    {203, 120, 25}, {204, 120, 25}, {205, 120, 25}, {206, 120, 25}, {207, 120, 25}, {208, 120, 25},
    // Auto1 and Auto2.
    {161, 45, 21}, {162, 45, 21}, {163, 45, 21}, {164, 45, 21}, {165, 45, 21}, {166, 45, 21},
    {175, 45, 21}, {177, 45, 21}, {178, 45, 21}, {179, 45, 21},
    {211, 45, 21}, {212, 45, 21}, {213, 45, 21}, {214, 45, 21}, {215, 45, 21}, {216, 45, 21},
    // Slider tracks.
    {140, 160, 25}, {141, 160, 25}, {159, 160, 25}, {160, 160, 25}, {190, 160, 25}, {191, 160, 25},
    {217, 160, 25}, {218, 160, 25}, {219, 160, 25}, {220, 160, 25},
    // Slider knobs.
    {142, 40, 20}, {143, 40, 20}, {193, 40, 20}, {209, 40, 20}, {210, 40, 20},
}};

}  // namespace

std::optional<Skin> SkinFromName(std::wstring_view name)
{
    const SkinResources* row = Find(name);
    return row ? std::optional(row->skin) : std::nullopt;
}

std::optional<uint16_t> BackgroundImage(std::wstring_view skinName, BackgroundRole role,
                                        std::wstring_view vendorName)
{
    const SkinResources* row = Find(skinName);
    if (!row) {
        return std::nullopt;
    }
    // Vendor index 0 is AMD and 1 is NVIDIA. Any other vendor text is read as AMD for "red" and
    // "dual", whose two vendor rows are equal, but gives none for "yallow".
    int vendor = 0;
    if (vendorName == L"NVIDIA") {
        vendor = 1;
    } else if (vendorName != L"AMD" && row->skin == Skin::Yallow) {
        return std::nullopt;
    }
    // The role is cast straight to a column. For example, "yallow" with NVIDIA and Fan1Highlighted
    // gives 137.
    const uint16_t id = row->backgrounds[vendor][static_cast<int>(role)];
    // An id of 0, as for the highlighted roles of "dual", becomes none.
    return id != 0 ? std::optional(id) : std::nullopt;
}

std::vector<uint16_t> StartupBackgrounds(const AdapterTable& table)
{
    std::vector<uint16_t> ids;
    // Clamped so that a negative count loops zero times and a large count stops after
    // kMaxAdapterSlots slots.
    const int count = std::clamp(table.adapterCount, 0, kMaxAdapterSlots);
    for (int slot = 0; slot < count; ++slot) {
        if (!table.supported[slot]) {
            continue;
        }
        if (const std::optional<uint16_t> id =
                BackgroundImage(table.skinName[slot], BackgroundRole::Neutral, table.vendorName)) {
            ids.push_back(*id);
        }
    }
    return ids;
}

std::optional<ButtonImages> ButtonImagesFor(std::wstring_view skinName, SkinButton button, ButtonRole role)
{
    const SkinResources* row = Find(skinName);
    return row ? ButtonSet(*row, button, role) : std::nullopt;
}

std::optional<ButtonImages> SmartFanSwitchImagesFor(std::wstring_view skinName, SkinButton button,
                                                    ButtonRole role)
{
    const SkinResources* row = Find(skinName);
    if (!row) {
        return std::nullopt;
    }
    // Only Auto1 is redirected. For "yallow", Auto1 in the Lit role then gives Auto2's Lit set
    // {165, 164, 166, 165}.
    if (button == SkinButton::Auto1 && row->smartFanAuto1TakesAuto2Set) {
        button = SkinButton::Auto2;
    }
    return ButtonSet(*row, button, role);
}

std::optional<SliderImages> SliderImagesFor(std::wstring_view skinName, SkinSlider slider)
{
    const SkinResources* row = Find(skinName);
    if (!row) {
        return std::nullopt;
    }
    // Fan1 picks fan1Slider, and any other value picks fan2Slider.
    return slider == SkinSlider::Fan1 ? row->fan1Slider : row->fan2Slider;
}

std::optional<uint32_t> SkinTextColour(std::wstring_view skinName)
{
    const SkinResources* row = Find(skinName);
    return row ? std::optional(row->textColour) : std::nullopt;
}

const std::array<SkinImageInfo, kSkinImageCount>& AllSkinImages()
{
    return kImages;
}

std::optional<SkinImageInfo> FindSkinImage(uint16_t id)
{
    // Returns the first entry with that id, or none for an id the table lacks.
    const auto it = std::find_if(kImages.begin(), kImages.end(), [id](const SkinImageInfo& i) { return i.id == id; });
    return it != kImages.end() ? std::optional(*it) : std::nullopt;
}
