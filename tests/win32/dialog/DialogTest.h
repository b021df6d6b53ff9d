#pragma once
// Identifiers shared by the test dialog's template and the test.

#define IDD_TEST_DIALOG 300
#define IDC_TEST_EDIT 301
