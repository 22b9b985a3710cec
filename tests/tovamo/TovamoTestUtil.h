// Shared by the window's tests: a scratch working folder, texts written in UTF-8 and
// compared as the program's CP932, and a dialog whose message boxes never block.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TovamoDlg.h"
#include "desktop/MemoryDesktop.h"
#include "gui/GuiCommon.h"
#include "sjis/Sjis.h"
#include "support/ScratchFolder.h"

// Test sources stay UTF-8 (Qt's headers do not compile to CP932); the program's texts
// are CP932, so expected texts go through here.
inline std::string J(const std::string& utf8) { return sjis::FromUtf8(utf8); }
inline std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }

// A fresh folder that is the current directory while it lives, as the working folder
// is for the program: scripts are opened by bare name.
class WorkFolder {
 public:
  // Writes a file; its text is given in UTF-8 and stored as CP932.
  void Write(const std::string& name, const std::string& utf8) const { folder_.WriteText(name, utf8); }
  void Remove(const std::string& name) const { std::filesystem::remove(folder_.File(name)); }
  std::string Path() const { return folder_.Path(); }

 private:
  test::ScratchFolder folder_;
  test::CurrentFolder current_{folder_.Path()};
};

// True while a key or mouse button that the recorded input pressed is still down.
inline bool AnythingHeld(const std::vector<desktop::RecordedEvent>& events) {
  std::vector<std::uint32_t> keys;
  int left = 0;
  int right = 0;
  for (const desktop::RecordedEvent& e : events) {
    if (e.kind == desktop::RecordedEvent::Key) {
      if (!e.up) {
        keys.push_back(e.flags);
      } else {
        std::erase(keys, e.flags);
      }
    } else if (e.kind == desktop::RecordedEvent::Mouse) {
      if (e.flags & desktop::MOUSE_LEFTDOWN) left = 1;
      if (e.flags & desktop::MOUSE_LEFTUP) left = 0;
      if (e.flags & desktop::MOUSE_RIGHTDOWN) right = 1;
      if (e.flags & desktop::MOUSE_RIGHTUP) right = 0;
    }
  }
  return !keys.empty() || left != 0 || right != 0;
}

// The memory desktop, telling the test each time the engine polls the stop key, which
// it does before every script line.
class PollingDesktop : public desktop::MemoryDesktop {
 public:
  std::function<void()> onPoll;
  bool IsKeyDown(std::uint8_t vk) override {
    if (onPoll) onPoll();
    return MemoryDesktop::IsKeyDown(vk);
  }
};

// Watches the dialog and its message boxes. The timeline (UTF-8) holds, in order:
// "minimised" / "normal" when the window's state changes, "line" when a script line is
// about to run ("line while shown" if the window is not minimised then), and
// "message: <text>" for each message box ("+held" appended when the scripts' keys or
// buttons are still down at that moment).
class DialogFixture : public ::testing::Test, public QObject {
 protected:
  void SetUp() override {
    previousHandler_ = gui::SetMessageHandler([this](QWidget* parent, const QString& caption, const QString& text) {
      EXPECT_EQ(parent, dialog.get());
      EXPECT_EQ(caption, QStringLiteral("Tovamo"));
      std::string entry = "message: " + text.toStdString();
      if (AnythingHeld(desk.Events())) entry += " +held";
      timeline.push_back(entry);
    });
    desk.onPoll = [this] { timeline.push_back(dialog && dialog->isMinimized() ? "line" : "line while shown"); };
  }
  void TearDown() override {
    dialog.reset();
    gui::SetMessageHandler(previousHandler_);
  }

  // Opens the window on the folder, as the program does at start-up.
  void Open() {
    dialog = std::make_unique<CTovamoDlg>(desk, folder.Path());
    dialog->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog.get() && event->type() == QEvent::WindowStateChange) {
      timeline.push_back(dialog->isMinimized() ? "minimised" : "normal");
    }
    return false;
  }

  WorkFolder folder;
  PollingDesktop desk;
  std::unique_ptr<CTovamoDlg> dialog;
  std::vector<std::string> timeline;

 private:
  gui::MessageHandler previousHandler_;
};
