// Across the two programs: test cases saved by the editor's core run through the
// headless runner on the private X display and do what their steps say.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "CrossRunX11.h"
#include "PlotwickTestUtil.h"
#include "plotwick/StepFile.h"
#include "sjis/Sjis.h"
#include "support/Bitmap.h"
#include "support/Process.h"

namespace plotwick {
namespace {

using test::Box;
using test::Picture;
using test::Point;
using RunResult = ::test::RunResult;  // out: UTF-8, as the runner prints its log blocks

// Every pixel differs from its neighbours in all three channels, so the picture
// matches only where it is.
Picture PatternPicture(int width, int height) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned h = static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u;
      picture.bgr.push_back(static_cast<std::uint8_t>(h >> 24));
      picture.bgr.push_back(static_cast<std::uint8_t>(h >> 16));
      picture.bgr.push_back(static_cast<std::uint8_t>(h >> 8));
    }
  }
  return picture;
}

// Pure primaries in stripes: correlates poorly with anything on the test's screen.
Picture StripesPicture(int width, int height) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        picture.bgr.push_back((x + 2 * y) % 3 == channel ? 255 : 0);
      }
    }
  }
  return picture;
}

// The picture as a 24-bit bitmap file.
void WriteBitmap(const std::string& path, const Picture& picture) {
  test::WriteBytes(path, ::test::Bitmap24(picture.width, picture.height, [&picture](int x, int y) {
                     const std::uint8_t* bgr = &picture.bgr[(static_cast<std::size_t>(y) * picture.width + x) * 3];
                     return std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
                   }));
}

// tovamo-run with the script's name, in the script's folder.
RunResult RunRunner(const std::string& folder, const std::string& script) {
  return ::test::RunProgram({TOVAMO_RUN_PATH, script}, {folder, {}, {}}, folder);
}

std::string Block(const std::string& lines) {
  return "-----case.dat実行開始-----\n" + lines + "-----case.dat実行完了-----\n";
}

std::string Moved(Point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") へ移動\n"; }

std::string Button(const char* kind, int button, Point p) {
  return std::string(kind) + " " + std::to_string(button) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

TestStep MoveStep(Point p, MouseAction action) {
  TestStep step;
  step.posX = p.x;
  step.posY = p.y;
  step.mouseAction = action;
  return step;
}

class CrossRun : public testing::Test {
 protected:
  static constexpr char kTitle[] = "Plotwick確認 窓";

  void SetUp() override {
    ASSERT_TRUE(window_.Ready()) << window_.Error();
    window_.Focus();
    inside_ = window_.Inside();
  }

  // A point of the window's inside, away from its picture.
  Point At(int dx, int dy) const { return {inside_.left + dx, inside_.top + dy}; }

  RunResult Run(const StepList& steps) {
    const std::string path = folder_.File("case.dat");
    EXPECT_TRUE(SaveStepFile(path, steps));
    RunResult result = RunRunner(folder_.Path(), "case.dat");
    if (HasFailure()) ADD_FAILURE() << "runner's trace:\n" << result.err;
    return result;
  }

  const Picture picture_ = PatternPicture(48, 32);
  test::TargetWindow window_{kTitle, Box{300, 200, 600, 400}, picture_, Point{400, 300}};
  Box inside_;
  test::TempFolder folder_;
};

TEST_F(CrossRun, MouseStepsMoveAndPressTheButtonsWhereTheStepsSay) {
  const Point p1 = At(50, 50), p2 = At(100, 60), p3 = At(150, 70), p4 = At(200, 80);
  StepList steps;
  TestStep first = MoveStep(p1, MouseAction::Move);
  first.wait1 = 300;
  steps.Append(first);
  steps.Append(MoveStep(p2, MouseAction::Click));
  steps.Append(MoveStep(p2, MouseAction::DoubleClick));
  steps.Append(MoveStep(p3, MouseAction::RightClick));
  steps.Append(MoveStep(p3, MouseAction::RightDoubleClick));
  steps.Append(MoveStep(p1, MouseAction::LeftPress));
  steps.Append(MoveStep(p4, MouseAction::LeftRelease));

  const auto started = std::chrono::steady_clock::now();
  const RunResult run = Run(steps);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Block(Moved(p1) + "300ms待つ\n" + Moved(p2) + "クリック\n" + Moved(p2) + "クリック\nクリック\n" +
                           Moved(p3) + "右クリック\n" + Moved(p3) + "右クリック\n右クリック\n" + Moved(p1) +
                           "左ボタン押す\n" + Moved(p4) + "左ボタン離す\n"));
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) {
    expected.push_back(Button("ButtonPress", 1, p2));
    expected.push_back(Button("ButtonRelease", 1, p2));
  }
  for (int i = 0; i < 3; ++i) {
    expected.push_back(Button("ButtonPress", 3, p3));
    expected.push_back(Button("ButtonRelease", 3, p3));
  }
  expected.push_back(Button("ButtonPress", 1, p1));
  expected.push_back(Button("ButtonRelease", 1, p4));
  EXPECT_EQ(window_.TakeInput(), expected);
  EXPECT_EQ(window_.Pointer(), p4);
}

