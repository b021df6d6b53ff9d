#pragma once
// Every picture of the three skins, found by role. The window code asks for "the
// background with fan 1 highlighted" or "APPLY, active" and gets bitmap resource ids;
// no other code names a skin image by number. Knows nothing of windows.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct AdapterTable;

enum class Skin { Yallow, Red, Dual };

// The Skin value of a card: "yallow", "red" or "dual", compared whole and with case.
// Anything else (including "Yallow" or "yellow") is no skin.
std::optional<Skin> SkinFromName(std::wstring_view name);

enum class BackgroundRole { Neutral, Fan1Highlighted, Fan2Highlighted };

enum class SkinButton { Mini, Close, Reset, Apply, Auto1, Auto2 };

// Plain: MINI and CLOSE. Inactive / Active: RESET and APPLY (active = pressing it has
// an effect). Lit / Dark: the Auto buttons (lit = the fan is automatic).
enum class ButtonRole { Plain, Inactive, Active, Lit, Dark };

enum class SkinSlider { Fan1, Fan2 };

struct ButtonImages {
    uint16_t normal = 0;
    uint16_t down = 0;
    uint16_t over = 0;
    uint16_t disabled = 0;
    bool operator==(const ButtonImages& o) const
    {
        return normal == o.normal && down == o.down && over == o.over && disabled == o.disabled;
    }
    bool operator!=(const ButtonImages& o) const { return !(*this == o); }
};

struct SliderImages {
    uint16_t trackNormal = 0;
    uint16_t trackFilled = 0;
    uint16_t knobNormal = 0;
    uint16_t knobPressed = 0;
    bool operator==(const SliderImages& o) const
    {
        return trackNormal == o.trackNormal && trackFilled == o.trackFilled && knobNormal == o.knobNormal &&
               knobPressed == o.knobPressed;
    }
    bool operator!=(const SliderImages& o) const { return !(*this == o); }
};

// The window background. "yallow" depends on the vendor text ("AMD" or "NVIDIA");
// "dual" has no highlighted pictures. None for an unknown skin or vendor: the caller
// then leaves the background as it is.
std::optional<uint16_t> BackgroundImage(std::wstring_view skinName, BackgroundRole role,
                                        std::wstring_view vendorName);

// The neutral backgrounds the window set-up loads, in the order it loads them: one for
// each supported slot whose own skin (with the table's vendor for "yallow") has one,
// so the last of them is the picture that stays.
std::vector<uint16_t> StartupBackgrounds(const AdapterTable& table);

// The four pictures of a button in a role; none for an unknown skin and for a role
// the button does not have (MINI is never "lit").
std::optional<ButtonImages> ButtonImagesFor(std::wstring_view skinName, SkinButton button, ButtonRole role);

// The pictures Auto1 shows after the Smart Fan box was switched: "yallow" and "red"
// give it the Auto2 set of the same role, "dual" keeps its own. Other buttons keep
// their own sets.
std::optional<ButtonImages> SmartFanSwitchImagesFor(std::wstring_view skinName, SkinButton button,
                                                    ButtonRole role);

// Track pair and knob pair of a slider; none for an unknown skin.
std::optional<SliderImages> SliderImagesFor(std::wstring_view skinName, SkinSlider slider);

// The text colour of the readouts and the edit boxes (a Windows colour value,
// 0x00BBGGRR); none for an unknown skin.
std::optional<uint32_t> SkinTextColour(std::wstring_view skinName);

// Every skin picture the program carries, with its size in pixels.
struct SkinImageInfo {
    uint16_t id = 0;
    int width = 0;
    int height = 0;
};
constexpr std::size_t kSkinImageCount = 73;
const std::array<SkinImageInfo, kSkinImageCount>& AllSkinImages();
std::optional<SkinImageInfo> FindSkinImage(uint16_t id);

// A Windows colour value as the RGB macro builds it.
constexpr uint32_t RgbColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
}
