// Prints the main window's tables as JSON, so that the artwork preview script places
// the pictures exactly where the window code will, from the same tables.

#include <cstdio>
#include <optional>
#include <string>

#include "ui/MainLayout.h"
#include "ui/ReadoutFonts.h"
#include "ui/SkinCatalog.h"

namespace {

// Prints a JSON array in x, y, width, height order, without a newline.
void PrintRect(const LayoutRect& r)
{
    std::printf("[%d, %d, %d, %d]", r.x, r.y, r.width, r.height);
}

// Skips a missing set so that no null appears in the output. The flag `first` decides the leading
// comma and is cleared after each print, so each object needs its own reset.
void PrintButton(const char* name, const std::optional<ButtonImages>& set, bool& first)
{
    if (!set) {
        return;
    }
    std::printf("%s\"%s\": [%u, %u, %u, %u]", first ? "" : ", ", name, set->normal, set->down, set->over,
                set->disabled);
    first = false;
}

// Writes one skin's object under key. Name must be one of the three catalogue skins, since the
// layout pointer and the Smart Fan, slider, colour and font-size optionals are used unchecked.
void PrintSkin(const wchar_t* name, const char* key)
{
    std::printf("\"%s\": {\n  \"layout\": [", key);
    const LayoutTable* layout = MainLayoutFor(name);
    // Keeps the table's application order in the output array.
    for (std::size_t i = 0; i < layout->size(); ++i) {
        const ControlPlacement& row = (*layout)[i];
        std::printf("%s{\"id\": %d, \"hidden\": %s, \"rect\": ", i ? ", " : "", row.controlId,
                    row.hidden ? "true" : "false");
        PrintRect(row.rect);
        std::printf("}");
    }
    std::printf("],\n  \"smartFan\": ");
    PrintRect(*SmartFanBoxRect(name));

    std::printf(",\n  \"backgrounds\": {");
    bool first = true;
    // Indexed by the BackgroundRole value, so these names follow the order Neutral,
    // Fan1Highlighted, Fan2Highlighted.
    const char* roles[] = {"neutral", "fan1", "fan2"};
    for (const wchar_t* vendor : {L"AMD", L"NVIDIA"}) {
        for (int role = 0; role < 3; ++role) {
            const std::optional<uint16_t> id = BackgroundImage(name, static_cast<BackgroundRole>(role), vendor);
            if (id) {
                // Keys join vendor and role, as in "NVIDIA-fan1". Roles that give none, such as
                // the highlighted roles of "dual", are left out.
                std::printf("%s\"%ls-%s\": %u", first ? "" : ", ", vendor, roles[role], *id);
                first = false;
            }
        }
    }
    std::printf("},\n  \"buttons\": {");
    first = true;
    PrintButton("mini", ButtonImagesFor(name, SkinButton::Mini, ButtonRole::Plain), first);
    PrintButton("close", ButtonImagesFor(name, SkinButton::Close, ButtonRole::Plain), first);
    PrintButton("resetInactive", ButtonImagesFor(name, SkinButton::Reset, ButtonRole::Inactive), first);
    PrintButton("resetActive", ButtonImagesFor(name, SkinButton::Reset, ButtonRole::Active), first);
    PrintButton("applyInactive", ButtonImagesFor(name, SkinButton::Apply, ButtonRole::Inactive), first);
    PrintButton("applyActive", ButtonImagesFor(name, SkinButton::Apply, ButtonRole::Active), first);
    PrintButton("auto1Lit", ButtonImagesFor(name, SkinButton::Auto1, ButtonRole::Lit), first);
    PrintButton("auto1Dark", ButtonImagesFor(name, SkinButton::Auto1, ButtonRole::Dark), first);
    PrintButton("auto2Lit", ButtonImagesFor(name, SkinButton::Auto2, ButtonRole::Lit), first);
    PrintButton("auto2Dark", ButtonImagesFor(name, SkinButton::Auto2, ButtonRole::Dark), first);
    std::printf("},\n  \"sliders\": {");
    first = true;
    for (const SkinSlider slider : {SkinSlider::Fan1, SkinSlider::Fan2}) {
        const SliderImages s = *SliderImagesFor(name, slider);
        std::printf("%s\"%s\": [%u, %u, %u, %u]", first ? "" : ", ", slider == SkinSlider::Fan1 ? "fan1" : "fan2",
                    s.trackNormal, s.trackFilled, s.knobNormal, s.knobPressed);
        first = false;
    }
    // The colour is 0x00BBGGRR with red in the low byte, so RgbColour(255, 0, 0) prints as
    // #ff0000.
    const uint32_t colour = *SkinTextColour(name);
    // Sizes are dumped only for the Other group at the Normal class, the unscaled case.
    const ReadoutFontSizes sizes = *ReadoutFontSizesFor(name, ProcessorGroup::Other, DpiClass::Normal);
    const FanStopFont fanStop = FanStopFontFor(ProcessorGroup::Other, DpiClass::Normal);
    std::printf("},\n  \"textColour\": \"#%02x%02x%02x\",\n", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
    std::printf("  \"fontSizes\": {\"cardName\": %d, \"unit\": %d, \"gpuTemperature\": %d, \"duty\": %d, "
                "\"fanStop\": %d}\n}",
                sizes.cardName, sizes.unit, sizes.gpuTemperature, sizes.duty, fanStop.pointSize);
}

}  // namespace

// Prints one JSON object with a key per skin, followed by an images array of [id, width, height]
// triples in catalogue order.
int main()
{
    std::printf("{\n");
    PrintSkin(L"yallow", "yallow");
    std::printf(",\n");
    PrintSkin(L"red", "red");
    std::printf(",\n");
    PrintSkin(L"dual", "dual");
    // The images array covers all skins, so it sits beside the skin keys rather than inside them.
    std::printf(",\n\"images\": [");
    bool first = true;
    for (const SkinImageInfo& image : AllSkinImages()) {
        std::printf("%s[%u, %d, %d]", first ? "" : ", ", image.id, image.width, image.height);
        first = false;
    }
    std::printf("]\n}\n");
    return 0;
}
