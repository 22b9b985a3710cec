// Identifiers of the runner's dialogs, controls, icon and about entry. They are the
// numbers its users and tests know the controls by.
#pragma once

constexpr int IDM_ABOUTBOX = 0x0010;  // the about entry's command
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_TOVAMO_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;  // the program's icon

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_START = 1000;
constexpr int IDC_REPEAT_COUNT = 1001;
constexpr int IDC_TEST_BMP = 1002;
constexpr int IDC_PLEASE = 1003;
constexpr int IDC_RELOAD = 1004;
constexpr int IDC_SCRIPT_LIST = 1005;
constexpr int IDC_RUN_IN_ORDER = 1006;
constexpr int IDC_LOG = 1007;
constexpr int IDC_REPEAT = 1008;
constexpr int IDC_CLEAR_LOG = 1009;

// ---------------------------------------------------------------- texts and templates
// Defined in Resource.cpp, the one file that holds Japanese literals (compiled to CP932;
// files that include Qt cannot be, as the standard library's headers hold characters
// that CP932 lacks).

#include "gui/DialogTemplate.h"

extern const gui::DialogTemplate kMainDialog;   // 102, the main window
extern const gui::DialogTemplate kAboutDialog;  // 100, the about box

extern const char kAboutEntry[];  // string 101: the about entry of the window's menu
