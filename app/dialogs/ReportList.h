#pragma once
// A list in report style as the dialogs use it: whole rows selected, one
// icon a row, every cell's text also its tool tip, and columns that share
// the list's width (less 10 pixels) in fixed fractions.

#include <QIcon>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

namespace velto {

class CReportList : public QTreeWidget {
  Q_OBJECT

 public:
  struct Column {
    QString header;
    int numerator;  // of the width: numerator * width / denominator
    int denominator;
  };

  CReportList(std::vector<Column> columns, QAbstractItemView::SelectionMode mode, QWidget* parent);

  // Replaces every row; focused and selected name rows (-1: none focused).
  void ShowRows(const std::vector<QStringList>& rows, const QIcon& icon, int focused,
                const std::vector<int>& selected);
  std::vector<int> SelectedRows() const;

 signals:
  // The user changed the selection (not ShowRows).
  void SelectionChangedByUser();

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void SizeColumns();

  std::vector<Column> m_columns;
  bool m_bShowingRows = false;
};

}  // namespace velto
