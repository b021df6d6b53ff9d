#pragma once
// How the main window answers a control's colour query: which font, text colour,
// background mode and brush each control gets. Knows nothing of windows; the
// window's handler only applies the answer.

#include <cstdint>
#include <string_view>

enum class ColourAnswerKind {
    Default,      // the framework's own answer, untouched
    SeeThrough,   // transparent background, null brush; font and colour untouched
    FixedFont,    // like SeeThrough, with the face, size and colour below
    EditBox,      // face below, size by display scaling, skin's text colour, black brush
    // The background picture itself as the brush, lined up with the control, the
    // skin's text colour and the face and size below: a control that fills its box
    // (the Smart Fan check box) then sits on the artwork instead of a grey system
    // box. Falls back to the framework's answer while there is no picture.
    OverBackground,
};

struct ColourAnswer {
    ColourAnswerKind kind = ColourAnswerKind::Default;
    const wchar_t* face = nullptr;  // FixedFont, EditBox and OverBackground
    int pointTenths = 0;            // FixedFont, OverBackground: size in tenths of a point
    uint32_t textColour = 0;        // FixedFont: a Windows colour value
};

ColourAnswer ColourAnswerFor(int controlId);

// Size of the edit boxes' font in tenths of a point. Unlike the readouts' DPI class,
// UseDpiScaling here only changes the size within its DPI range (and only for the
// 121..144 range does fan 2's box, 1011, differ from fan 1's, 1010).
int EditBoxFontTenths(uint32_t appliedDpi, uint32_t useDpiScaling, int editControlId);
