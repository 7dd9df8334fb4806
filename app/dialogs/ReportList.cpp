/*
 * Fills a tree widget as a flat table and keeps its columns in proportion to the viewport.
 * ShowRows replaces the contents and restores focus and selection while a flag holds back the
 * signal, so listeners hear only of changes that did not come from it. Column widths follow from
 * viewport resizes.
 */
#include "app/dialogs/ReportList.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>

namespace velto {

CReportList::CReportList(std::vector<Column> columns, QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QTreeWidget(parent), m_columns(std::move(columns)) {
  setRootIsDecorated(false);
  setSelectionMode(mode);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setContextMenuPolicy(Qt::CustomContextMenu);
  QStringList headers;
  for (const Column& column : m_columns) headers << column.header;
  setHeaderLabels(headers);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!m_bShowingRows) emit SelectionChangedByUser();
  });
}

void CReportList::ShowRows(const std::vector<QStringList>& rows, const QIcon& icon, int focused,
                           const std::vector<int>& selected) {
  // clear and the selection calls below emit itemSelectionChanged; the flag must cover all of
  // them, or listeners would receive half-restored selections.
  m_bShowingRows = true;
  clear();
  for (const QStringList& texts : rows) {
    auto* item = new QTreeWidgetItem(this, texts);
    for (int column = 0; column < texts.size(); ++column) item->setToolTip(column, texts[column]);
    item->setIcon(0, icon);
  }
  QItemSelectionModel* selection = selectionModel();
  selection->clearSelection();
  // NoUpdate moves the focus without selecting the row, so a focused row can stay unselected.
  if (focused >= 0) selection->setCurrentIndex(model()->index(focused, 0), QItemSelectionModel::NoUpdate);
  for (int row : selected) {
    selection->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  m_bShowingRows = false;
}

std::vector<int> CReportList::SelectedRows() const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : selectedItems()) rows.push_back(indexOfTopLevelItem(item));
  // selectedItems promises no order, while callers get ascending row numbers.
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool CReportList::viewportEvent(QEvent* event) {
  // The viewport also changes size when a scroll bar comes or goes.
  if (event->type() == QEvent::Resize) SizeColumns();
  return QTreeWidget::viewportEvent(event);
}

void CReportList::SizeColumns() {
  const int width = viewport()->width() - 10;
  for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
    // Multiplying first matters in integer arithmetic: for a viewport of 310 pixels, 2 * 300 / 3
    // gives 200, whereas 2 / 3 * 300 would give 0.
    setColumnWidth(i, m_columns[i].numerator * width / m_columns[i].denominator);
  }
}

}  // namespace velto
