#include "Resource.h"

#include "sjis/Cp932Literals.h"

namespace {

using gui::ControlClass;
using gui::kNoId;

constexpr gui::ControlTemplate kMainControls[] = {
    {IDOK, ControlClass::PushButton, "OK", 7, 7, 50, 14, gui::kStyleDefault | gui::kStyleHidden | gui::kStyleDisabled},
    {IDCANCEL, ControlClass::PushButton, "終了", 197, 248, 50, 14, 0},
    {kNoId, ControlClass::Static, "繰り返し回数\r\n(0で無限)", 7, 19, 49, 23, gui::kStyleCentred | gui::kStyleHidden},
    {IDC_START, ControlClass::PushButton, "開始", 7, 248, 50, 14, 0},
    {IDC_REPEAT_COUNT, ControlClass::Edit, "", 62, 17, 40, 14, gui::kStyleDigitsOnly | gui::kStyleHidden},
    {kNoId, ControlClass::Static, "停止には右CTRLを長押ししてください", 14, 43, 102, 8, gui::kStyleHidden},
    {IDC_TEST_BMP, ControlClass::PushButton, "1.bmpでテスト", 197, 57, 50, 14, gui::kStyleHidden},
    {IDC_PLEASE, ControlClass::PushButton, "おねがい＞＜", 197, 29, 50, 14, gui::kStyleHidden},
    {IDC_RELOAD, ControlClass::PushButton, "設定ファイル再読み込み", 173, 7, 74, 16, gui::kStyleHidden},
    {IDC_SCRIPT_LIST, ControlClass::ComboBox, nullptr, 26, 217, 82, 108, 0},
    {IDC_RUN_IN_ORDER, ControlClass::CheckBox, "順番に実行", 121, 221, 49, 10, 0},
    {IDC_LOG, ControlClass::Edit, "", 7, 7, 229, 204, gui::kStyleMultiLine},
    {IDC_REPEAT, ControlClass::CheckBox, "繰り返し(右CTRLで停止)", 121, 235, 87, 10, 0},
    {IDC_CLEAR_LOG, ControlClass::PushButton, "ログ削除", 208, 223, 39, 14, 0},
};

constexpr gui::ControlTemplate kAboutControls[] = {
    {kNoId, ControlClass::Icon, nullptr, 14, 14, 21, 20, 0},
    {kNoId, ControlClass::Static, "Tovamo, Version 1.0", 42, 14, 114, 8, 0},
    {IDOK, ControlClass::PushButton, "OK", 113, 41, 50, 14, gui::kStyleDefault},
};

}  // namespace

const gui::DialogTemplate kMainDialog = {IDD_TOVAMO_DIALOG, "Tovamo", 254, 269, "MS UI Gothic", 9, kMainControls};
const gui::DialogTemplate kAboutDialog = {
    IDD_ABOUTBOX, "バージョン情報 Tovamo", 170, 62, "MS UI Gothic", 9, kAboutControls,
};

const char kAboutEntry[] = "バージョン情報 Tovamo(&A)...";
