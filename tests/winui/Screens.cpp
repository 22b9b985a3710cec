// winui-screens.exe: puts tovamo.exe or plotwick.exe into the state that the README's
// pictures show, prints "ready WxH+X+Y" (the window to take), waits until the file
// named by the second argument exists, then ends the program. Not a test:
// scripts/windows-screenshots.sh takes the pictures.
#include <cstdio>
#include <string>
#include <thread>

#include "DriveWindows.h"

using namespace winui::test;

namespace {

constexpr int kStart = 1000, kRunInOrder = 1006, kAddStep = 1001;

// Says where the window to take is, then waits.
void Ready(HWND shown, const std::wstring& doneFile) {
  RECT rect{};
  GetWindowRect(shown, &rect);
  std::printf("ready %ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top);
  std::fflush(stdout);
  WaitUntil([&] { return GetFileAttributesW(doneFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 120s);
}

void AnswerMessage(const Program& program, HWND window) {
  if (const HWND box = WaitForDialog(program.Id(), L"Tovamo", 30s, window)) {
    Click(box, IDOK);
    WaitUntilGone(box);
  }
}

int ShowTovamo(const std::wstring& doneFile) {
  TempFolder folder;
  folder.Write(W("ログイン.dat"), Cp932("; ログイン画面\r\nMOV 200,150\r\nWAIT 100\r\nCHK_NOWIND エラー\r\n"));
  folder.Write(L"open-settings.dat", "MOV 400,300\r\nWAIT 50\r\n");
  folder.Write(L"save.dat", "OPE_ON CTRL\r\nOPE_OFF CTRL\r\nWAIT 20\r\n");
  Program tovamo(TOVAMO_EXE, folder.Path());
  const HWND window = WaitForDialog(tovamo.Id(), L"Tovamo");
  if (window == nullptr) return 1;
  Click(window, kRunInOrder);
  Click(window, kStart);
  AnswerMessage(tovamo, window);
  Ready(window, doneFile);
  Click(window, IDCANCEL);
  return tovamo.Wait() == 0 ? 0 : 1;
}

// Opens the step dialog, fills it with fill and, unless keepOpen, presses OK.
HWND StepDialog(const Program& program, HWND window, void (*fill)(HWND), bool keepOpen = false) {
  Click(window, kAddStep);
  const HWND dialog = WaitForDialog(program.Id(), L"Dialog");
  if (dialog == nullptr) return nullptr;
  fill(dialog);
  if (!keepOpen) {
    Click(dialog, IDOK);
    WaitUntilGone(dialog);
  }
  return dialog;
}

int ShowPlotwick(const std::wstring& doneFile, bool stepDialog) {
  TempFolder folder;
  Program plotwick(PLOTWICK_EXE, folder.Path());
  const HWND window = WaitForDialog(plotwick.Id(), W("テストケースの編集"));
  if (window == nullptr) return 1;
  StepDialog(plotwick, window, [](HWND d) {
    SetItemText(d, 1003, L"120");
    SetItemText(d, 1004, L"45");
    SendDlgItemMessageW(d, 1011, CB_SETCURSEL, 1, 0);
    SetItemText(d, 1021, L"500");
    SetItemText(d, 1023, W("ログインボタン"));
  });
  StepDialog(plotwick, window, [](HWND d) {
    Click(d, 1012);
    SetItemText(d, 1008, L"tester");
    SetItemText(d, 1021, L"200");
    SetItemText(d, 1023, W("ユーザー名"));
  });
  StepDialog(plotwick, window, [](HWND d) {
    Click(d, 1024);
    SendDlgItemMessageW(d, 1025, CB_SETCURSEL, 5, 0);
    Click(d, 1017);
    SetItemText(d, 1018, W("設定"));
    SendDlgItemMessageW(d, 1020, CB_SETCURSEL, 1, 0);
    SetItemText(d, 1021, L"1000");
    SetItemText(d, 1023, W("設定画面が開く"));
  });
  HWND open = nullptr;
  if (stepDialog) {
    open = StepDialog(
        plotwick, window,
        [](HWND d) {
          Click(d, 1007);
          SetItemText(d, 1005, L"3");
          SendDlgItemMessageW(d, 1011, CB_SETCURSEL, 1, 0);
          Click(d, 1016);
          SetItemText(d, 1015, L"4");
          SendDlgItemMessageW(d, 1020, CB_SETCURSEL, 1, 0);
          SetItemText(d, 1021, L"300");
          SetItemText(d, 1022, L"100");
          SetItemText(d, 1023, W("保存アイコンをクリック"));
        },
        true);
  }
  Ready(open != nullptr ? open : window, doneFile);
  if (open != nullptr) {
    Click(open, IDCANCEL);
    WaitUntilGone(open);
  }
  Click(window, IDCANCEL);
  return plotwick.Wait() == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: winui-screens.exe tovamo|plotwick|plotwick-step DONE-FILE\n", stderr);
    return 2;
  }
  const std::wstring what = argv[1];
  if (what == L"tovamo") return ShowTovamo(argv[2]);
  return ShowPlotwick(argv[2], what == L"plotwick-step");
}
