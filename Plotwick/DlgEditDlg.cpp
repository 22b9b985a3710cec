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

CDlgEditDlg::CDlgEditDlg(QWidget* parent) : QDialog(parent) {
  built_ = gui::BuildDialog(*this, kStepDialog, AppIcon());
  controller_.FillFixedLists();
  connect(static_cast<QPushButton*>(Control(IDOK)), &QPushButton::clicked, this, [this] { OnClickedOk(); });
  connect(static_cast<QPushButton*>(Control(IDCANCEL)), &QPushButton::clicked, this,
          [this] { controller_.OnCancel(); });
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

std::string CDlgEditDlg::Text(int id) const { return gui::FromQString(Edit(id)->text()); }
void CDlgEditDlg::SetText(int id, const std::string& text) { Edit(id)->setText(gui::ToQString(text)); }

std::vector<std::string> CDlgEditDlg::Entries(int id) const {
  const QComboBox* combo = Combo(id);
  std::vector<std::string> entries;
  for (int i = 0; i < combo->count(); ++i) entries.push_back(gui::FromQString(combo->itemText(i)));
  return entries;
}

void CDlgEditDlg::SetEntries(int id, const std::vector<std::string>& entries) {
  QComboBox* combo = Combo(id);
  combo->clear();
  for (const std::string& entry : entries) combo->addItem(gui::ToQString(entry));
}

int CDlgEditDlg::Selection(int id) const { return Combo(id)->currentIndex(); }
void CDlgEditDlg::Select(int id, int position) { Combo(id)->setCurrentIndex(position); }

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

std::u16string CDlgEditDlg::UpperCase(std::u16string_view text) const {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdU16String();
}

void CDlgEditDlg::EndDialog(int result) {
  if (result == IDOK) {
    accept();
  } else {
    reject();
  }
}
