// The dialog templates inside tovamo.exe and plotwick.exe agree with the dialog tables
// that the Qt windows are built from: ids, classes, texts, geometry and styles of every
// control, captions, sizes and fonts; and they carry the window styles the tables do
// not describe.
#include <gtest/gtest.h>

#include <cwctype>
#include <string_view>

#include "DialogResource.h"
#include "Resource.h"
#include "plotwick/Resources.h"
#include "sjis/Sjis.h"
// After the project's headers: Windows names IDOK and IDCANCEL as macros.
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <commctrl.h>

namespace winui::test {
namespace {

using gui::ControlClass;

struct Case {
  const char* name;
  const char* program;
  const gui::DialogTemplate* table;
  DWORD platformStyles;  // the dialog's window styles beyond the frame that the table leaves to Windows
};

const Case kCases[] = {
    {"TovamoMain", TOVAMO_EXE, &::kMainDialog, DS_CENTER},
    {"TovamoAbout", TOVAMO_EXE, &::kAboutDialog, 0},
    {"PlotwickAbout", PLOTWICK_EXE, &plotwick::kAboutDialog, 0},
    {"PlotwickMain", PLOTWICK_EXE, &plotwick::kMainDialog, 0},
    {"PlotwickStep", PLOTWICK_EXE, &plotwick::kStepDialog, 0},
};

std::u16string Utf16(const char* cp932) { return cp932 == nullptr ? std::u16string() : sjis::ToUtf16(cp932); }

// Window class names ignore letter case; a template may spell them either way.
bool IsClass(const ResourceControl& control, std::u16string_view name) {
  if (control.className.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (towlower(control.className[i]) != towlower(name[i])) return false;
  return true;
}

ControlClass ClassOf(const ResourceControl& control) {
  if (IsClass(control, u"Button")) {
    switch (control.style & BS_TYPEMASK) {
      case BS_AUTOCHECKBOX:
        return ControlClass::CheckBox;
      case BS_AUTORADIOBUTTON:
        return ControlClass::RadioButton;
      case BS_GROUPBOX:
        return ControlClass::GroupBox;
      default:
        return ControlClass::PushButton;
    }
  }
  if (IsClass(control, u"Edit")) return ControlClass::Edit;
  if (IsClass(control, u"ComboBox")) return ControlClass::ComboBox;
  if (IsClass(control, u"SysListView32")) return ControlClass::ListView;
  return (control.style & SS_TYPEMASK) == SS_ICON ? ControlClass::Icon : ControlClass::Static;
}

// The table's style bits that a resource control's styles stand for. Statics carry the
// group style by the resource language's default; the tables leave it out for them.
unsigned TableStylesOf(const ResourceControl& control) {
  const ControlClass kind = ClassOf(control);
  unsigned styles = 0;
  if ((control.style & WS_VISIBLE) == 0) styles |= gui::kStyleHidden;
  if ((control.style & WS_DISABLED) != 0) styles |= gui::kStyleDisabled;
  if ((control.style & WS_GROUP) != 0 && kind != ControlClass::Static && kind != ControlClass::Icon)
    styles |= gui::kStyleGroup;
  if (kind == ControlClass::PushButton && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
    styles |= gui::kStyleDefault;
  if (kind == ControlClass::Static && (control.style & SS_TYPEMASK) == SS_CENTER) styles |= gui::kStyleCentred;
  if (kind == ControlClass::Edit && (control.style & ES_NUMBER) != 0) styles |= gui::kStyleDigitsOnly;
  if (kind == ControlClass::Edit && (control.style & ES_MULTILINE) != 0) styles |= gui::kStyleMultiLine;
  return styles;
}

class DialogResourceTest : public testing::TestWithParam<Case> {};

TEST_P(DialogResourceTest, AgreesWithTheDialogTable) {
  const gui::DialogTemplate& table = *GetParam().table;
  const std::optional<ResourceDialog> dialog = LoadDialogResource(GetParam().program, table.id);
  ASSERT_TRUE(dialog.has_value()) << "no extended dialog template " << table.id;
  EXPECT_EQ(dialog->caption, Utf16(table.caption));
  EXPECT_EQ(dialog->width, table.width);
  EXPECT_EQ(dialog->height, table.height);
  EXPECT_EQ(dialog->fontFace, Utf16(table.fontFace));
  EXPECT_EQ(dialog->pointSize, table.fontPoints);
  // A modal pop-up with caption and system menu, and nothing else the table does not
  // give: another style (a minimise box, a fixed system font) would make it differ.
  const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  const DWORD expectedStyle = frame | GetParam().platformStyles;
  EXPECT_EQ(dialog->style, expectedStyle) << "differing bits 0x" << std::hex << (dialog->style ^ expectedStyle);

  ASSERT_EQ(dialog->controls.size(), table.controls.size());
  for (std::size_t i = 0; i < table.controls.size(); ++i) {
    const gui::ControlTemplate& expected = table.controls[i];
    const ResourceControl& control = dialog->controls[i];
    SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(expected.id));
    // Controls without an id have -1, which the template stores as 0xFFFF.
    EXPECT_EQ(static_cast<std::int16_t>(control.id), expected.id);
    EXPECT_EQ(ClassOf(control), expected.controlClass);
    if (expected.controlClass == ControlClass::Icon) {
      EXPECT_EQ(control.textOrdinal, 128);
    } else {
      EXPECT_EQ(control.text, Utf16(expected.text));
    }
    EXPECT_EQ(control.x, expected.x);
    EXPECT_EQ(control.y, expected.y);
    EXPECT_EQ(control.width, expected.width);
    EXPECT_EQ(control.height, expected.height);
    EXPECT_EQ(TableStylesOf(control), expected.style);
    // What the user can reach with the Tab key: every visible control but texts and frames.
    const bool takesFocus =
        expected.controlClass != ControlClass::Static && expected.controlClass != ControlClass::Icon &&
        expected.controlClass != ControlClass::GroupBox && expected.controlClass != ControlClass::RadioButton;
    if (takesFocus && (control.style & WS_VISIBLE) != 0) {
      EXPECT_NE(control.style & WS_TABSTOP, 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogResourceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

const ResourceControl* FindControl(const ResourceDialog& dialog, int id) {
  for (const ResourceControl& control : dialog.controls)
    if (control.id == id) return &control;
  return nullptr;
}

// What the tables leave to each platform: the window styles of the main windows and
// of the controls whose behaviour hangs on them.
struct StyleCase {
  const char* program;
  int dialog;
  int control;  // 0: the dialog itself
  DWORD required;
  DWORD forbidden;
  DWORD requiredEx;
};

const StyleCase kStyleCases[] = {
    // Tovamo's window: centred, with a taskbar button of its own.
    {TOVAMO_EXE, 102, 0, DS_CENTER, 0, WS_EX_APPWINDOW},
    // The script list: a sorted drop-down list; the log: both scroll bars, no word
    // wrap, editable.
    {TOVAMO_EXE, 102, 1005, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 0},
    {TOVAMO_EXE, 102, 1007, ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL | WS_BORDER, ES_READONLY, 0},
    {TOVAMO_EXE, 102, 1001, WS_BORDER, 0, 0},
    {PLOTWICK_EXE, 102, 0, 0, 0, WS_EX_APPWINDOW},
    {PLOTWICK_EXE, 102, 1000, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT | WS_BORDER, 0, 0},
    // The step dialog's lists keep the order they are filled in.
    {PLOTWICK_EXE, 129, 1002, CBS_DROPDOWNLIST | WS_VSCROLL, CBS_SORT, 0},
    {PLOTWICK_EXE, 129, 1011, CBS_DROPDOWNLIST | WS_VSCROLL, CBS_SORT, 0},
    {PLOTWICK_EXE, 129, 1025, CBS_DROPDOWNLIST | WS_VSCROLL, CBS_SORT, 0},
    {PLOTWICK_EXE, 129, 1020, CBS_DROPDOWNLIST | WS_VSCROLL, CBS_SORT, 0},
};

TEST(DialogResourceStyles, MainWindowsAndListsHaveTheirWindowStyles) {
  for (const StyleCase& c : kStyleCases) {
    SCOPED_TRACE(std::string(c.program) + ", dialog " + std::to_string(c.dialog) + ", control " +
                 std::to_string(c.control));
    const std::optional<ResourceDialog> dialog = LoadDialogResource(c.program, c.dialog);
    ASSERT_TRUE(dialog.has_value());
    DWORD style = dialog->style;
    if (c.control != 0) {
      const ResourceControl* control = FindControl(*dialog, c.control);
      ASSERT_NE(control, nullptr);
      style = control->style;
    } else {
      EXPECT_EQ(dialog->exStyle & c.requiredEx, c.requiredEx);
    }
    EXPECT_EQ(style & c.required, c.required);
    EXPECT_EQ(style & c.forbidden, 0u);
  }
}

TEST(DialogResourceStyles, JapaneseFontsAskForTheShiftJisCharacterSet) {
  for (const Case& c : kCases) {
    const std::optional<ResourceDialog> dialog = LoadDialogResource(c.program, c.table->id);
    ASSERT_TRUE(dialog.has_value()) << c.name;
    if (dialog->fontFace == u"MS UI Gothic") {
      EXPECT_EQ(dialog->charset, SHIFTJIS_CHARSET) << c.name;
    }
  }
}

TEST(DialogResourceStrings, TheAboutEntryIsStringOneHundredAndOne) {
  EXPECT_EQ(LoadStringResource(TOVAMO_EXE, IDS_ABOUTBOX), Utf16(kAboutEntry));
  EXPECT_EQ(LoadStringResource(PLOTWICK_EXE, 101), Utf16(plotwick::kAboutMenuText));
}

}  // namespace
}  // namespace winui::test
