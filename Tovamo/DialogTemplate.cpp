#include "DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <algorithm>

#include "gui/GuiCommon.h"

namespace {

// The size an icon control takes: the platform's standard icon size.
constexpr int kIconPixels = 32;

QString ControlText(const char* cp932) {
  // Static texts break lines with CR LF; a label breaks them with LF alone.
  return gui::ToQString(cp932).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QWidget* CreateOne(QWidget& dialog, const ControlTemplate& control, const gui::DialogUnits& units,
                   const QIcon& icon) {
  const QRect rect = units.Rect(control.x, control.y, control.width, control.height);
  switch (control.kind) {
    case ControlKind::PushButton: {
      auto* button = new QPushButton(ControlText(control.text), &dialog);
      button->setDefault((control.style & kDefaultButton) != 0);
      button->setGeometry(rect);
      return button;
    }
    case ControlKind::StaticText: {
      auto* label = new QLabel(ControlText(control.text), &dialog);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(((control.style & kCentred) != 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
      label->setGeometry(rect);
      return label;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(ControlText(control.text), &dialog);
      if ((control.style & kDigitsOnly) != 0) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      edit->setGeometry(rect);
      return edit;
    }
    case ControlKind::ComboBox: {
      // The template's height is that of the open list; the closed box is as high as
      // its font needs, and the list shows as many items as fit below it.
      auto* combo = new QComboBox(&dialog);
      const int fieldHeight = combo->sizeHint().height();
      combo->setGeometry(rect.x(), rect.y(), rect.width(), fieldHeight);
      const int itemHeight = std::max(1, combo->fontMetrics().height());
      combo->setMaxVisibleItems(std::max(1, (rect.height() - fieldHeight) / itemHeight));
      return combo;
    }
    case ControlKind::CheckBox: {
      auto* check = new QCheckBox(ControlText(control.text), &dialog);
      // The usual gap between box and text; the style's wider one would cut the last
      // character of texts that fill their control.
      check->setStyleSheet(QStringLiteral("QCheckBox { spacing: 4px; }"));
      check->setGeometry(rect);
      return check;
    }
    case ControlKind::MultiEdit: {
      auto* edit = new QPlainTextEdit(&dialog);
      edit->setPlainText(ControlText(control.text));
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      // In a dialog, Tab moves to the next control.
      edit->setTabChangesFocus(true);
      edit->setGeometry(rect);
      return edit;
    }
    case ControlKind::Icon: {
      auto* label = new QLabel(&dialog);
      label->setPixmap(icon.pixmap(kIconPixels, kIconPixels));
      label->setGeometry(rect.x(), rect.y(), kIconPixels, kIconPixels);
      return label;
    }
  }
  return nullptr;
}

}  // namespace

void CreateControls(QWidget& dialog, std::span<const ControlTemplate> controls, const gui::DialogUnits& units,
                    const QIcon& icon) {
  for (const ControlTemplate& control : controls) {
    QWidget* widget = CreateOne(dialog, control, units, icon);
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setProperty(kControlIdProperty, control.id);
    if ((control.style & kDisabled) != 0) widget->setEnabled(false);
    // Hidden before the dialog is first shown, so showing the dialog leaves them hidden.
    if ((control.style & kHidden) != 0) widget->setVisible(false);
  }
}

QWidget* FindControl(const QWidget& dialog, int id) {
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant value = child->property(kControlIdProperty);
    if (value.isValid() && value.toInt() == id) return child;
  }
  return nullptr;
}

void SetDialogSize(QWidget& dialog, int width, int height, const gui::DialogUnits& units) {
  const QSize size(units.X(width), units.Y(height));
  dialog.setFixedSize(size);
}

void CentreOnScreen(QWidget& dialog) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    dialog.move(area.x() + (area.width() - dialog.width()) / 2, area.y() + (area.height() - dialog.height()) / 2);
  }
}
