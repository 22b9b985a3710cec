#include "DlgEditDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "AppIcon.h"
#include "plotwick/Resources.h"

using namespace plotwick;

namespace {

constexpr std::array<int, 3> kEventRadios = {IDC_EVENT_MOUSE, IDC_EVENT_KEYTEXT, IDC_EVENT_SPECIAL};
constexpr std::array<int, 3> kLocationRadios = {IDC_LOC_POSITION, IDC_LOC_IMAGE, IDC_LOC_TITLE};
constexpr std::array<int, 3> kCheckRadios = {IDC_CHECK_NONE, IDC_CHECK_IMAGE, IDC_CHECK_TITLE};

template <std::size_t N>
void FillList(QComboBox* combo, const std::array<const char*, N>& texts) {
  for (const char* text : texts) combo->addItem(gui::ToQString(text));
}

}  // namespace

CDlgEditDlg::CDlgEditDlg(QWidget* parent) : QDialog(parent) {
  built_ = gui::BuildDialog(*this, kStepDialog, AppIcon());
  FillList(Combo(IDC_MOUSE_ACTION), kMouseActionTexts);
  FillList(Combo(IDC_SPECIAL_KEY), kSpecialKeyTexts);
  FillList(Combo(IDC_CHECK_SHOWN), kCheckShownTexts);
  connect(static_cast<QPushButton*>(Control(IDOK)), &QPushButton::clicked, this, [this] { OnClickedOk(); });
  connect(static_cast<QPushButton*>(Control(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
  connect(static_cast<QPushButton*>(Control(IDC_COPY_FROM)), &QPushButton::clicked, this, [this] { OnCopyFrom(); });
}

int CDlgEditDlg::DoModal() {
  OnInitDialog();
  gui::PlaceOnScreen(*this, parentWidget());
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QWidget* CDlgEditDlg::Control(int id) const { return built_.Control(id); }

QComboBox* CDlgEditDlg::Combo(int id) const { return static_cast<QComboBox*>(Control(id)); }
QLineEdit* CDlgEditDlg::Edit(int id) const { return static_cast<QLineEdit*>(Control(id)); }
QRadioButton* CDlgEditDlg::Radio(int id) const { return static_cast<QRadioButton*>(Control(id)); }

std::string CDlgEditDlg::EditText(int id) const { return gui::FromQString(Edit(id)->text()); }
void CDlgEditDlg::SetEditText(int id, const std::string& text) { Edit(id)->setText(gui::ToQString(text)); }

std::array<bool, 3> CDlgEditDlg::RadioStates(const std::array<int, 3>& ids) const {
  return {Radio(ids[0])->isChecked(), Radio(ids[1])->isChecked(), Radio(ids[2])->isChecked()};
}

void CDlgEditDlg::SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states) {
  // An exclusive group refuses to turn its checked button off; the logic may want
  // every button of a group off.
  QButtonGroup* group = Radio(ids[0])->group();
  if (group) group->setExclusive(false);
  for (std::size_t i = 0; i < ids.size(); ++i) Radio(ids[i])->setChecked(states[i]);
  if (group) group->setExclusive(true);
}

StepDialogControls CDlgEditDlg::ReadControls() const {
  StepDialogControls c;
  c.memo = EditText(IDC_MEMO);
  QComboBox* copyList = Combo(IDC_COPY_LIST);
  for (int i = 0; i < copyList->count(); ++i) c.copyEntries.push_back(gui::FromQString(copyList->itemText(i)));
  c.copySelection = copyList->currentIndex();
  c.eventKind = RadioStates(kEventRadios);
  c.mouseAction = Combo(IDC_MOUSE_ACTION)->currentIndex();
  c.locationMode = RadioStates(kLocationRadios);
  c.posX = EditText(IDC_POS_X);
  c.posY = EditText(IDC_POS_Y);
  c.eventImage = EditText(IDC_EVENT_IMAGE);
  c.eventTitle = EditText(IDC_EVENT_TITLE);
  c.keyText = EditText(IDC_KEY_TEXT);
  c.specialKey = Combo(IDC_SPECIAL_KEY)->currentIndex();
  c.wait1 = EditText(IDC_WAIT1);
  c.checkKind = RadioStates(kCheckRadios);
  c.checkImage = EditText(IDC_CHECK_IMAGE_TEXT);
  c.checkTitle = EditText(IDC_CHECK_TITLE_TEXT);
  c.checkShown = Combo(IDC_CHECK_SHOWN)->currentIndex();
  c.wait2 = EditText(IDC_WAIT2);
  return c;
}

void CDlgEditDlg::WriteControls(const StepDialogControls& c) {
  SetEditText(IDC_MEMO, c.memo);
  QComboBox* copyList = Combo(IDC_COPY_LIST);
  if (ReadControls().copyEntries != c.copyEntries) {
    copyList->clear();
    for (const std::string& entry : c.copyEntries) copyList->addItem(gui::ToQString(entry));
  }
  copyList->setCurrentIndex(c.copySelection);
  SetRadioStates(kEventRadios, c.eventKind);
  Combo(IDC_MOUSE_ACTION)->setCurrentIndex(c.mouseAction);
  SetRadioStates(kLocationRadios, c.locationMode);
  SetEditText(IDC_POS_X, c.posX);
  SetEditText(IDC_POS_Y, c.posY);
  SetEditText(IDC_EVENT_IMAGE, c.eventImage);
  SetEditText(IDC_EVENT_TITLE, c.eventTitle);
  SetEditText(IDC_KEY_TEXT, c.keyText);
  Combo(IDC_SPECIAL_KEY)->setCurrentIndex(c.specialKey);
  SetEditText(IDC_WAIT1, c.wait1);
  SetRadioStates(kCheckRadios, c.checkKind);
  SetEditText(IDC_CHECK_IMAGE_TEXT, c.checkImage);
  SetEditText(IDC_CHECK_TITLE_TEXT, c.checkTitle);
  Combo(IDC_CHECK_SHOWN)->setCurrentIndex(c.checkShown);
  SetEditText(IDC_WAIT2, c.wait2);
}

void CDlgEditDlg::OnInitDialog() {
  StepDialogControls controls;
  InitStepDialog(controls, m_pSteps, m_editIndex);
  WriteControls(controls);
}

void CDlgEditDlg::OnCopyFrom() {
  StepDialogControls controls = ReadControls();
  CopyStepToControls(controls, m_pSteps);
  WriteControls(controls);
}

void CDlgEditDlg::OnClickedOk() {
  m_step = StepFromControls(ReadControls());
  accept();
}
