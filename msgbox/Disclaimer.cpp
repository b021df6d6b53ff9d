/*
 * Supplies the start-up disclaimer text and the top-left corner that centres its box.
 */
#include "msgbox/Disclaimer.h"

std::u16string_view DisclaimerText()
{
    static constexpr char16_t kText[] =
        u"To prevent loss of performance or possible damage due to overheating,\n"
        u"the Vantrel Zivivarevov Ova Vidirad application gives you the freedom to freely\n"
        u"adjust your fan duty settings until your GPU or MOSFET components reach\n"
        u"a temperature of 85 \u00B0C or 185 \u00B0F.\n"
        u"\n"
        u"After this we will automatically take over to make sure your\n"
        u"Vantrel ZENTRA Graphics Card keeps giving you maximum performance.\n";
    // The length excludes the terminating zero, so the view ends at the final newline.
    return {kText, sizeof(kText) / sizeof(kText[0]) - 1};
}

BoxPosition DisclaimerPosition(int windowWidth, int windowHeight, int maximizedWidth, int maximizedHeight)
{
    // Example: a 400 by 300 box in a 1920 by 1040 area goes to (760, 370). A box larger than the
    // area gets a negative coordinate.
    return {(maximizedWidth - windowWidth) / 2, (maximizedHeight - windowHeight) / 2};
}
