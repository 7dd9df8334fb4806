/*
 * Builds the frame shared by the list dialogs and routes commands to the derived class. A derived
 * constructor passes its table to SetCommands; a button click then looks up its id there, while a
 * context menu entry is connected to its function directly. When the window becomes active again,
 * the derived RefreshIfChanged decides whether ShowRows is called.
 */
#include "app/dialogs/ListDialog.h"

#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "app/controls/ButtonBar.h"
#include "app/controls/Pictures.h"

namespace velto {

CListDialog::CListDialog(const char* title, std::vector<CReportList::Column> columns,
                         QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QDialog(parent),
      m_wndButtons(new CButtonBar(this)),
      m_wndList(new CReportList(std::move(columns), mode, this)),
      m_layout(new QVBoxLayout(this)) {
  setWindowTitle(title);
  m_wndButtons->SetImageSize(58, 16);
  m_wndButtons->SetButtonSize(62, 20);
  m_layout->addWidget(m_wndButtons);
  // The stretch of 1 gives the list the spare height when the dialog grows.
  m_layout->addWidget(m_wndList, 1);
  connect(m_wndButtons, &CButtonBar::Command, this, &CListDialog::OnCommand);
  connect(m_wndList, &QTreeWidget::customContextMenuRequested, this, &CListDialog::OnContextMenu);
}

// Meant for one call per dialog: m_commands is replaced, but buttons are added without clearing
// the bar.
void CListDialog::SetCommands(std::vector<Command> commands) {
  m_commands = std::move(commands);
  for (const Command& command : m_commands) m_wndButtons->AddButton(Picture(command.picture), command.id, command.toolTip);
}

void CListDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends ActivationChange on losing activation too, so isActiveWindow is tested before the
  // list is read again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && RefreshIfChanged()) ShowRows();
}

void CListDialog::OnCommand(unsigned commandId) {
  for (const Command& command : m_commands) {
    if (command.id == commandId) return command.run();
  }
}

void CListDialog::OnContextMenu(const QPoint& position) {
  QMenu menu(this);
  for (const Command& command : m_commands) connect(menu.addAction(command.menuText), &QAction::triggered, this, command.run);
  // The position is relative to the list's viewport, so it is mapped to the screen from there.
  menu.exec(m_wndList->viewport()->mapToGlobal(position));
}

}  // namespace velto
