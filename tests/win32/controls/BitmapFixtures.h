#pragma once
// Resource ids of the bitmap dialog and slider tests: fixture bitmaps that
// fixtures/make_bitmap_fixtures.py draws at build time, and the test dialogs.

// 14 x 6, pure red transparent; rows: all red / red at 0, 9 and from 10 on /
// red at 3 / red at 0, 3, 4, 6, 10, 13 / no red (near-reds only) / no red.
#define IDB_FIX_REGION_ROWS 601
// 800 x 395, about 20 % pure red in irregular runs, with near-red pixels.
#define IDB_FIX_IRREGULAR 602
// 560 x 320 background for the host dialog: rounded corners and a round hole.
#define IDB_FIX_HOST_BACKGROUND 603
// 100 x 20 tracks: empty grey, filled green.
#define IDB_FIX_TRACK 611
#define IDB_FIX_TRACK_FILLED 612
// 10 x 20 knobs on black: blue with cut corners; orange with a notch at the top.
#define IDB_FIX_KNOB 613
#define IDB_FIX_KNOB_PRESSED 614

// Hidden frameless and framed dialogs that the region tests size in pixels.
#define IDD_FIX_POPUP 650
#define IDD_FIX_FRAMED 651
