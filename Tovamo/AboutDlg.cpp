#include "AboutDlg.h"

#include <QPushButton>

#include "DialogTemplate.h"
#include "Resource.h"
#include "TovamoIcon.h"
#include "gui/GuiCommon.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("IDD_ABOUTBOX"));
  setProperty(kControlIdProperty, IDD_ABOUTBOX);
  setWindowTitle(gui::ToQString(kAboutCaption));
  const QIcon icon = TovamoIcon();
  setWindowIcon(icon);
  setFont(gui::DialogFont(9));
  const gui::DialogUnits units(font());
  CreateControls(*this, AboutDialogControls(), units, icon);
  SetDialogSize(*this, kAboutDialogWidth, kAboutDialogHeight, units);
  connect(static_cast<QPushButton*>(FindControl(*this, IDOK)), &QPushButton::clicked, this, &QDialog::accept);
}
