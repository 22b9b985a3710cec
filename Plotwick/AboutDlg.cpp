#include "AboutDlg.h"

#include <QPushButton>

#include "AppIcon.h"
#include "gui/DialogBuilder.h"
#include "plotwick/Resources.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const gui::BuiltDialog built = gui::BuildDialog(*this, plotwick::kAboutDialog, plotwick::AppIcon());
  auto* ok = static_cast<QPushButton*>(built.Control(plotwick::IDOK));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
