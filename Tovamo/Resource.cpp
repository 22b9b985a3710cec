#include "Resource.h"

namespace {

constexpr ControlTemplate kMainControls[] = {
    {IDOK, "IDOK", ControlKind::PushButton, "OK", 7, 7, 50, 14, kDefaultButton | kHidden | kDisabled},
    {IDCANCEL, "IDCANCEL", ControlKind::PushButton, "終了", 197, 248, 50, 14, 0},
    {IDC_STATIC, "repeatCountLabel", ControlKind::StaticText, "繰り返し回数\r\n(0で無限)", 7, 19, 49, 23,
     kCentred | kHidden},
    {IDC_START, "IDC_START", ControlKind::PushButton, "開始", 7, 248, 50, 14, 0},
    {IDC_REPEAT_COUNT, "IDC_REPEAT_COUNT", ControlKind::Edit, "", 62, 17, 40, 14, kDigitsOnly | kHidden},
    {IDC_STATIC, "stopHint", ControlKind::StaticText, "停止には右CTRLを長押ししてください", 14, 43, 102, 8, kHidden},
    {IDC_TEST_BMP, "IDC_TEST_BMP", ControlKind::PushButton, "1.bmpでテスト", 197, 57, 50, 14, kHidden},
    {IDC_PLEASE, "IDC_PLEASE", ControlKind::PushButton, "おねがい＞＜", 197, 29, 50, 14, kHidden},
    {IDC_RELOAD, "IDC_RELOAD", ControlKind::PushButton, "設定ファイル再読み込み", 173, 7, 74, 16, kHidden},
    {IDC_SCRIPT_LIST, "IDC_SCRIPT_LIST", ControlKind::ComboBox, "", 26, 217, 82, 108, 0},
    {IDC_RUN_IN_ORDER, "IDC_RUN_IN_ORDER", ControlKind::CheckBox, "順番に実行", 121, 221, 49, 10, 0},
    {IDC_LOG, "IDC_LOG", ControlKind::MultiEdit, "", 7, 7, 229, 204, 0},
    {IDC_REPEAT, "IDC_REPEAT", ControlKind::CheckBox, "繰り返し(右CTRLで停止)", 121, 235, 87, 10, 0},
    {IDC_CLEAR_LOG, "IDC_CLEAR_LOG", ControlKind::PushButton, "ログ削除", 208, 223, 39, 14, 0},
};

constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC, "icon", ControlKind::Icon, "", 14, 14, 21, 20, 0},
    {IDC_STATIC, "version", ControlKind::StaticText, "Tovamo, Version 1.0", 42, 14, 114, 8, 0},
    {IDOK, "IDOK", ControlKind::PushButton, "OK", 113, 41, 50, 14, kDefaultButton},
};

}  // namespace

std::span<const ControlTemplate> MainDialogControls() { return kMainControls; }
std::span<const ControlTemplate> AboutDialogControls() { return kAboutControls; }

const char kAboutCaption[] = "バージョン情報 Tovamo";
const char kAboutEntry[] = "バージョン情報 Tovamo(&A)...";