TEST_F(CrossRun, KeyStepsTypeIntoTheFocusedWindow) {
  StepList steps;
  TestStep text;
  text.eventKind = EventKind::KeyText;
  text.eventText = "HELLO";
  steps.Append(text);
  for (int key : {5, 4}) {
    TestStep special;
    special.eventKind = EventKind::SpecialKey;
    special.specialKey = key;
    steps.Append(special);
  }
  const RunResult run = Run(steps);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Block("文字列入力:HELLO\nコマンド: RET\nコマンド: BS\n"));
  EXPECT_EQ(window_.TakeInput(), (std::vector<std::string>{"KeyPress h", "KeyPress e", "KeyPress l", "KeyPress l",
                                                           "KeyPress o", "KeyPress Return", "KeyPress BackSpace"}));
}

TEST_F(CrossRun, WindowStepsFindTheWindowByItsTitleAndCheckForWindows) {
  const std::string title = sjis::FromUtf8(kTitle);
  const std::string missing = sjis::FromUtf8("存在しない窓");
  StepList steps;
  TestStep none = MoveStep(At(20, 20), MouseAction::Move);
  none.checkKind = CheckKind::Title;
  none.checkShown = 0;
  none.checkText = missing;
  steps.Append(none);
  TestStep find;
  find.locationMode = LocationMode::TitleMatch;
  find.eventText = title;
  find.checkKind = CheckKind::Title;
  find.checkShown = 1;
  find.checkText = title;
  steps.Append(find);

  RunResult run = Run(steps);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Block(Moved(At(20, 20)) + "ウィンドウ[存在しない窓]が無いことを検索\n" +
                           "ウィンドウ[Plotwick確認 窓]を検索し、移動\nウィンドウ[Plotwick確認 窓]を検索\n"));
  // Two pixels below the middle of the window's top edge, its frame's or its inside's.
  const Point pointer = window_.Pointer();
  const Box frame = window_.Frame();
  const Point frameTop{frame.left + frame.width / 2, frame.top + 2};
  const Point insideTop{inside_.left + inside_.width / 2, inside_.top + 2};
  EXPECT_TRUE(pointer == frameTop || pointer == insideTop)
      << pointer.x << "," << pointer.y << " frame " << frameTop.x << "," << frameTop.y << " inside " << insideTop.x
      << "," << insideTop.y;

  // A check that fails ends the run with its error.
  TestStep shown = MoveStep(At(30, 30), MouseAction::Move);
  shown.checkKind = CheckKind::Title;
  shown.checkShown = 1;
  shown.checkText = missing;
  steps.Clear();
  steps.Append(shown);
  steps.Append(MoveStep(At(40, 40), MouseAction::Move));
  run = Run(steps);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Block(Moved(At(30, 30)) + "ウィンドウ[存在しない窓]を検索\n" +
                           "エラーが発生しました: Can't find Window 存在しない窓"));
  EXPECT_EQ(window_.Pointer(), At(30, 30));
}

TEST_F(CrossRun, ImageStepsFindThePictureOnTheScreenAndCheckForPictures) {
  std::filesystem::create_directory(folder_.File("Images"));
  WriteBitmap(folder_.File("Images/3.bmp"), picture_);
  WriteBitmap(folder_.File("Images/4.bmp"), StripesPicture(48, 32));
  StepList steps;
  TestStep none = MoveStep(At(20, 20), MouseAction::Move);
  none.checkKind = CheckKind::Image;
  none.checkShown = 0;
  none.checkText = "4";
  steps.Append(none);
  TestStep find;
  find.locationMode = LocationMode::ImageMatch;
  find.eventText = "3";
  find.checkKind = CheckKind::Image;
  find.checkShown = 1;
  find.checkText = "3";
  steps.Append(find);

  RunResult run = Run(steps);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Block(Moved(At(20, 20)) + "Images\\4.bmpが無いことを検索\n" + "Images\\3.bmpを検索し、移動\n" +
                           "Images\\3.bmpを検索\n"));
  const Point origin = window_.PictureOrigin();
  EXPECT_EQ(window_.Pointer(), (Point{origin.x + 24, origin.y + 16}));

  TestStep shown = MoveStep(At(30, 30), MouseAction::Move);
  shown.checkKind = CheckKind::Image;
  shown.checkShown = 1;
  shown.checkText = "4";
  steps.Clear();
  steps.Append(shown);
  steps.Append(MoveStep(At(40, 40), MouseAction::Move));
  run = Run(steps);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Block(Moved(At(30, 30)) + "Images\\4.bmpを検索\n" +
                           "エラーが発生しました: Can't find like Images\\4.bmp "));
  EXPECT_EQ(window_.Pointer(), At(30, 30));
}

}  // namespace
}  // namespace plotwick
