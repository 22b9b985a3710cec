#include "AboutDlg.h"

#include <QPushButton>

#include "DialogBuilder.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const plotwick::BuiltDialog built = plotwick::BuildDialog(*this, plotwick::kAboutDialog);
  auto* ok = static_cast<QPushButton*>(built.controls.at(plotwick::IDOK));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
