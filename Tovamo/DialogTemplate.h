// Dialogs built from a table of controls, as a dialog template describes them:
// identifier, kind, text, position and size in dialog units, and styles. Each widget
// carries its identifier in the property "controlId" and a name in objectName.
#pragma once

#include <span>

class QIcon;
class QWidget;

namespace gui {
class DialogUnits;
}

enum class ControlKind {
  PushButton,
  StaticText,
  Edit,       // single-line edit box
  ComboBox,   // drop-down list; the height is that of the open list
  CheckBox,   // automatic check box, starts unticked
  MultiEdit,  // multi-line edit box with both scroll bars, no word wrap
  Icon,       // the program's icon at its natural size
};

enum ControlStyle : unsigned {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kDefaultButton = 1u << 2,
  kCentred = 1u << 3,
  kDigitsOnly = 1u << 4,
};

struct ControlTemplate {
  int id;
  const char* name;  // objectName, for finding the control
  ControlKind kind;
  const char* text;  // CP932
  int x;
  int y;
  int width;
  int height;
  unsigned style;
};

// The property that holds a control's identifier.
inline constexpr char kControlIdProperty[] = "controlId";

// Creates the controls as children of dialog in table order, which is also the order
// of the focus chain.
void CreateControls(QWidget& dialog, std::span<const ControlTemplate> controls, const gui::DialogUnits& units,
                    const QIcon& icon);

// The first child control with the identifier, or null.
QWidget* FindControl(const QWidget& dialog, int id);

// The dialog's client area in dialog units; the user cannot resize it.
void SetDialogSize(QWidget& dialog, int width, int height, const gui::DialogUnits& units);
void CentreOnScreen(QWidget& dialog);
