// Dialog templates and texts. Compiled to CP932 like every text the editor shows.
#include "plotwick/Resources.h"

#include "sjis/Cp932Literals.h"

namespace plotwick {
namespace {

using K = gui::ControlClass;
using namespace gui;

constexpr ControlTemplate kAboutControls[] = {
    {kNoId, K::Icon, nullptr, 12, 17, 21, 20, kStyleNone},
    {kNoId, K::Static, "Plotwick Version 1.0", 42, 24, 114, 8, kStyleNone},
    {IDOK, K::PushButton, "OK", 178, 21, 50, 14, kStyleGroup | kStyleDefault},
};

constexpr ControlTemplate kMainControls[] = {
    {IDC_ADD_STEP, K::PushButton, "手順の追加", 45, 17, 50, 14, kStyleNone},
    {IDC_DELETE_STEP, K::PushButton, "手順の削除", 102, 17, 50, 14, kStyleNone},
    {IDC_LOAD, K::PushButton, "読み込み", 185, 17, 50, 14, kStyleNone},
    {IDC_SAVE, K::PushButton, "保存", 242, 17, 50, 14, kStyleNone},
    {IDOK, K::PushButton, "OK", 374, 7, 50, 16, kStyleDefault | kStyleHidden | kStyleDisabled},
    {IDCANCEL, K::PushButton, "終了", 374, 25, 50, 16, kStyleNone},
    {IDC_MOVE_UP, K::PushButton, "↑", 7, 137, 15, 14, kStyleNone},
    {IDC_MOVE_DOWN, K::PushButton, "↓", 7, 216, 15, 14, kStyleNone},
    {IDC_STEP_LIST, K::ListView, nullptr, 26, 54, 398, 260, kStyleNone},
};

constexpr ControlTemplate kStepControls[] = {
    {kNoId, K::Static, "イベント番号", 24, 42, 41, 8, kStyleNone},
    {IDC_COPY_LIST, K::ComboBox, nullptr, 66, 39, 64, 154, kStyleNone},
    {kNoId, K::Static, "からコピー", 135, 43, 31, 8, kStyleNone},
    {IDC_COPY_FROM, K::PushButton, "実行", 167, 40, 50, 14, kStyleNone},
    {kNoId, K::GroupBox, "イベント", 23, 55, 257, 167, kStyleNone},
    {IDC_EVENT_MOUSE, K::RadioButton, "マウス操作", 36, 71, 50, 10, kStyleGroup},
    {IDC_EVENT_KEYTEXT, K::RadioButton, "キーボード入力", 36, 164, 65, 10, kStyleNone},
    {IDC_EVENT_SPECIAL, K::RadioButton, "キーボード特殊入力", 36, 197, 81, 10, kStyleNone},
    {IDC_MOUSE_ACTION, K::ComboBox, nullptr, 90, 66, 125, 109, kStyleGroup},
    {kNoId, K::GroupBox, "場所", 62, 86, 203, 68, kStyleNone},
    {IDC_LOC_POSITION, K::RadioButton, "位置", 73, 101, 32, 10, kStyleGroup},
    {IDC_LOC_IMAGE, K::RadioButton, "画像一致", 73, 119, 48, 10, kStyleNone},
    {IDC_LOC_TITLE, K::RadioButton, "タイトル一致", 73, 138, 55, 10, kStyleNone},
    {IDC_POS_X, K::Edit, nullptr, 130, 98, 40, 14, kStyleGroup | kStyleDigitsOnly},
    {IDC_POS_Y, K::Edit, nullptr, 178, 98, 40, 14, kStyleDigitsOnly},
    {IDC_EVENT_IMAGE, K::Edit, nullptr, 130, 118, 70, 14, kStyleDigitsOnly},
    {IDC_EVENT_TITLE, K::Edit, nullptr, 130, 136, 88, 14, kStyleNone},
    {IDC_KEY_TEXT, K::Edit, nullptr, 100, 162, 126, 14, kStyleNone},
    {IDC_SPECIAL_KEY, K::ComboBox, nullptr, 120, 196, 102, 154, kStyleNone},
    {kNoId, K::Static, "｜｜｜｜｜｜↓", 129, 231, 9, 33, kStyleNone},
    {IDC_WAIT1, K::Edit, nullptr, 164, 238, 40, 14, kStyleDigitsOnly},
    {kNoId, K::Static, "ms", 210, 245, 10, 8, kStyleNone},
    {kNoId, K::GroupBox, "結果チェック", 32, 266, 202, 87, kStyleNone},
    {IDC_CHECK_NONE, K::RadioButton, "なし", 48, 279, 29, 10, kStyleGroup},
    {IDC_CHECK_IMAGE, K::RadioButton, "画像一致", 48, 294, 48, 10, kStyleNone},
    {IDC_CHECK_TITLE, K::RadioButton, "タイトル一致", 48, 310, 55, 10, kStyleNone},
    {IDC_CHECK_IMAGE_TEXT, K::Edit, nullptr, 106, 291, 67, 14, kStyleGroup | kStyleDigitsOnly},
    {IDC_CHECK_TITLE_TEXT, K::Edit, nullptr, 106, 307, 88, 14, kStyleNone},
    {kNoId, K::Static, "が", 143, 329, 8, 8, kStyleNone},
    {IDC_CHECK_SHOWN, K::ComboBox, nullptr, 158, 326, 72, 47, kStyleNone},
    {kNoId, K::Static, "｜｜｜｜｜｜↓", 129, 357, 9, 33, kStyleNone},
    {IDC_WAIT2, K::Edit, nullptr, 164, 361, 40, 14, kStyleDigitsOnly},
    {kNoId, K::Static, "ms", 210, 369, 10, 8, kStyleNone},
    {IDOK, K::PushButton, "OK", 187, 385, 50, 14, kStyleDefault},
    {IDCANCEL, K::PushButton, "キャンセル", 248, 385, 50, 14, kStyleNone},
    {IDC_MEMO, K::Edit, nullptr, 60, 17, 166, 15, kStyleNone},
    {kNoId, K::Static, "備考", 36, 21, 17, 8, kStyleNone},
    {kNoId, K::Static, ".bmp", 201, 122, 17, 8, kStyleNone},
    {kNoId, K::Static, ".bmp", 177, 295, 17, 8, kStyleNone},
};

}  // namespace

const DialogTemplate kAboutDialog = {100, "バージョン情報 Plotwick", 235, 55, "MS UI Gothic", 9, kAboutControls};
const DialogTemplate kMainDialog = {102, "テストケースの編集", 431, 321, "MS UI Gothic", 9, kMainControls};
const DialogTemplate kStepDialog = {129, "Dialog", 305, 406, "MS Shell Dlg", 8, kStepControls};

const std::array<const char*, kMouseActionCount> kMouseActionTexts = {
    "移動", "クリック", "ダブルクリック", "右ボタンクリック", "右ボタンダブルクリック", "左ボタン押す", "左ボタン離す",
};
const std::array<const char*, kSpecialKeyCount> kSpecialKeyTexts = {
    "↑", "↓", "→", "←", "BackSpace", "Enter", "Windows", "Ctrl", "Alt", "Del", "Prt Screen", "Esc",
};
const std::array<const char*, 2> kCheckShownTexts = {"表示されない", "表示される"};

const std::array<ColumnTemplate, kColumnCount> kColumns = {{
    {"番号", 30},
    {"種類", 60},
    {"イベント", 50},
    {"イベント詳細", 100},
    {"待ち1", 30},
    {"結果", 50},
    {"結果詳細", 70},
    {"待ち2", 30},
    {"メモ", 120},
}};

const char* const kAboutMenuText = "バージョン情報 Plotwick(&A)...";
const char* const kAboutVersionText = "Plotwick Version 1.0";
const char* const kFileFilter = "datファイル(*.dat)|*.dat|All Files(*.*)|*.*||";
const char* const kDefaultExtension = ".DAT";

}  // namespace plotwick
