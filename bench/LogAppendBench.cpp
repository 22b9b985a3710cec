// The Tovamo window's log box holding ten megabytes of log: how long one more block
// takes to append (the slowest of 5, with a repaint between them, as the window does
// them). A day of repeated runs grows the log that far, and each append must stay
// quick (about 20 ms) for the window to stay usable. Runs on Qt's offscreen platform.
#include <QApplication>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Resource.h"
#include "TovamoDlg.h"
#include "desktop/MemoryDesktop.h"
#include "gui/DialogBuilder.h"
#include "sjis/Sjis.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  desktop::MemoryDesktop desk;
  CTovamoDlg dialog(desk, "/nonexistent");  // no script list needed
  dialog.show();
  auto* log = static_cast<QPlainTextEdit*>(gui::FindControl(dialog, IDC_LOG));

  // The ten megabytes are put in directly: how they got there does not matter here.
  const QString line = QString::fromUtf8("(1234,567) へ移動\n");
  const std::size_t lineBytes = sjis::FromUtf8("(1234,567) へ移動\r\n").size();
  const std::size_t lines = 10u * 1024 * 1024 / lineBytes + 1;
  log->setPlainText(line.repeated(static_cast<qsizetype>(lines)));
  QApplication::processEvents();

  const std::string block = sjis::FromUtf8("-----a.dat実行開始-----\nクリック\n-----a.dat実行完了-----\n");
  std::chrono::steady_clock::duration slowest{};
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    dialog.AppendToLog(block);
    slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    QApplication::processEvents();
  }
  std::printf("log of %zu bytes: slowest of 5 appends %.2f ms (budget 20 ms)\n", lines * lineBytes,
              std::chrono::duration<double, std::milli>(slowest).count());
  return 0;
}
