#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class TQLListView;
class TQtListModel;
class TQtListProxy;

// A list view on screen: a filter box, a table on TQtListModel through a
// TQtListProxy (a click on a column's header sorts by it: ascending,
// descending, the list's own order again) with fixed row heights (so that
// 10,000 rows scroll without measuring each), the list's summary line of
// all and of checked rows under it, and the list's pop-up actions on the
// right mouse button, their shortcuts and Ctrl+C for copying the selected
// rows. Every row the operator acts on is mapped to the list's row. The operator's selection, double-click and
// checks go to the list; the list's own changes come back by its
// notifications. The summary is recomputed once per turn of the event
// loop, however many rows changed in it.
class TQtListWidget : public QWidget {
 public:
  TQtListWidget(TQLListView& list, std::shared_ptr<bool> alive, QWidget* parent = nullptr);
  ~TQtListWidget() override;

  QTableView* Table() const { return table_; }
  // The list's own rows and order; the table shows Proxy()'s.
  TQtListModel* Model() const { return model_; }
  TQtListProxy* Proxy() const { return proxy_; }
  QLineEdit* FilterBox() const { return filter_; }
  // The column showing the record key `key`; -1 when none does.
  int ColumnOfKey(const QString& key) const;
  // The summary lines as shown (all rows, then checked rows); empty when
  // the list has no amount column.
  QString SummaryText() const;
  // Stops following the list (it stays alive, the widget does not).
  void Detach();
  // The pop-up menu the operator gets, built for the present state.
  std::unique_ptr<QMenu> PopupMenu();

  // Before the operator's action reaches the list: the window moves its
  // focus here first (false: the focused field refused to let it go).
  std::function<bool()> OnActivate;
  // After the list ran the operator's action.
  std::function<void()> OnActed;

 private:
  void ShowColumns();
  void FitColumns();
  void SelectionFromList();
  void ShowFilterCount();
  int MinimumWidth(int column) const;
  void ScheduleSummary();
  void UpdateSummary();

  TQLListView& list_;
  std::shared_ptr<bool> alive_;
  TQtListModel* model_ = nullptr;
  TQtListProxy* proxy_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QLabel* shown_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QAction* copyShortcut_ = nullptr;
  int subscription_ = 0;
  bool summaryPending_ = false;
  bool syncing_ = false;
};
