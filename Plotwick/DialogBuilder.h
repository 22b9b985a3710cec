// Builds a dialog's controls from its template: each widget at its place in dialog
// units of the dialog's font, with its text, and with its id as objectName (and the
// property "controlId") so that code and tests find it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <map>
#include <vector>

#include "gui/GuiCommon.h"
#include "plotwick/Resources.h"

class QButtonGroup;

namespace plotwick {

struct BuiltDialog {
  std::map<int, QWidget*> controls;        // by id; controls without an id are not here
  std::vector<QButtonGroup*> radioGroups;  // in template order
};

// Sets caption, font and fixed size of dialog and creates its controls as children.
BuiltDialog BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate);

// The dialog-unit converter of a template's font.
gui::DialogUnits UnitsOf(const DialogTemplate& dialogTemplate);
// The font the dialog's texts are drawn in.
QFont TextFontOf(const DialogTemplate& dialogTemplate);

// A static text in a column one character wide, as a narrow static wraps it: its
// characters stacked from top to bottom, spread over the control's height.
class StackedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace plotwick
