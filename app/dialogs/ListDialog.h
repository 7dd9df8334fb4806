#pragma once
// A dialog of one list under a bar of buttons, each button a command that
// the list's context menu offers too, in the same order; coming back to the
// dialog (from a terminal, say) shows a change made there meanwhile.

#include <QDialog>

#include <functional>
#include <vector>

#include "app/dialogs/ReportList.h"

class QVBoxLayout;

namespace velto {

class CButtonBar;

class CListDialog : public QDialog {
  Q_OBJECT

 public:
  CButtonBar* Buttons() const { return m_wndButtons; }
  CReportList* List() const { return m_wndList; }

 protected:
  struct Command {
    unsigned id;
    int picture;          // of app/controls/Pictures.h
    const char* toolTip;  // the button's
    const char* menuText; // the context menu's
    std::function<void()> run;
  };

  // The bar and the list, one over the other, in a layout the dialog adds
  // its own controls to (LayoutBelow).
  CListDialog(const char* title, std::vector<CReportList::Column> columns, QAbstractItemView::SelectionMode mode,
              QWidget* parent);
  void SetCommands(std::vector<Command> commands);
  QVBoxLayout* LayoutBelow() const { return m_layout; }

  virtual void ShowRows() = 0;
  // True when the dialog's list was changed outside it and is read again.
  virtual bool RefreshIfChanged() = 0;
  void changeEvent(QEvent* event) override;

 private:
  void OnCommand(unsigned commandId);
  void OnContextMenu(const QPoint& position);

  CButtonBar* m_wndButtons;
  CReportList* m_wndList;
  QVBoxLayout* m_layout;
  std::vector<Command> m_commands;
};

}  // namespace velto
