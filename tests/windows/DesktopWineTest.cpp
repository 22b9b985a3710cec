// The Win32 desktop backend and the engine on a real (Wine) desktop: what reaches the
// probe window, what the window finder sees, what the capture reads, the stop key.
// Sources are UTF-8; script texts are converted to CP932 where the engine wants them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "WineTestSupport.h"
#include "desktop/Desktop.h"
#include "desktop/TemplateMatcher.h"
#include "desktop/Win32Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"
#include "support/Bitmap.h"

namespace {

using winetest::Probe;
using winetest::ProbeOptions;

class WineDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    desk_ = desktop::OpenWin32Desktop(error).release();
    ASSERT_NE(desk_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete desk_;
    desk_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(desk_, nullptr);
    width_ = desk_->GetSystemMetrics(desktop::SM_CXSCREEN);
    height_ = desk_->GetSystemMetrics(desktop::SM_CYSCREEN);
  }

  // Runs script lines (UTF-8) one by one on a fresh engine; the result of the first
  // line that fails, or 0. The run log (UTF-8) is kept in log_.
  int RunLines(const std::vector<std::string>& lines) {
    CEvent_Maker engine(*desk_, &matcher_);
    int result = 0;
    for (const std::string& line : lines) {
      result = engine.ExecuteLine(sjis::FromUtf8(line));
      if (result < 0) break;
    }
    log_ = sjis::ToUtf8(engine.m_runLog);
    error_ = sjis::ToUtf8(engine.m_errorText);
    winetest::Settle();
    return result < 0 ? result : 0;
  }

  static std::vector<std::string> Only(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const auto& line : lines)
      for (const auto& p : prefixes)
        if (line.rfind(p, 0) == 0) {
          out.push_back(line);
          break;
        }
    return out;
  }
  static std::string At(const char* what, int x, int y) {
    return std::string(what) + " " + std::to_string(x) + " " + std::to_string(y);
  }

  static desktop::Desktop* desk_;
  desktop::TemplateMatcher matcher_;
  int width_ = 0;
  int height_ = 0;
  std::string log_;
  std::string error_;
};
desktop::Desktop* WineDesktop::desk_ = nullptr;

ProbeOptions FullScreen(int width, int height) {
  ProbeOptions o;
  o.left = 0;
  o.top = 0;
  o.width = width;
  o.height = height;
  o.titleUtf8 = "全画面プローブ";
  return o;
}

TEST_F(WineDesktop, PointerLandsOnTheExactPixelAndClicksThere) {
  Probe probe(FullScreen(width_, height_));
  ASSERT_TRUE(probe.Ready());
  // Corners, odd places and the last pixel: the normalised coordinates round
  // differently at each of them.
  const std::pair<int, int> targets[] = {
      {0, 0},     {1, 1},          {width_ - 1, height_ - 1}, {width_ / 2, height_ / 2},
      {123, 457}, {width_ - 2, 1}, {1, height_ - 2},          {641, 333}};
  for (const auto& [x, y] : targets) {
    ASSERT_EQ(RunLines({"MOV " + std::to_string(x) + "," + std::to_string(y), "CLK"}), 0);
    const auto lines = probe.Lines("ButtonUp");
    const auto buttons = Only(lines, {"ButtonDown", "ButtonUp"});
    EXPECT_EQ(buttons, (std::vector<std::string>{At("ButtonDown left", x, y), At("ButtonUp left", x, y)}))
        << "target " << x << "," << y;
    const auto motions = Only(lines, {"Motion"});
    if (!motions.empty()) {
      EXPECT_EQ(motions.back(), At("Motion", x, y));
    }
  }
}

TEST_F(WineDesktop, RightClickAndDragReachTheProbeWhereThePointerIs) {
  Probe probe(FullScreen(width_, height_));
  ASSERT_TRUE(probe.Ready());
  // As scripts do, a drag waits for each move to be taken in before it presses or drops
  // (Wine moves the pointer of a later button event asynchronously).
  ASSERT_EQ(RunLines({"MOV 300,200", "RCLICK", "MOV 410,250", "WAIT 50", "DRAG", "WAIT 50", "MOV 470,290", "WAIT 50",
                      "DROP"}),
            0);
  const auto buttons = Only(probe.Lines("ButtonUp left"), {"ButtonDown", "ButtonUp"});
  EXPECT_EQ(buttons, (std::vector<std::string>{At("ButtonDown right", 300, 200), At("ButtonUp right", 300, 200),
                                               At("ButtonDown left", 410, 250), At("ButtonUp left", 470, 290)}));
  EXPECT_EQ(log_,
            "(300,200) へ移動\n右クリック\n(410,250) へ移動\n50ms待つ\n左ボタン押す\n50ms待つ\n(470,290) へ移動\n"
            "50ms待つ\n左ボタン離す\n");
}

