#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

#include "controls/TextFormat.h"

class TQtListModel;

// What the operator sees of a list: its rows sorted by a column and
// narrowed by a filter text, amounts with thousands separators. The list
// and its Qt model keep the module's values and order; only this proxy
// sorts, filters and formats. Anything that acts on a row of the view
// (selection, double-click, checks, copies) maps it to the list's row
// through SourceRow, the list's focus to the view through ViewRow.
//
// Sorting is by value: amounts as exact decimals, dates as dates (either
// form), other columns with the collator of the operator's language
// (pinyin for simplified Chinese, strokes for traditional), digits as
// numbers. The filter keeps a row when any shown column holds the text,
// whatever its case; an amount matches in the module's form and as shown.
class TQtListProxy : public QSortFilterProxyModel {
 public:
  explicit TQtListProxy(TQtListModel& source, QObject* parent = nullptr);

  // The filter text; empty shows every row.
  void SetFilterText(const QString& text);
  QString FilterText() const { return filter_; }

  // The list's row behind a row of the view, and back; -1 for none.
  int SourceRow(int viewRow) const;
  int ViewRow(int sourceRow) const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // An amount as the operator reads it: "1234.5" -> "1,234.50" (at least
  // two decimals, more when the module gave more); a text that is no
  // amount comes back unchanged.
  static QString DisplayAmount(const QString& amount);
  // The order of two amounts in any form the module writes them (-1, 0,
  // 1), exact; a text that is no amount comes before every amount.
  static int CompareAmounts(const QString& a, const QString& b);

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  TTextType TypeOf(int column) const;

  TQtListModel& source_;
  QString filter_;
  QCollator collator_;
};
