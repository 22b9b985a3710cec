#include "AboutDlg.h"

#include <QPushButton>

#include "Resource.h"
#include "TovamoIcon.h"
#include "gui/DialogBuilder.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("IDD_ABOUTBOX"));
  const QIcon icon = TovamoIcon();
  setWindowIcon(icon);
  const gui::BuiltDialog built = gui::BuildDialog(*this, kAboutDialog, icon);
  connect(static_cast<QPushButton*>(built.Control(IDOK)), &QPushButton::clicked, this, &QDialog::accept);
}