TEST_F(WineDesktop, TypedTextAndNamedKeysArriveAsTheirVirtualKeys) {
  ProbeOptions o;
  o.titleUtf8 = "キー入力プローブ";
  Probe probe(o);
  ASSERT_TRUE(probe.Ready());
  ASSERT_EQ(RunLines({"MOV 200,200", "CLK"}), 0);
  probe.Lines("ButtonUp");

  const struct {
    std::string line;
    std::vector<std::string> keys;  // KeyDown / KeyUp lines, in order
  } cases[] = {
      {"STR AZ09",
       {"KeyDown 0x41", "KeyUp 0x41", "KeyDown 0x5a", "KeyUp 0x5a", "KeyDown 0x30", "KeyUp 0x30", "KeyDown 0x39",
        "KeyUp 0x39"}},
      {"STR a b", {"KeyDown 0x20", "KeyUp 0x20"}},  // lower case is skipped, the space is typed
      {"STR -?!",
       {"KeyDown 0x6d", "KeyUp 0x6d", "KeyDown 0x10", "KeyDown 0x6f", "KeyUp 0x6f", "KeyUp 0x10", "KeyDown 0x10",
        "KeyDown 0x31", "KeyUp 0x31", "KeyUp 0x10"}},
      {"STR ,./", {"KeyDown 0x6c", "KeyUp 0x6c", "KeyDown 0x6e", "KeyUp 0x6e", "KeyDown 0x6f", "KeyUp 0x6f"}},
      {"STR 日本X", {"KeyDown 0x58", "KeyUp 0x58"}},  // both bytes of each Japanese character are skipped
      {"OPE RET", {"KeyDown 0x0d", "KeyUp 0x0d"}},
      {"OPE ESC UP", {"KeyDown 0x26", "KeyUp 0x26"}},  // the first name of the table found wins
      {"OPE BS", {"KeyDown 0x08", "KeyUp 0x08"}},
      {"OPE DEL", {"KeyDown 0x2e", "KeyUp 0x2e"}},
      {"OPE_ON CTRL", {"KeyDown 0x11"}},
      {"OPE_OFF CTRL", {"KeyUp 0x11"}},
      {"OPE_ON ALT", {"KeyDown 0x12"}},
      {"OPE_OFF ALT", {"KeyUp 0x12"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunLines({c.line}), 0) << c.line;
    EXPECT_EQ(Only(probe.Lines(), {"KeyDown", "KeyUp"}), c.keys) << c.line;
  }

  // Letters arrive in lower case (no Shift is sent), and Ctrl held by OPE_ON makes a
  // control character of the next letter.
  ASSERT_EQ(RunLines({"STR HI", "OPE_ON CTRL", "STR A", "OPE_OFF CTRL"}), 0);
  EXPECT_EQ(Only(probe.Lines(), {"Char"}), (std::vector<std::string>{"Char 0x68", "Char 0x69", "Char 0x01"}));
}

// TXT sends characters, not keys: the window gets each as a character message (its
// UTF-16 code), upper case and signs without Shift, Japanese as it is.
TEST_F(WineDesktop, ExactTextArrivesAsTheCharactersWritten) {
  ProbeOptions o;
  o.titleUtf8 = "文字入力プローブ";
  Probe probe(o);
  ASSERT_TRUE(probe.Ready());
  ASSERT_EQ(RunLines({"MOV 200,200", "CLK"}), 0);
  probe.Lines("ButtonUp");

  const struct {
    std::u16string typed;
    std::string line;  // UTF-8
  } cases[] = {
      {u"Hello, World! @;:[]", "TXT Hello, World! @;:[]"},
      {u"山田太郎", "TXT 山田太郎"},
      {u"ｱｲｳ~\\", "TXT ｱｲｳ~\\"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunLines({c.line}), 0) << c.line;
    std::vector<std::string> expected;
    for (const char16_t unit : c.typed) {
      char text[32];
      std::snprintf(text, sizeof text, "Char 0x%02x", static_cast<unsigned>(unit));
      expected.push_back(text);
    }
    const std::vector<std::string> lines = probe.Lines();
    EXPECT_EQ(Only(lines, {"Char"}), expected) << c.line;
    EXPECT_EQ(Only(lines, {"KeyDown 0x10", "KeyDown 0x11", "KeyDown 0x12"}), std::vector<std::string>{})
        << "no modifier goes with the text: " << c.line;
    EXPECT_EQ(log_, "文字列入力(そのまま):" + c.line.substr(4) + "\n");
  }
}

TEST_F(WineDesktop, WindowsAreFoundByJapaneseTitlesIconicAndHiddenIncluded) {
  ProbeOptions normal;
  normal.left = 150;
  normal.top = 120;
  normal.width = 300;
  normal.height = 200;
  normal.titleUtf8 = "設定 - テスト対象";
  ProbeOptions iconic;
  iconic.titleUtf8 = "最小化したウィンドウ";
  iconic.show = "iconic";
  iconic.frame = true;
  ProbeOptions hidden;
  hidden.titleUtf8 = "隠れたウィンドウ";
  hidden.show = "hidden";
  Probe a(normal), b(iconic), c(hidden);
  ASSERT_TRUE(a.Ready() && b.Ready() && c.Ready());

  const struct {
    std::string title;
    bool found;
    std::string state;
  } cases[] = {
      {"設定", true, "普通です"},   {"テスト対象", true, "普通です"},    {"最小化した", true, "最小化中です"},
      {"隠れた", true, "普通です"}, {"存在しないウィンドウ", false, ""}, {"定 -", true, "普通です"},
  };
  for (const auto& k : cases) {
    int topLeft[2] = {-7, -7};
    int bottomRight[2] = {-7, -7};
    trace::Capture traces;
    const std::string title = sjis::FromUtf8(k.title);
    EXPECT_EQ(FindWindowByTitle(*desk_, title.c_str(), topLeft, bottomRight), k.found ? 1 : 0) << k.title;
    EXPECT_EQ(sjis::ToUtf8(traces.Text()), k.state) << k.title;
    if (!k.found) {
      EXPECT_EQ(topLeft[0], -7) << "outputs stay untouched";
    }
  }
  int topLeft[2] = {};
  int bottomRight[2] = {};
  const std::string title = sjis::FromUtf8("設定");
  ASSERT_EQ(FindWindowByTitle(*desk_, title.c_str(), topLeft, bottomRight), 1);
  EXPECT_EQ((std::vector<int>{topLeft[0], topLeft[1], bottomRight[0], bottomRight[1]}),
            (std::vector<int>{150, 120, 450, 320}));

  // The script commands: checks, and a click at the middle of the top edge + 2.
  EXPECT_EQ(RunLines({"CHK_WIND 最小化した", "CHK_WIND 隠れた", "CHK_NOWIND 存在しないウィンドウ"}), 0) << error_;
  EXPECT_EQ(RunLines({"CHK_NOWIND 隠れた"}), -1);
  EXPECT_EQ(RunLines({"CHK_WIND 存在しないウィンドウ"}), -1);
  ASSERT_EQ(RunLines({"WIND_CLK テスト対象"}), 0) << error_;
  EXPECT_EQ(Only(a.Lines("ButtonUp"), {"ButtonDown", "ButtonUp"}),
            (std::vector<std::string>{At("ButtonDown left", 300, 122), At("ButtonUp left", 300, 122)}));
}

TEST_F(WineDesktop, TitlesAreCutAt99BytesNeverInsideACharacter) {
  std::string kanji;
  for (int i = 0; i < 49; ++i) kanji += "漢";
  ProbeOptions o;
  o.show = "hidden";
  o.titleUtf8 = kanji + "字字";  // 49 characters fill 98 bytes; the 50th would end at byte 100
  Probe wide(o);
  o.titleUtf8 = std::string(99, 'a') + "b";
  Probe ascii(o);
  ASSERT_TRUE(wide.Ready() && ascii.Ready());
  const struct {
    std::string title;
    int found;
  } cases[] = {{kanji, 1}, {kanji + "字", 0}, {std::string(99, 'a'), 1}, {std::string(99, 'a') + "b", 0}};
  for (const auto& k : cases) {
    int topLeft[2], bottomRight[2];
    trace::Capture quiet;
    const std::string title = sjis::FromUtf8(k.title);
    EXPECT_EQ(FindWindowByTitle(*desk_, title.c_str(), topLeft, bottomRight), k.found) << k.title.size();
  }
}

TEST_F(WineDesktop, CaptureReadsTheScreenTopRowFirstAndBlackOutsideIt) {
  ProbeOptions o = FullScreen(width_, height_);
  o.fill = "336699";
  Probe probe(o);
  ASSERT_TRUE(probe.Ready());
  winetest::Settle();
  desktop::Image image;
  // Straddles the bottom-right corner: the part beyond the screen is black.
  ASSERT_TRUE(desk_->CaptureScreen(width_ - 10, height_ - 6, 20, 12, image));
  ASSERT_EQ(image.width, 20);
  ASSERT_EQ(image.height, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      const std::uint8_t* p = image.Row(y) + x * 3;
      const bool inside = x < 10 && y < 6;
      const std::vector<int> bgr{p[0], p[1], p[2]};
      EXPECT_EQ(bgr, inside ? (std::vector<int>{0x99, 0x66, 0x33}) : (std::vector<int>{0, 0, 0})) << x << "," << y;
    }
  }
  EXPECT_FALSE(desk_->CaptureScreen(0, 0, 0, 5, image));
}

