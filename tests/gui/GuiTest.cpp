// The shared pieces of both windows: the dialog font and its units, where a dialog
// goes on the screen, and Qt's own dialogs in Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QTemporaryDir>
#include <fstream>

#include "gui/DialogBuilder.h"
#include "gui/GuiCommon.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The Japanese Windows UI font at 96 dpi is as high as its em: 12 px at 9 pt and
// 11 px at 8 pt; the dialogs' proportions follow from that height.
struct FontCase {
  int points;
  int height;
};

class DialogFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(DialogFontTest, UnitsComeFromTheFontsHeightNotItsLineSpacing) {
  const QFont font = gui::DialogFont(GetParam().points);
  EXPECT_EQ(QFontInfo(font).family(), U("IPAPGothic"));
  const gui::DialogUnits units(font);
  EXPECT_EQ(units.BaseHeight(), GetParam().height);
  // Eight vertical units are one text line; a static text of 8 units holds its text.
  EXPECT_EQ(units.Y(8), GetParam().height);
  // The width unit is a quarter of an average Latin letter: a 50-unit button holds
  // a dozen letters or more, as on the platform the templates were drawn for.
  const QFontMetrics metrics(font);
  EXPECT_GE(units.X(50), metrics.horizontalAdvance(U("Cancel Cancel")));
  EXPECT_LE(units.X(50), 2 * metrics.horizontalAdvance(U("Cancel Cancel")));
}

INSTANTIATE_TEST_SUITE_P(Points, DialogFontTest, ::testing::Values(FontCase{9, 12}, FontCase{8, 11}),
                         [](const auto& param) { return std::to_string(param.param.points) + "pt"; });

struct PlaceCase {
  const char* name;
  QSize frame;
  QRect over;
  QRect area;
  QPoint want;
};

class PlaceWithinTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWithinTest, CentresOverItsOwnerAndStaysOnTheScreen) {
  const PlaceCase& c = GetParam();
  const QPoint at = gui::PlaceWithin(c.frame, c.over, c.area);
  EXPECT_EQ(at, c.want);
  const QRect placed(at, c.frame);
  // Whatever fits the work area lies wholly inside it; a larger window keeps its
  // caption on the screen.
  if (c.frame.width() <= c.area.width() && c.frame.height() <= c.area.height()) {
    EXPECT_TRUE(c.area.contains(placed)) << placed.x() << "," << placed.y();
  }
  EXPECT_TRUE(c.area.contains(placed.topLeft()));
}

const QRect kScreen(0, 0, 1366, 728);  // 1366x768 less a 40 px panel at the bottom

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceWithinTest,
    ::testing::Values(PlaceCase{"CentredOnTheScreen", {400, 300}, kScreen, kScreen, {483, 214}},
                      PlaceCase{"CentredOverItsOwner", {200, 100}, {100, 100, 400, 300}, kScreen, {200, 200}},
                      PlaceCase{"OwnerAtTheBottomRight", {400, 600}, {1200, 600, 166, 128}, kScreen, {966, 128}},
                      PlaceCase{"OwnerAboveTheTopLeft", {400, 300}, {-500, -400, 200, 100}, kScreen, {0, 0}},
                      PlaceCase{"WorkAreaBelowATopPanel", {300, 700}, {0, 30, 800, 570}, {0, 30, 800, 570}, {250, 30}},
                      PlaceCase{"TallerThanTheScreen", {533, 858}, {0, 0, 800, 600}, {0, 0, 800, 600}, {133, 0}},
                      PlaceCase{"LargerThanTheScreen", {1000, 900}, {0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

// A path from a file dialog opens the file of that name; the name shows in its CP932
// form, whether or not CP932 holds every character.
TEST(FileNames, AreOpenedAsGivenAndShownInCp932) {
  struct Case {
    const char* name;       // UTF-8, as the file system holds it
    const char* shownUtf8;  // the CP932 form, read back
  };
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const Case& c : {Case{"テスト.dat", "テスト.dat"}, Case{"é.dat", "?.dat"}, Case{"a〜b.dat", "a～b.dat"}}) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(U(c.name));
    const std::string fileName = gui::FileSystemName(path);
    EXPECT_EQ(fileName, folder.path().toStdString() + "/" + c.name);
    std::ofstream(fileName) << "x";
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(gui::FileNameText(c.name), U(c.shownUtf8));
  }
}

TEST(ApplicationSetUp, QtsOwnDialogsSpeakJapaneseWhateverTheLocale) {
  ASSERT_NE(QLocale::system().language(), QLocale::Japanese) << "the test runs in the C locale";
  gui::SetUpApplication(*qApp, U("Test"), QIcon());
  EXPECT_EQ(QApplication::applicationName(), U("Test"));

  QFileDialog dialog(nullptr, QString(), QString(), U("dat (*.dat)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.windowTitle(), U("名前を付けて保存"));
  auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  ASSERT_NE(fileName, nullptr);
  EXPECT_EQ(fileName->text(), U("ファイル名(&N):"));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
