#include "DialogBuilder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "AppIcon.h"

namespace plotwick {
namespace {

QString TextOf(const ControlTemplate& control) { return control.text ? gui::ToQString(control.text) : QString(); }

QWidget* CreateLabel(const ControlTemplate& control, QWidget* parent) {
  // A static a few times taller than wide holds a vertical text.
  const bool stacked = control.height >= 3 * control.width;
  QLabel* label = stacked ? new StackedLabel(parent) : new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(TextOf(control));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::Static:
      return CreateLabel(control, parent);
    case ControlKind::Icon: {
      auto* label = new QLabel(parent);
      label->setPixmap(AppIcon().pixmap(32, 32));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(TextOf(control), parent);
      button->setDefault((control.style & kStyleDefault) != 0);
      return button;
    }
    case ControlKind::GroupBox:
      return new QGroupBox(TextOf(control), parent);
    case ControlKind::RadioButton:
      return new QRadioButton(TextOf(control), parent);
    case ControlKind::DropDownList: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      return combo;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      // Digits only, as many as typed; a minus sign cannot be typed.
      if (control.style & kStyleDigitsOnly) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      return edit;
    }
    case ControlKind::ListView:
      return new QTableWidget(parent);
  }
  return nullptr;
}

// A drop-down list's template height is that of its open list; closed it is as high
// as an edit field.
constexpr int kClosedListHeight = 14;

}  // namespace

gui::DialogUnits UnitsOf(const DialogTemplate& dialogTemplate) {
  return gui::DialogUnits(gui::DialogFont(dialogTemplate.fontPoints));
}

QFont TextFontOf(const DialogTemplate& dialogTemplate) {
  // The templates were laid out for a font whose kana are narrower than the em-wide
  // kana of the fonts here; one point less keeps every text inside its control.
  return gui::DialogFont(dialogTemplate.fontPoints - 1);
}

BuiltDialog BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate) {
  const gui::DialogUnits units = UnitsOf(dialogTemplate);
  dialog.setFont(TextFontOf(dialogTemplate));
  dialog.setWindowTitle(gui::ToQString(dialogTemplate.caption));
  dialog.setFixedSize(units.X(dialogTemplate.width), units.Y(dialogTemplate.height));

  BuiltDialog built;
  QButtonGroup* radioGroup = nullptr;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    QWidget* widget = CreateControl(control, &dialog);
    const int height = control.kind == ControlKind::DropDownList ? kClosedListHeight : control.height;
    widget->setGeometry(units.Rect(control.x, control.y, control.width, height));
    widget->setVisible((control.style & kStyleHidden) == 0);
    widget->setEnabled((control.style & kStyleDisabled) == 0);
    widget->setProperty("controlId", control.id);
    if (control.id != kNoId) {
      widget->setObjectName(QString::number(control.id));
      built.controls[control.id] = widget;
    }
    // Radio buttons from one that starts a group up to the next group start are
    // exclusive among themselves only.
    if (control.style & kStyleGroup) radioGroup = nullptr;
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      if (!radioGroup) {
        radioGroup = new QButtonGroup(&dialog);
        radioGroup->setExclusive(true);
        built.radioGroups.push_back(radioGroup);
      }
      radioGroup->addButton(radio, control.id);
    }
  }
  return built;
}

void StackedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QString content = text();
  const int count = static_cast<int>(content.size());
  if (count == 0) return;
  const double step = static_cast<double>(height()) / count;
  for (int i = 0; i < count; ++i) {
    const QRectF cell(0.0, i * step, width(), step);
    painter.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, content.mid(i, 1));
  }
}

}  // namespace plotwick