unsigned Pattern(int x, int y) {
  // No two rows or columns alike, and far from the probe's white background.
  return static_cast<unsigned>(((x * 37 + y * 11) & 0xFF) << 16 | ((x * y + 7) & 0xFF) << 8 | ((y * 53) & 0x7F));
}

TEST_F(WineDesktop, ImageCommandsFindTheBitmapTheProbePaints) {
  winetest::TempDir dir;
  dir.MakeFolder("Images");
  const std::string bmp = dir.Write("Images\\1.bmp", test::Bitmap24(24, 16, Pattern));
  dir.Write("Images\\2.bmp", test::Bitmap24(8, 8, [](int, int) { return 0x00FF00u; }));
  ProbeOptions o;
  o.left = 200;
  o.top = 150;
  o.width = 300;
  o.height = 200;
  o.bitmap = bmp;
  o.bitmapX = 37;
  o.bitmapY = 51;
  Probe probe(o);
  ASSERT_TRUE(probe.Ready());
  winetest::Settle();

  int clk = 0, checks = 0, missing = 0;
  {
    winetest::CurrentFolder folder(dir.Path());
    // The template's top-left corner is at (237, 201); its centre at (249, 209).
    clk = RunLines({"IMG_CLK_F 1,0,0,9999,9999,90.0"});
    checks = RunLines({"CHK_IMG 1,0,0,9999,9999,99.9", "CHK_NOIMG 2,0,0,9999,9999,90.0"});
    missing = RunLines({"IMG_F 2,0,0,9999,9999,90.0"});
  }

  EXPECT_EQ(clk, 0) << error_;
  EXPECT_EQ(Only(probe.Lines("ButtonUp"), {"ButtonDown", "ButtonUp"}),
            (std::vector<std::string>{At("ButtonDown left", 249, 209), At("ButtonUp left", 249, 209)}));
  EXPECT_EQ(checks, 0) << error_;
  EXPECT_EQ(missing, -1);
}

TEST_F(WineDesktop, TheRightCtrlKeyStopsARunBeforeItsNextLine) {
  winetest::TempDir dir;
  const std::string script = dir.Write("stop.dat", "MOV 10,10\r\nMOV 20,20\r\n");
  const auto run = [&] {
    CEvent_Maker engine(*desk_, &matcher_);
    trace::Capture quiet;
    EXPECT_TRUE(engine.LoadScript(sjis::FromUtf8(script).c_str()));
    return engine.RunScript();
  };
  winetest::PressCtrl(true, false);
  winetest::Settle();
  const int held = run();
  winetest::PressCtrl(true, true);
  winetest::Settle();
  EXPECT_EQ(held, 1);
  EXPECT_EQ(run(), 0);
  // The left Ctrl key is no stop key.
  winetest::PressCtrl(false, false);
  winetest::Settle();
  const int left = run();
  winetest::PressCtrl(false, true);
  EXPECT_EQ(left, 0);
}

}  // namespace
