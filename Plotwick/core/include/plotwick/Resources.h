// The editor's dialog templates and fixed texts (CP932). The Qt windows build their
// controls from these tables; positions and sizes are in dialog units.
#pragma once

#include <array>
#include <span>

#include "gui/DialogTemplate.h"
#include "plotwick/TestStep.h"

namespace plotwick {

using gui::ControlTemplate;
using gui::DialogTemplate;
using gui::kNoId;

extern const DialogTemplate kAboutDialog;  // 100
extern const DialogTemplate kMainDialog;   // 102
extern const DialogTemplate kStepDialog;   // 129

// Control ids of the main dialog.
enum MainDialogId : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDC_STEP_LIST = 1000,
  IDC_ADD_STEP = 1001,
  IDC_SAVE = 1002,
  IDC_LOAD = 1003,
  IDC_DELETE_STEP = 1004,
  IDC_MOVE_UP = 1022,
  IDC_MOVE_DOWN = 1023,
};

// Control ids of the step dialog.
enum StepDialogId : int {
  IDC_COPY_LIST = 1002,
  IDC_POS_X = 1003,
  IDC_POS_Y = 1004,
  IDC_EVENT_IMAGE = 1005,
  IDC_LOC_POSITION = 1006,
  IDC_LOC_IMAGE = 1007,
  IDC_KEY_TEXT = 1008,
  IDC_LOC_TITLE = 1009,
  IDC_EVENT_TITLE = 1010,
  IDC_MOUSE_ACTION = 1011,
  IDC_EVENT_KEYTEXT = 1012,
  IDC_EVENT_MOUSE = 1013,
  IDC_COPY_FROM = 1014,
  IDC_CHECK_IMAGE_TEXT = 1015,
  IDC_CHECK_IMAGE = 1016,
  IDC_CHECK_TITLE = 1017,
  IDC_CHECK_TITLE_TEXT = 1018,
  IDC_CHECK_NONE = 1019,
  IDC_CHECK_SHOWN = 1020,
  IDC_WAIT1 = 1021,
  IDC_WAIT2 = 1022,
  IDC_MEMO = 1023,
  IDC_EVENT_SPECIAL = 1024,
  IDC_SPECIAL_KEY = 1025,
};

// The drop-down lists of the step dialog, in the order of the field values.
extern const std::array<const char*, kMouseActionCount> kMouseActionTexts;
extern const std::array<const char*, kSpecialKeyCount> kSpecialKeyTexts;
extern const std::array<const char*, 2> kCheckShownTexts;

// The main window's list view.
constexpr int kColumnCount = 9;
struct ColumnTemplate {
  const char* heading;
  int width;  // pixels
};
extern const std::array<ColumnTemplate, kColumnCount> kColumns;

// The about box's entry of the main dialog's menu, and its command id.
extern const char* const kAboutMenuText;
constexpr int IDM_ABOUTBOX = 16;
extern const char* const kAboutVersionText;

// The file dialogs' filter, in the "description|pattern|...||" form, and default extension.
extern const char* const kFileFilter;
extern const char* const kDefaultExtension;

}  // namespace plotwick
