// What the two Qt programs share: text conversion at the widget edge, dialog-unit
// geometry, and a seam for modal message boxes and file dialogs that tests answer.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>
#include <string>

class QApplication;
class QIcon;
class QWidget;

namespace gui {

// What both programs set up once their application object exists: name and icon,
// and Qt's own Japanese translations whatever the locale, so that the dialogs Qt
// draws (file dialogs, the standard buttons) speak the programs' language.
void SetUpApplication(QApplication& app, const QString& name, const QIcon& icon);

// Paths at the widget edge, one rule in both programs: a file is opened by the file
// system's name, as a file dialog gave it or a folder listing returned it, never by a
// converted form; the name's CP932 form (sjis::FileNameForDisplay) is only shown.
std::string FileSystemName(const QString& path);
QString FileNameText(const std::string& fileName);

// CP932 bytes <-> widget text.
QString ToQString(const std::string& cp932);
std::string FromQString(const QString& text);

// The dialogs' font: a Japanese UI font at the given size in points.
QFont DialogFont(int points = 9);

// Converts dialog units to pixels from the font's average character width and
// height: x * width / 4, y * height / 8.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }

 private:
  int baseWidth_;
  int baseHeight_;
};

// A modal message box with an OK button and the exclamation icon, captioned with
// the program's name. Tests install a handler that sees (and dismisses) it instead.
using MessageHandler = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
void ShowMessage(QWidget* parent, const QString& caption, const QString& text);
// Installs handler (an empty one restores the real message box); returns the old one.
MessageHandler SetMessageHandler(MessageHandler handler);

// File dialogs: return the chosen path, or an empty string when cancelled. Tests
// install a handler that answers instead.
enum class FileDialogMode { Open, Save };
using FileDialogHandler =
    std::function<QString(QWidget* parent, FileDialogMode mode, const QString& filter, const QString& defaultSuffix)>;
QString AskFileName(QWidget* parent, FileDialogMode mode, const QString& filter, const QString& defaultSuffix);
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

}  // namespace gui
