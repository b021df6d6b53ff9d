/*
 * Holds the nineteen captions with their string-table ids and fallback texts, ordered so that each
 * BoxCaptionIndex value picks its entry; for example, entry 11 is OK.
 */
#include "msgbox/Captions.h"

const std::array<BoxCaption, kBoxCaptionCount> kBoxCaptions = {{
    {9005, u"&Abort"},
    {9002, u"Cancel"},
    {9009, u"&Continue"},
    {9010, u"Don't ask me again"},
    {9011, u"Don't tell me again"},
    {9012, u"Don't show again"},
    {9006, u"&Help"},
    {9003, u"&Ignore"},
    {9017, u"I&gnore All"},
    {9008, u"&No"},
    {9014, u"N&o to All"},
    {9001, u"OK"},
    {9016, u"Re&port"},
    {9004, u"&Retry"},
    {9018, u"&Skip"},
    {9019, u"S&kip All"},
    {9015, u"&Try Again"},
    {9007, u"&Yes"},
    {9013, u"Y&es to All"},
}};
