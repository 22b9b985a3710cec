#include "gui/GuiCommon.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <utility>

#include "sjis/Sjis.h"

namespace gui {

QString ToQString(const std::string& cp932) { return QString::fromStdString(sjis::ToUtf8(cp932)); }

std::string FromQString(const QString& text) { return sjis::FromUtf8(text.toStdString()); }

QFont DialogFont(int points) {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width of the 52 Latin letters, rounded, and the font's line height.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseWidth_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  baseHeight_ = metrics.height();
}

int DialogUnits::X(int units) const { return units * baseWidth_ / 4; }
int DialogUnits::Y(int units) const { return units * baseHeight_ / 8; }
QRect DialogUnits::Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }

namespace {
MessageHandler& messageHandler() {
  static MessageHandler handler;
  return handler;
}
FileDialogHandler& fileDialogHandler() {
  static FileDialogHandler handler;
  return handler;
}
}  // namespace

void ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  if (messageHandler()) {
    messageHandler()(parent, caption, text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
  // A short text makes a box so narrow that the window manager cuts its caption;
  // a spacer in its grid keeps it wide enough.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(280, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
  box.exec();
}

MessageHandler SetMessageHandler(MessageHandler handler) { return std::exchange(messageHandler(), std::move(handler)); }

QString AskFileName(QWidget* parent, FileDialogMode mode, const QString& filter, const QString& defaultSuffix) {
  if (fileDialogHandler()) return fileDialogHandler()(parent, mode, filter, defaultSuffix);
  QFileDialog dialog(parent, QString(), QDir::currentPath(), filter);
  dialog.setAcceptMode(mode == FileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(mode == FileDialogMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(defaultSuffix);
  // Replacing an existing file is not asked about, as before.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  return std::exchange(fileDialogHandler(), std::move(handler));
}

}  // namespace gui
