#include "gui/DialogBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMargins>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>

namespace gui {
namespace {

// The size an icon control takes: the platform's standard icon size.
constexpr int kIconPixels = 32;

// A drop-down list's template height is that of its open list; closed it is as high
// as an edit field.
constexpr int kClosedListHeight = 14;

QString TextOf(const ControlTemplate& control) {
  // Static texts break lines with CR LF; Qt's widgets break them with LF alone.
  return control.text ? ToQString(control.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : QString();
}

QWidget* CreateStatic(const ControlTemplate& control, QWidget* parent) {
  // A static a few times taller than wide holds a vertical text.
  const bool stacked = control.height >= 3 * control.width;
  QLabel* label = stacked ? new StackedLabel(parent) : new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(TextOf(control));
  label->setWordWrap(!stacked);
  label->setAlignment(((control.style & kStyleCentred) != 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  return label;
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
  if ((control.style & kStyleMultiLine) != 0) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlainText(TextOf(control));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // In a dialog, Tab moves to the next control.
    edit->setTabChangesFocus(true);
    return edit;
  }
  auto* edit = new QLineEdit(TextOf(control), parent);
  // Digits only, as many as typed; a minus sign cannot be typed.
  if ((control.style & kStyleDigitsOnly) != 0) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  }
  return edit;
}

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent, const QIcon& icon) {
  switch (control.controlClass) {
    case ControlClass::Static:
      return CreateStatic(control, parent);
    case ControlClass::Icon: {
      auto* label = new QLabel(parent);
      label->setPixmap(icon.pixmap(kIconPixels, kIconPixels));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlClass::PushButton: {
      auto* button = new QPushButton(TextOf(control), parent);
      button->setDefault((control.style & kStyleDefault) != 0);
      return button;
    }
    case ControlClass::GroupBox:
      return new QGroupBox(TextOf(control), parent);
    case ControlClass::RadioButton:
      return new QRadioButton(TextOf(control), parent);
    case ControlClass::CheckBox:
      return new QCheckBox(TextOf(control), parent);
    case ControlClass::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      return combo;
    }
    case ControlClass::Edit:
      return CreateEdit(control, parent);
    case ControlClass::ListView:
      return new QTableWidget(parent);
  }
  return nullptr;
}

QRect GeometryOf(const ControlTemplate& control, const DialogUnits& units) {
  switch (control.controlClass) {
    case ControlClass::ComboBox:
      return units.Rect(control.x, control.y, control.width, kClosedListHeight);
    case ControlClass::Icon:
      return QRect(units.X(control.x), units.Y(control.y), kIconPixels, kIconPixels);
    default:
      return units.Rect(control.x, control.y, control.width, control.height);
  }
}

// The open list shows as many items as fit into the template's height below the field.
void SetListHeight(QComboBox& combo, const ControlTemplate& control, const DialogUnits& units) {
  const int below = units.Y(control.height) - combo.height();
  combo.setMaxVisibleItems(std::max(1, below / std::max(1, combo.fontMetrics().height())));
}

}  // namespace

QWidget* BuiltDialog::Control(int id) const {
  const auto found = controls.find(id);
  return found == controls.end() ? nullptr : found->second;
}

DialogUnits UnitsOf(const DialogTemplate& dialogTemplate) { return DialogUnits(DialogFont(dialogTemplate.fontPoints)); }

BuiltDialog BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const QIcon& icon) {
  dialog.setFont(DialogFont(dialogTemplate.fontPoints));
  const DialogUnits units(dialog.font());
  dialog.setWindowTitle(ToQString(dialogTemplate.caption));
  dialog.setProperty(kControlIdProperty, dialogTemplate.id);
  dialog.setFixedSize(units.X(dialogTemplate.width), units.Y(dialogTemplate.height));

  BuiltDialog built;
  QButtonGroup* radioGroup = nullptr;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    QWidget* widget = CreateControl(control, &dialog, icon);
    widget->setGeometry(GeometryOf(control, units));
    if (auto* combo = qobject_cast<QComboBox*>(widget)) SetListHeight(*combo, control, units);
    widget->setProperty(kControlIdProperty, control.id);
    if ((control.style & kStyleDisabled) != 0) widget->setEnabled(false);
    // Hidden before the dialog is first shown, so showing the dialog leaves them hidden.
    if ((control.style & kStyleHidden) != 0) widget->setVisible(false);
    if (control.id != kNoId) {
      widget->setObjectName(QString::number(control.id));
      built.controls.emplace(control.id, widget);
    }
    // Radio buttons from one that starts a group up to the next group start are
    // exclusive among themselves only.
    if ((control.style & kStyleGroup) != 0) radioGroup = nullptr;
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

QWidget* FindControl(const QWidget& dialog, int id) {
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant value = child->property(kControlIdProperty);
    if (value.isValid() && value.toInt() == id) return child;
  }
  return nullptr;
}

QPoint PlaceWithin(const QSize& frameSize, const QRect& over, const QRect& area) {
  QPoint at(over.x() + (over.width() - frameSize.width()) / 2, over.y() + (over.height() - frameSize.height()) / 2);
  // Right and bottom edges first, so that a window larger than the area ends at its
  // top-left corner.
  at.setX(std::max(area.left(), std::min(at.x(), area.x() + area.width() - frameSize.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.y() + area.height() - frameSize.height())));
  return at;
}

void PlaceOnScreen(QWidget& dialog, const QWidget* parent) {
  const QScreen* screen = parent ? parent->screen() : dialog.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect over = parent ? parent->frameGeometry() : area;
  // The frame of a window not shown yet is not known; the owner's, drawn by the same
  // window manager, is the best guess.
  const QWidget* framed = dialog.isVisible() || !parent ? &dialog : parent;
  const QRect frame = framed->frameGeometry();
  const QRect client = framed->geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  const QPoint at = PlaceWithin(dialog.size().grownBy(margins), over, area);
  // move() places the frame's top-left corner.
  dialog.move(at);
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

}  // namespace gui
