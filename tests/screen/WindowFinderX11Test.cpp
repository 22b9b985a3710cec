// The window finder on a real X server with a window manager: titles in their various
// encodings, the stacking order, hidden and minimised windows, the frame's rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "XTestWindows.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"

namespace desktop {
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace desktop

namespace {

using xtest::TestWindow;

struct Finder : ::testing::Test {
  // One connection for all the tests: a new one would get the closed one's client slot
  // and so its window ids, which the window manager may still hold for the windows
  // of the test before (it then answered for them, now and then, on a loaded machine).
  static Display* Shared() {
    static xtest::DisplayPtr display{XOpenDisplay(nullptr)};
    return display.get();
  }
  std::unique_ptr<desktop::Desktop> desk;
  Display* d = nullptr;

  void SetUp() override {
    d = Shared();
    ASSERT_TRUE(d) << "no X display";
    std::string error;
    desk = desktop::OpenX11Desktop(error);
    ASSERT_TRUE(desk) << error;
    wm = xtest::WindowManagerRuns(d);
  }
  bool wm = false;  // a window manager runs: the test command also runs these without one

  // FindWindowByTitle's rectangle for a UTF-8 text, or nothing when it finds no window.
  std::optional<desktop::Rect> Find(const std::string& utf8) {
    const std::string title = sjis::FromUtf8(utf8);
    int tl[2] = {-1, -1};
    int br[2] = {-1, -1};
    if (FindWindowByTitle(*desk, title.c_str(), tl, br) != 1) return std::nullopt;
    return desktop::Rect{tl[0], tl[1], br[0], br[1]};
  }
  // The enumeration's entry for the window, when it is listed.
  std::optional<desktop::TopLevelWindow> Entry(Window w) {
    for (const desktop::TopLevelWindow& t : desk->EnumTopLevelWindows())
      if (t.id == w) return t;
    return std::nullopt;
  }
};

// How a title is put on the window, and what the finder must make of it (all UTF-8 here;
// the finder's side is CP932).
struct TitleCase {
  const char* name;
  const char* property;  // the property set on the window
  const char* type;      // its type; "COMPOUND_TEXT" is made by Xlib from UTF-8
  std::string bytes;     // the property's bytes (the text to encode for COMPOUND_TEXT)
  std::string title;     // the title the enumeration reports
  std::string search;    // a text searched for
  bool found;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class Titles : public Finder, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Titles, AreReadInTheirEncodingAndSearchedByWholeCharacters) {
  const TitleCase& c = GetParam();
  TestWindow window(d, 300, 200, 240, 120);
  if (std::string(c.type) == "COMPOUND_TEXT")
    window.SetCompoundTextName(c.bytes);
  else
    window.SetText(c.property, c.type, c.bytes);
  if (std::string(c.property) == "_NET_WM_NAME") window.SetText("WM_NAME", "STRING", "plain fallback name");
  ASSERT_TRUE(window.Map());

  const auto entry = Entry(window.id());
  ASSERT_TRUE(entry) << "the client, not its frame, stands for the window";
  EXPECT_EQ(entry->title, sjis::FromUtf8(c.title));
  trace::Capture traces;
  const auto rect = Find(c.search);
  EXPECT_EQ(rect.has_value(), c.found);
  if (c.found && rect) {
    EXPECT_EQ(*rect, window.FrameRect());
    EXPECT_EQ(traces.Text(), sjis::FromUtf8("普通です"));
  }
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string k150 = std::string(120, 'x') + "needle" + std::string(24, 'y');

INSTANTIATE_TEST_SUITE_P(
    Cases, Titles,
    ::testing::Values(
        // _NET_WM_NAME wins over WM_NAME; é has no CP932 form and becomes "?".
        TitleCase{"net_wm_name_japanese", "_NET_WM_NAME", "UTF8_STRING", "設定パネル - caf\xC3\xA9",
                  "設定パネル - caf?", "パネル", true},
        TitleCase{"net_wm_name_hides_wm_name", "_NET_WM_NAME", "UTF8_STRING", "visible", "visible", "plain", false},
        // Latin-1 × § é (octal escapes): × and § exist in CP932, é does not.
        TitleCase{"wm_name_latin1", "WM_NAME", "STRING", "5\3273 \2472 caf\351", "5×3 §2 caf?", "×3 §2 caf?", true},
        TitleCase{"wm_name_compound_text", "WM_NAME", "COMPOUND_TEXT", "日本語のタイトル abc", "日本語のタイトル abc",
                  "タイトル a", true},
        TitleCase{"wm_name_utf8", "WM_NAME", "UTF8_STRING", "ユーティーエフ", "ユーティーエフ", "ティー", true},
        // The second byte of ア is the code of A: no match may start there.
        TitleCase{"no_match_inside_a_character", "_NET_WM_NAME", "UTF8_STRING", "ア", "ア", "A", false},
        // Only the first 99 bytes take part.
        TitleCase{"text_at_byte_120_of_150", "_NET_WM_NAME", "UTF8_STRING", k150, k150.substr(0, 99), "needle", false},
        TitleCase{"text_at_byte_90", "WM_NAME", "STRING", std::string(90, 'x') + "needle",
                  std::string(90, 'x') + "needle", "needle", true},
        // 49 double-byte characters and one more: the cut never halves a character.
        TitleCase{"cut_on_a_character_boundary", "_NET_WM_NAME", "UTF8_STRING", "a" + Repeat("漢", 50),
                  "a" + Repeat("漢", 49), "漢", true}),
    [](const auto& param) { return std::string(param.param.name); });

// Position of a root child in the stacking order, 0 at the bottom; -1 when not a child.
int StackPosition(Display* d, Window w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  int position = -1;
  for (unsigned i = 0; i < count; ++i)
    if (children[i] == w) position = static_cast<int>(i);
  if (children) XFree(children);
  return position;
}

TEST_F(Finder, TheLowerOfTwoMatchingWindowsWinsEvenWhenHidden) {
  TestWindow first(d, 400, 300, 200, 100);
  TestWindow second(d, 700, 500, 200, 100);
  first.SetText("_NET_WM_NAME", "UTF8_STRING", "twin window");
  second.SetText("_NET_WM_NAME", "UTF8_STRING", "twin window");
  ASSERT_TRUE(first.Map());
  ASSERT_TRUE(second.Map());
  // Raising a window through its manager puts its frame above the other one; without a
  // manager the window itself goes up.
  const auto outer = [&](const TestWindow& w) { return wm ? w.Parent() : w.id(); };
  const auto raise = [&](TestWindow& top, TestWindow& bottom) {
    XRaiseWindow(d, top.id());
    XSync(d, False);
    return xtest::WaitUntil([&] { return StackPosition(d, outer(top)) > StackPosition(d, outer(bottom)); });
  };
  trace::Capture traces;
  ASSERT_TRUE(raise(second, first));
  EXPECT_EQ(Find("twin"), first.FrameRect());
  ASSERT_TRUE(raise(first, second));
  EXPECT_EQ(Find("twin"), second.FrameRect());

  // Never mapped and put at the very bottom: it is the last window of all.
  TestWindow hidden(d, 20, 30, 100, 50, /*overrideRedirect=*/true);
  hidden.SetText("_NET_WM_NAME", "UTF8_STRING", "twin window");
  XLowerWindow(d, hidden.id());
  XSync(d, False);
  ASSERT_EQ(StackPosition(d, hidden.id()), 0);
  EXPECT_EQ(Find("twin"), (desktop::Rect{20, 30, 120, 80}));  // not framed: its own rectangle
  EXPECT_FALSE(desk->IsIconic(hidden.id()));
}

TEST_F(Finder, FindsAMinimisedWindowAndLeavesItMinimised) {
  if (!wm) GTEST_SKIP() << "only a window manager minimises a window";
  TestWindow window(d, 100, 100, 300, 150);
  window.SetText("_NET_WM_NAME", "UTF8_STRING", "最小化テスト");
  ASSERT_TRUE(window.Map());
  const desktop::Rect frame = window.FrameRect();
  const auto frameMapState = [&] {
    XWindowAttributes a{};
    XGetWindowAttributes(d, window.Parent(), &a);
    return a.map_state;
  };
  XIconifyWindow(d, window.id(), DefaultScreen(d));
  XSync(d, False);
  // The manager animates the frame away, then unmaps it where it was.
  ASSERT_TRUE(xtest::WaitUntil([&] { return window.IsIconic() && frameMapState() == IsUnmapped; }));

  trace::Capture traces;
  EXPECT_EQ(Find("最小化"), frame);
  EXPECT_EQ(traces.Text(), sjis::FromUtf8("最小化中です"));
  EXPECT_TRUE(desk->IsIconic(window.id()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(window.IsIconic());
  EXPECT_EQ(frameMapState(), IsUnmapped) << "the finder must not restore the window";
}

// A frame that no manager lists among its clients, as other window managers make them:
// the window inside that carries WM_STATE stands for it, with the frame's rectangle.
TEST_F(Finder, TheWindowCarryingWmStateInsideAFrameStandsForIt) {
  TestWindow frame(d, 300, 250, 220, 140, /*overrideRedirect=*/true);
  XSetWindowBorderWidth(d, frame.id(), 2);
  frame.SetText("_NET_WM_NAME", "UTF8_STRING", "the frame itself");
  XCreateSimpleWindow(d, frame.id(), 0, 0, 220, 20, 0, 0, 0);  // a decoration, without state
  const Window wrapper = XCreateSimpleWindow(d, frame.id(), 5, 20, 210, 115, 0, 0, 0);
  const Window client = XCreateSimpleWindow(d, wrapper, 0, 0, 200, 100, 0, 0, 0);
  const long state[2] = {IconicState, 0};
  const Atom wmState = xtest::Intern(d, "WM_STATE");
  XChangeProperty(d, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(state), 2);
  XChangeProperty(d, client, xtest::Intern(d, "WM_NAME"), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("nested client"), 13);
  XSync(d, False);

  const auto entry = Entry(client);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->title, "nested client");
  EXPECT_FALSE(Entry(frame.id()));
  trace::Capture traces;
  EXPECT_EQ(Find("nested"), (desktop::Rect{300, 250, 524, 394}));  // the border on both sides
  EXPECT_EQ(traces.Text(), sjis::FromUtf8("最小化中です"));
  EXPECT_FALSE(Find("the frame itself"));
}

// While the window manager reparents a window just opened into its frame, the client
// has no WM_STATE yet and is not listed: the untitled frame stands for the titled
// window inside it, so a search right after the click that opened it finds it. A
// titled root child still stands for itself, whatever titled windows it holds.
TEST_F(Finder, AFrameWhoseClientHasNoWmStateYetStandsForTheTitledClient) {
  TestWindow frame(d, 320, 260, 220, 140, /*overrideRedirect=*/true);
  XCreateSimpleWindow(d, frame.id(), 0, 0, 220, 20, 0, 0, 0);  // a decoration, untitled
  const Window wrapper = XCreateSimpleWindow(d, frame.id(), 5, 20, 210, 115, 0, 0, 0);
  const Window client = XCreateSimpleWindow(d, wrapper, 0, 0, 200, 100, 0, 0, 0);
  XChangeProperty(d, client, xtest::Intern(d, "_NET_WM_NAME"), xtest::Intern(d, "UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("opened \xE8\xA8\xAD\xE5\xAE\x9A"), 13);

  TestWindow titledTop(d, 40, 40, 100, 100, /*overrideRedirect=*/true);
  titledTop.SetText("WM_NAME", "STRING", "outer program");
  const Window part = XCreateSimpleWindow(d, titledTop.id(), 0, 0, 50, 50, 0, 0, 0);
  XChangeProperty(d, part, xtest::Intern(d, "WM_NAME"), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("inner part"), 10);
  XSync(d, False);

  const auto entry = Entry(client);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->title, sjis::FromUtf8("opened \xE8\xA8\xAD\xE5\xAE\x9A"));
  EXPECT_FALSE(Entry(frame.id()));
  trace::Capture traces;
  EXPECT_EQ(Find("opened"), (desktop::Rect{320, 260, 540, 400}));
  CEvent_Maker engine(*desk);
  EXPECT_EQ(engine.ExecuteLine(sjis::FromUtf8("CHK_WIND \xE8\xA8\xAD\xE5\xAE\x9A")), 0);
  EXPECT_EQ(engine.ExecuteLine("CHK_NOWIND opened"), -1);

  const auto outer = Entry(titledTop.id());
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->title, "outer program");
  EXPECT_FALSE(Entry(part));
  EXPECT_FALSE(Find("inner part"));
}

// The manager's hidden state counts as minimised as well.
TEST_F(Finder, TheHiddenStateCountsAsMinimised) {
  TestWindow window(d, 10, 10, 50, 50, /*overrideRedirect=*/true);
  const Atom hidden = xtest::Intern(d, "_NET_WM_STATE_HIDDEN");
  XChangeProperty(d, window.id(), xtest::Intern(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&hidden), 1);
  XSync(d, False);
  EXPECT_TRUE(desk->IsIconic(window.id()));
}

TEST_F(Finder, AWindowWithoutTitleIsListedAndTheEmptyTextFindsTheLastWindow) {
  TestWindow untitled(d, 50, 60, 70, 80);
  ASSERT_TRUE(untitled.Map());
  const auto entry = Entry(untitled.id());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->title, "");

  const std::vector<desktop::TopLevelWindow> all = desk->EnumTopLevelWindows();
  ASSERT_FALSE(all.empty());
  desktop::Rect last;
  ASSERT_TRUE(desk->GetWindowRect(all.back().id, last));
  trace::Capture traces;
  EXPECT_EQ(Find(""), last);
  EXPECT_FALSE(desk->IsIconic(untitled.id()));
}

TEST_F(Finder, AWindowThatIsGoneHasNoRectangleAndIsNotMinimised) {
  Window id = 0;
  {
    TestWindow window(d, 10, 10, 50, 50);
    ASSERT_TRUE(window.Map());
    id = window.id();
  }
  desktop::Rect rect{1, 2, 3, 4};
  EXPECT_FALSE(desk->GetWindowRect(id, rect));
  EXPECT_FALSE(desk->IsIconic(id));
  EXPECT_FALSE(desk->GetWindowRect(0x7FFFFFF0, rect));
  EXPECT_EQ(rect, (desktop::Rect{1, 2, 3, 4}));
  EXPECT_FALSE(Entry(id));
}

TEST_F(Finder, ListsEveryChildOfTheRootFromTheTopOfTheStackingOrder) {
  TestWindow bottom(d, 0, 0, 10, 10);
  TestWindow top(d, 0, 0, 10, 10);
  bottom.SetText("WM_NAME", "STRING", "stack bottom");
  top.SetText("WM_NAME", "STRING", "stack top");
  XSync(d, False);
  const auto rootChildren = [&] {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    if (children) XFree(children);
    return static_cast<std::size_t>(count);
  };
  std::vector<desktop::TopLevelWindow> all;
  // The window manager may still be taking down the frames of earlier tests.
  EXPECT_TRUE(xtest::WaitUntil([&] {
    all = desk->EnumTopLevelWindows();
    return all.size() == rootChildren();
  }));
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].id, top.id());
  EXPECT_EQ(all[1].id, bottom.id());
}

}  // namespace
