// Builds a Qt dialog from its table (gui/DialogTemplate.h): caption, font and fixed
// size, and each control at its place in dialog units of the dialog's font, with its
// text and styles. Every control carries its id in the property "controlId"; one with
// an id also has the id as its objectName, so that code and tests find it.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <map>
#include <vector>

#include "gui/DialogTemplate.h"
#include "gui/GuiCommon.h"

class QButtonGroup;
class QDialog;
class QIcon;

namespace gui {

// The property that holds a control's id.
inline constexpr char kControlIdProperty[] = "controlId";

struct BuiltDialog {
  std::map<int, QWidget*> controls;        // by id; controls without an id are not here
  std::vector<QButtonGroup*> radioGroups;  // in template order

  // The control with the id, or null.
  QWidget* Control(int id) const;
};

// Sets caption, font and fixed size of dialog and creates its controls as children in
// template order, which is also the order of the focus chain. Icon controls show icon.
BuiltDialog BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const QIcon& icon);

// The first direct child with the id, or null.
QWidget* FindControl(const QWidget& dialog, int id);

// The dialog-unit converter of a template's font.
DialogUnits UnitsOf(const DialogTemplate& dialogTemplate);

// Where a window of frameSize goes: centred on over (a parent window, or the screen's
// work area), then moved so that it lies inside area; one larger than area keeps its
// top-left corner, and so its caption, on the screen.
QPoint PlaceWithin(const QSize& frameSize, const QRect& over, const QRect& area);
// Moves dialog there on the screen it is on: centred over parent, or on the screen
// when parent is null.
void PlaceOnScreen(QWidget& dialog, const QWidget* parent);

// A static text in a column one character wide, as a narrow static wraps it: its
// characters stacked from top to bottom, spread over the control's height.
class StackedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace gui
