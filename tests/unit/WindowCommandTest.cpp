#include <gtest/gtest.h>

#include <string>

#include "EngineTestUtil.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Trace.h"

namespace {

using desktop::FakeWindow;
using desktop::MOUSE_ABSOLUTE;
using desktop::MOUSE_LEFTDOWN;
using desktop::MOUSE_LEFTUP;
using desktop::MOUSE_MOVE;

struct WindowFixture : EngineFixture {
  // Windows from the top of the stacking order down.
  void Add(desktop::WindowId id, const std::string& title, desktop::Rect rect, bool iconic = false) {
    FakeWindow w;
    w.id = id;
    w.title = title;
    w.rect = rect;
    w.iconic = iconic;
    desk.Windows().push_back(w);
  }
  int Find(const char* title, int tl[2], int br[2]) { return FindWindowByTitle(desk, title, tl, br); }
};

TEST_F(WindowFixture, WindClkClicksTwoPixelsBelowTheMiddleOfTheTopEdge) {
  Add(1, "設定", {100, 50, 301, 400});
  trace::Capture traces;
  EXPECT_EQ(Run("WIND_CLK 設定"), 0);
  EXPECT_EQ(engine.m_runLog, "ウィンドウ[設定]を検索し、クリック\n");
  EXPECT_EQ(traces.Text(), "普通です200, 52をクリックします\n");
  const std::uint32_t f = MOUSE_MOVE | MOUSE_ABSOLUTE;
  EXPECT_EQ(desk.Events(), (std::vector<desktop::RecordedEvent>{Mouse(f, 200u * 65535 / 1920, 52u * 65535 / 1080),
                                                                Mouse(MOUSE_LEFTDOWN), Mouse(MOUSE_LEFTUP)}));
}

TEST_F(WindowFixture, WindMovesAndTracesTheMinimisedState) {
  Add(1, "Editor - notes", {-10, 20, 11, 40}, /*iconic=*/true);
  trace::Capture traces;
  EXPECT_EQ(Run("WIND notes"), 0);
  EXPECT_EQ(engine.m_runLog, "ウィンドウ[notes]を検索し、移動\n");
  EXPECT_EQ(traces.Text(), "最小化中です0, 22に移動します\n");
}

TEST_F(WindowFixture, TheLastMatchInEnumerationOrderWins) {
  Add(1, "abc top", {0, 0, 10, 10});
  Add(2, "xabcx", {100, 100, 200, 200});
  Add(3, "unrelated", {300, 300, 400, 400});
  int tl[2] = {-1, -1};
  int br[2] = {-1, -1};
  trace::Capture traces;
  ASSERT_EQ(Find("abc", tl, br), 1);
  EXPECT_EQ((std::vector<int>{tl[0], tl[1], br[0], br[1]}), (std::vector<int>{100, 100, 200, 200}));
  ASSERT_EQ(Find("", tl, br), 1);  // the empty text is in every title
  EXPECT_EQ(tl[0], 300);
}

struct TitleCase {
  std::string title;
  std::string search;
  bool found;
};

class TitleMatch : public WindowFixture, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleMatch, ContainsByWholeCharacters) {
  Add(7, GetParam().title, {1, 2, 3, 4});
  int tl[2] = {-1, -1};
  int br[2] = {-1, -1};
  trace::Capture traces;
  EXPECT_EQ(Find(GetParam().search.c_str(), tl, br), GetParam().found ? 1 : 0);
  if (!GetParam().found) {
    EXPECT_EQ(tl[0], -1);  // outputs untouched
    EXPECT_EQ(traces.Text(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleMatch,
    ::testing::Values(TitleCase{"xabcx", "abc", true}, TitleCase{"ABC", "abc", false}, TitleCase{"a bc", "abc", false},
                      TitleCase{"ア", "A", false}, TitleCase{"ア", "ア", true}, TitleCase{"", "", true},
                      TitleCase{"", "x", false},
                      TitleCase{std::string(120, 'x') + "needle" + std::string(24, 'y'), "needle", false},
                      TitleCase{std::string(90, 'x') + "needle", "needle", true},
                      TitleCase{std::string(94, 'x') + "needle", "needle", false}));

TEST_F(WindowFixture, UnreadableRectangleStillCountsAsFound) {
  Add(1, "gone", {1, 2, 3, 4});
  desk.Windows()[0].rectReadable = false;
  int tl[2] = {5, 5};
  int br[2] = {5, 5};
  trace::Capture traces;
  EXPECT_EQ(Find("gone", tl, br), 1);
  EXPECT_EQ(traces.Text(), "普通ですWINDOW位置の取得に失敗");
}

TEST_F(WindowFixture, ChecksLogEitherWay) {
  Add(1, "設定", {0, 0, 10, 10});
  trace::Capture traces;
  EXPECT_EQ(Run("CHK_WIND 設定"), 0);
  EXPECT_EQ(Run("CHK_NOWIND 設定"), -1);
  EXPECT_EQ(engine.m_runLog, "ウィンドウ[設定]を検索\nウィンドウ[設定]が無いことを検索\n");
  EXPECT_EQ(engine.m_errorText, "Find Window 設定");
}

TEST_F(WindowFixture, TitleIsTheLineWithoutKeywordAndOneByte) {
  Add(1, " lead", {0, 0, 10, 10});
  Add(2, "lead", {20, 20, 30, 30});
  trace::Capture traces;
  EXPECT_EQ(Run("WIND  lead"), 0);  // two spaces: the title keeps one
  EXPECT_EQ(desk.Events()[0].dx, 5u * 65535 / 1920);
  EXPECT_EQ(Run("WIND"), 0);  // the keyword alone: empty title, the last window
  EXPECT_EQ(desk.Events()[1].dx, 25u * 65535 / 1920);
}

}  // namespace
