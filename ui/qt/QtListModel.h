#pragma once

#include <QAbstractTableModel>
#include <memory>

#include "controls/TextFormat.h"

class TQLListView;

// A list view's rows as Qt's item views read them. The list stays the one
// holder of the data: the adapter only counts rows as the list announces
// them, so a view asks for exactly the cells it draws and 10,000 rows cost
// no more than the visible ones. Checks are the first column's check state
// and go back to the list when the operator clicks them.
//
// The list's notifications arrive after it changed; the adapter brackets
// each with the matching begin/end calls on its own row count, which is
// what the view has seen so far, and until the end call it reads the rows
// where the view still expects them.
class TQtListModel : public QAbstractTableModel {
 public:
  // `alive` turns false when the window holding the list goes; the adapter
  // then never touches the list again.
  TQtListModel(TQLListView& list, std::shared_ptr<bool> alive, QObject* parent = nullptr);
  ~TQtListModel() override;

  TQLListView& List() const { return list_; }
  // Stops following the list (it stays alive, the view does not).
  void Detach();
  // The kind of a column's values (the list's own typing) and whether it is
  // shown; ttAny and false once the window is gone.
  TTextType ColumnType(int column) const;
  bool ColumnVisible(int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void Changed(int property, int index);
  // The list's row behind a row of the view: between the begin and end of
  // an insertion or removal the view still counts the rows as before it.
  int ListRow(int row) const;

  TQLListView& list_;
  std::shared_ptr<bool> alive_;
  int subscription_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  int shiftFrom_ = 0;
  int shiftBy_ = 0;
};
