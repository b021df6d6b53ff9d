#pragma once
// Identifiers of the host dialog that the control tests attach their controls to.
// Every control test program links ControlsHost.rc; its fixture bitmaps come from
// its own resource file.

#define IDD_CONTROLS_HOST 500
#define IDC_HOST_SLIDER1 501
#define IDC_HOST_SLIDER2 502
#define IDC_HOST_LABEL1 511
#define IDC_HOST_LABEL2 512
#define IDC_HOST_LABEL_CENTRE 513
#define IDC_HOST_LABEL_NOTIFY 514
#define IDC_HOST_BUTTON1 521
#define IDC_HOST_BUTTON2 522
#define IDC_HOST_BUTTON3 523
#define IDC_HOST_EDIT 531
