#include "gui/GuiCommon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRawFont>
#include <QSpacerItem>
#include <QTranslator>
#include <cmath>
#include <cstdint>
#include <utility>

#include "sjis/Sjis.h"
#include "sjis/TextFile.h"

namespace gui {

void SetUpApplication(QApplication& app, const QString& name, const QIcon& icon) {
  QApplication::setApplicationName(name);
  QApplication::setWindowIcon(icon);
  // The programs are Japanese on any locale; Qt would pick its texts by the locale.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

QString ToQString(const std::string& cp932) { return QString::fromStdString(sjis::ToUtf8(cp932)); }

std::string FileSystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FileNameText(const std::string& fileName) { return ToQString(sjis::FileNameForDisplay(fileName)); }

std::string FromQString(const QString& text) { return sjis::FromUtf8(text.toStdString()); }

QFont DialogFont(int points) {
  // The Japanese Windows UI fonts are as high as their em, ascent and descent
  // together. IPA P Gothic has their metrics; the CJK fonts that Qt would pick
  // otherwise are half as high again, which makes every dialog that much taller.
  QFont font(QStringLiteral("IPAPGothic"));
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points);
  return font;
}

namespace {

// The font's ascent plus descent in pixels, as its horizontal header gives them.
// Qt's own ascent and descent take the larger of those and the OS/2 table's
// clipping values, which for IPA P Gothic add a pixel that the font's design lacks.
int FontHeight(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray hhea = raw.isValid() ? raw.fontTable("hhea") : QByteArray();
  if (hhea.size() >= 8 && raw.unitsPerEm() > 0) {
    const auto be16 = [&hhea](int at) {
      return static_cast<std::int16_t>((static_cast<unsigned char>(hhea[at]) << 8) |
                                       static_cast<unsigned char>(hhea[at + 1]));
    };
    const double units = static_cast<double>(be16(4)) - static_cast<double>(be16(6));
    return static_cast<int>(std::lround(units * raw.pixelSize() / raw.unitsPerEm()));
  }
  const QFontMetricsF metrics(font);
  return static_cast<int>(std::lround(metrics.ascent() + metrics.descent()));
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // As the Windows dialog manager computes them: the average width of the 52 Latin
  // letters, rounded, and the font's height (ascent plus descent, no line gap).
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseWidth_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  baseHeight_ = FontHeight(font);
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
