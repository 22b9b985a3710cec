// A dialog as a plain table: caption, size, font and the controls in template order,
// each with its id, class, text, styles and geometry in dialog units. Both programs
// describe their dialogs this way and every platform's views build their windows
// from the same tables, so this header holds no toolkit type and no platform header.
#pragma once

#include <span>

namespace gui {

// What a control is; a platform's views map it to their own control.
enum class ControlClass {
  PushButton,
  Static,       // a text; one a few times taller than wide shows its characters stacked
  Icon,         // the program's icon at the platform's icon size
  Edit,         // a single-line edit box, or a multi-line one with kStyleMultiLine
  ComboBox,     // a drop-down list without editing; its height is that of the open list
  CheckBox,     // an automatic check box, unticked at start
  RadioButton,  // an automatic radio button
  GroupBox,
  ListView,  // a list in report view: columns with headings
};

// Style bits of a control.
enum ControlStyle : unsigned {
  kStyleNone = 0,
  kStyleGroup = 1u << 0,       // starts a group; radio buttons form an exclusive group up to the next one
  kStyleDefault = 1u << 1,     // the default push button
  kStyleHidden = 1u << 2,      // never shown
  kStyleDisabled = 1u << 3,    // starts disabled
  kStyleCentred = 1u << 4,     // a static's text centred
  kStyleDigitsOnly = 1u << 5,  // an edit that takes digits only
  kStyleMultiLine = 1u << 6,   // an edit of many lines: no word wrap, both scroll bars
};

// The id of controls that nothing refers to.
inline constexpr int kNoId = -1;

struct ControlTemplate {
  int id;
  ControlClass controlClass;
  const char* text;  // CP932; nullptr for none
  int x, y, width, height;
  unsigned style;
};

struct DialogTemplate {
  int id;
  const char* caption;   // CP932
  int width, height;     // the client area
  const char* fontFace;  // as the Windows template names it; see gui::DialogFont for other platforms
  int fontPoints;
  std::span<const ControlTemplate> controls;  // in template order, which is the tab order
};

}  // namespace gui
