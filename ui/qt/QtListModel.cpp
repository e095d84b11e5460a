/*
 * Adapts a list control to Qt's table model: the adapter keeps its own row and column counts,
 * which are what the view has seen, and reads every cell, check and header from the list on
 * demand. The list's change notifications go through Changed(), which turns each into the matching
 * insert, remove, change or reset signals. Between the begin and end of an insert or remove,
 * ListRow() shifts view rows to where the list now holds them. The shared alive flag guards each
 * call that reaches the list, so a view outliving its window gets empty answers.
 */
#include "ui/qt/QtListModel.h"

#include <QBrush>

#include "controls/ListView.h"
#include "ui/qt/QtText.h"

// The counts start from the list, since no notification has been seen yet.
TQtListModel::TQtListModel(TQLListView& list, std::shared_ptr<bool> alive, QObject* parent)
    : QAbstractTableModel(parent), list_(list), alive_(std::move(alive)) {
  rows_ = list_.RowCount();
  columns_ = list_.ColumnCount();
  // The callback holds its own copy of the alive flag, so it checks the window's state without
  // reading the adapter's members first.
  subscription_ = list_.Subscribe([this, alive = alive_](TQLControl&, const TControlChange& change) {
    if (*alive) Changed(static_cast<int>(change.Property), change.Index);
  });
}

TQtListModel::~TQtListModel() { Detach(); }

void TQtListModel::Detach() {
  // A zero subscription means none is held, so a second call (the destructor after an explicit
  // Detach) does nothing, and a dead list is never asked to unsubscribe.
  if (*alive_ && subscription_ != 0) list_.Unsubscribe(subscription_);
  subscription_ = 0;
}

TTextType TQtListModel::ColumnType(int column) const {
  if (!*alive_ || column < 0 || column >= columns_) return ttAny;
  return list_.ColumnType(column);
}

bool TQtListModel::ColumnVisible(int column) const {
  if (!*alive_ || column < 0 || column >= columns_ || column >= list_.ColumnCount()) return false;
  return list_.Columns()[size_t(column)].Visible;
}

// The property arrives as an int and is cast back; the cases that cannot be followed step by step
// fall through to the full reset at the end.
void TQtListModel::Changed(int property, int index) {
  switch (static_cast<TControlProperty>(property)) {
    case TControlProperty::RowInserted:
      // `index == rows_` is an append after the last row; an index outside 0..rows_ breaks out to
      // a reset.
      if (index < 0 || index > rows_) break;
      // Until endInsertRows the rows below the new one are read where they
      // stood before it came.
      shiftFrom_ = index;
      // The shift holds only while beginInsertRows runs, when the view may still read old rows;
      // for an insert at 2, view row 3 then reads list row 4.
      shiftBy_ = 1;
      beginInsertRows(QModelIndex(), index, index);
      // The count is raised between begin and end, so the view counts the new row once
      // endInsertRows tells it.
      shiftBy_ = 0;
      ++rows_;
      endInsertRows();
      return;
    case TControlProperty::RowRemoved:
      // For a removal at 2, while beginRemoveRows runs, view row 2 is the gone row (ListRow gives
      // -1) and view row 3 reads list row 2.
      if (index < 0 || index >= rows_) break;
      shiftFrom_ = index;
      shiftBy_ = -1;
      beginRemoveRows(QModelIndex(), index, index);
      shiftBy_ = 0;
      --rows_;
      endRemoveRows();
      return;
    case TControlProperty::RowChanged:
    case TControlProperty::RowChecked:
      // An out-of-range row is ignored rather than reset.
      if (index < 0 || index >= rows_ || columns_ == 0) return;
      emit dataChanged(this->index(index, 0), this->index(index, columns_ - 1));
      return;
    case TControlProperty::Columns:
      // Only a single column changing in place is followed; a changed column count or a bad index
      // resets.
      if (index >= 0 && index < columns_ && list_.ColumnCount() == columns_) {
        emit headerDataChanged(Qt::Horizontal, index, index);
        if (rows_ > 0) emit dataChanged(this->index(0, index), this->index(rows_ - 1, index));
        return;
      }
      break;
    case TControlProperty::Rows:
    case TControlProperty::Everything:
      break;
    default:
      return;  // selection, focus, caption ...: the view's business
  }
  // Anything the adapter cannot follow step by step: the view reads anew.
  beginResetModel();
  rows_ = list_.RowCount();
  columns_ = list_.ColumnCount();
  endResetModel();
}

int TQtListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TQtListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

int TQtListModel::ListRow(int row) const {
  // Rows above the shift point never move.
  if (shiftBy_ == 0 || row < shiftFrom_) return row;
  if (shiftBy_ < 0 && row == shiftFrom_) return -1;  // the row that is gone
  return row + shiftBy_;
}

QVariant TQtListModel::data(const QModelIndex& index, int role) const {
  // Indexes past the adapter's own counts are refused even if the list already holds more.
  if (!*alive_ || !index.isValid() || index.row() >= rows_ || index.column() >= columns_) return QVariant();
  const int row = ListRow(index.row());
  if (row < 0) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return ToQt(list_.CellText(row, index.column()));
    case Qt::CheckStateRole:
      // Only the first column carries the check, and only when the list shows check boxes.
      if (index.column() != 0 || !list_.CheckBoxes()) return QVariant();
      return list_.Checked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(QtAlignment(list_.Columns()[size_t(index.column())].Alignment));
    case Qt::ForegroundRole:
      // Highlighted rows are drawn in red; others take the view's default colour.
      return list_.Highlighted(row) ? QVariant(QBrush(Qt::red)) : QVariant();
    default:
      return QVariant();
  }
}

bool TQtListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!*alive_ || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !list_.CheckBoxes())
    return false;
  // The list announces the change itself (RowChecked), which repaints it.
  list_.SetChecked(index.row(), value.toInt() == Qt::Checked);
  // True once handed to the list; the repaint comes later through Changed().
  return true;
}

Qt::ItemFlags TQtListModel::flags(const QModelIndex& index) const {
  if (!*alive_ || !index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Check boxes are checkable only in the first column, matching data() and setData().
  if (index.column() == 0 && list_.CheckBoxes()) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TQtListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A closed window's view may still lay out its header before it is
  // deleted; the list may be gone by then.
  if (!*alive_ || orientation != Qt::Horizontal || section < 0 || section >= columns_) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  // Reached only with a live list and a section below columns_.
  const TListColumn& column = list_.Columns()[size_t(section)];
  if (role == Qt::DisplayRole) return ToQt(column.Caption);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(QtAlignment(column.Alignment));
  return QVariant();
}
