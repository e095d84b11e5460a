/*
 * Sorts and filters a list adapter's rows for display without changing the list. Sorting uses the
 * column's type: amounts are compared by their parsed sign and digits, dates by their digits, and
 * other text by a collator in the operator's language with numeric, case-insensitive order. Money
 * columns are shown with thousands separators and at least two decimals, right-aligned. The filter
 * matches a row when any visible column's text, or a money cell's displayed form, contains the
 * trimmed filter text. Dynamic sorting keeps rows in order as the list changes them.
 */
#include "ui/qt/QtListProxy.h"

#include <QLocale>

#include "ui/qt/QtListModel.h"
#include "ui/qt/QtText.h"

namespace {

// An amount's parts: sign, integer digits without leading zeros, decimals
// without trailing zeros (so that equal amounts have equal parts), and how
// many decimals the text had. False for a text that is no amount.
struct TAmountParts {
  bool Negative = false;
  QString Integer;
  QString Decimals;
  int Places = 0;
};

// For example, "-1,200.50" gives Negative, Integer "1200", Decimals "5" and Places 2; ".", "1.2.3"
// and "1.2,3" are no amount.
bool ReadAmount(const QString& text, TAmountParts& out) {
  QString t = text.trimmed();
  if (t.isEmpty()) return false;
  out = TAmountParts();
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
    out.Negative = t.startsWith(QLatin1Char('-'));
    t.remove(0, 1);
  }
  bool point = false;
  bool digits = false;
  for (QChar c : t) {
    // Commas before the point are skipped wherever they stand; after it they make the text no
    // amount.
    if (c == QLatin1Char(',') && !point) continue;
    if (c == QLatin1Char('.') && !point) {
      point = true;
      continue;
    }
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    digits = true;
    (point ? out.Decimals : out.Integer) += c;
  }
  if (!digits) return false;
  // Places counts decimals before trailing zeros are dropped, so DisplayAmount can keep "3.1000"
  // at four places.
  out.Places = int(out.Decimals.size());
  while (out.Integer.startsWith(QLatin1Char('0'))) out.Integer.remove(0, 1);
  while (out.Decimals.endsWith(QLatin1Char('0'))) out.Decimals.chop(1);
  if (out.Integer.isEmpty() && out.Decimals.isEmpty()) out.Negative = false;  // -0.00 is 0
  return true;
}

// Magnitudes only.
int CompareMagnitudes(const TAmountParts& a, const TAmountParts& b) {
  // Without leading zeros, a longer integer part is the larger one; equal lengths compare digit by
  // digit.
  if (a.Integer.size() != b.Integer.size()) return a.Integer.size() < b.Integer.size() ? -1 : 1;
  if (int c = a.Integer.compare(b.Integer); c != 0) return c < 0 ? -1 : 1;
  // Without trailing zeros, decimals compare by text: "45" comes before "5", as 0.45 is less than
  // 0.5.
  if (int c = a.Decimals.compare(b.Decimals); c != 0) return c < 0 ? -1 : 1;
  return 0;
}

// A date as "yyyymmdd" from either form the module writes; empty for a
// text that is no date.
QString PlainDate(const QString& text) {
  // Every hyphen is removed, so "yyyy-mm-dd" and "yyyymmdd" give the same eight digits.
  QString t = text.trimmed();
  t.remove(QLatin1Char('-'));
  if (t.size() != 8) return QString();
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
  return t;
}

QLocale CollationLocale() {
  switch (OperatorLanguage()) {
    case TQtLanguage::Simplified: return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case TQtLanguage::Traditional: return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    case TQtLanguage::English: break;
  }
  // English order is used for English and any other language value.
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

TQtListProxy::TQtListProxy(TQtListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source), collator_(CollationLocale()) {
  // Numeric mode orders "item 9" before "item 10".
  collator_.setNumericMode(true);
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  setSourceModel(&source);
  // Rows the list adds or changes take their place in the order shown.
  setDynamicSortFilter(true);
}

TTextType TQtListProxy::TypeOf(int column) const { return source_.ColumnType(column); }

void TQtListProxy::SetFilterText(const QString& text) {
  const QString trimmed = text.trimmed();
  // A filter that differs only in outer spaces does not refilter.
  if (trimmed == filter_) return;
  filter_ = trimmed;
  invalidateFilter();
}

int TQtListProxy::SourceRow(int viewRow) const {
  if (viewRow < 0 || viewRow >= rowCount()) return -1;
  return mapToSource(index(viewRow, 0)).row();
}

int TQtListProxy::ViewRow(int sourceRow) const {
  if (sourceRow < 0 || sourceRow >= source_.rowCount()) return -1;
  // A row the filter hides also gives -1, since its mapped index is invalid.
  return mapFromSource(source_.index(sourceRow, 0)).row();
}

QString TQtListProxy::DisplayAmount(const QString& amount) {
  TAmountParts parts;
  if (!ReadAmount(amount, parts)) return amount;
  QString integer = parts.Integer.isEmpty() ? QStringLiteral("0") : parts.Integer;
  // Commas go in from the right every three digits: "1234567" becomes "1234,567", then
  // "1,234,567".
  for (qsizetype at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, QLatin1Char(','));
  // Decimals are padded back to the text's own places, at least two: "1234567.5" shows as
  // "1,234,567.50" and "0" as "0.00".
  QString decimals = parts.Decimals.leftJustified(std::max(2, parts.Places), QLatin1Char('0'));
  return (parts.Negative ? QStringLiteral("-") : QString()) + integer + QLatin1Char('.') + decimals;
}

int TQtListProxy::CompareAmounts(const QString& a, const QString& b) {
  TAmountParts x, y;
  const bool readX = ReadAmount(a, x);
  const bool readY = ReadAmount(b, y);
  // Texts that are no amount sort before amounts and are equal among themselves.
  if (!readX || !readY) return readX == readY ? 0 : (readX ? 1 : -1);
  if (x.Negative != y.Negative) return x.Negative ? -1 : 1;
  const int magnitude = CompareMagnitudes(x, y);
  // Among negatives the larger magnitude is the smaller amount, so the order flips.
  return x.Negative ? -magnitude : magnitude;
}

QVariant TQtListProxy::data(const QModelIndex& index, int role) const {
  if (index.isValid() && TypeOf(index.column()) == ttCurrency) {
    // Shown with separators and right-aligned; the list keeps its value.
    if (role == Qt::DisplayRole) return DisplayAmount(QSortFilterProxyModel::data(index, role).toString());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  }
  return QSortFilterProxyModel::data(index, role);
}

QVariant TQtListProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && TypeOf(section) == ttCurrency)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool TQtListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  // The indexes are the source's, so raw list text is compared, not the formatted amounts.
  const QString a = source_.data(left, Qt::DisplayRole).toString();
  const QString b = source_.data(right, Qt::DisplayRole).toString();
  int order = 0;
  switch (TypeOf(left.column())) {
    case ttCurrency: order = CompareAmounts(a, b); break;
    case ttDate: {
      const QString x = PlainDate(a), y = PlainDate(b);
      // A text that is no date comes before the dates, then by its text.
      if (x.isEmpty() != y.isEmpty()) order = x.isEmpty() ? -1 : 1;
      else order = x.isEmpty() ? collator_.compare(a, b) : x.compare(y);
      break;
    }
    default: order = collator_.compare(a, b); break;
  }
  // Equal values keep the list's order.
  return order != 0 ? order < 0 : left.row() < right.row();
}

bool TQtListProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (filter_.isEmpty()) return true;
  for (int c = 0; c < source_.columnCount(); ++c) {
    if (!source_.ColumnVisible(c)) continue;
    const QString text = source_.data(source_.index(sourceRow, c, sourceParent), Qt::DisplayRole).toString();
    if (text.contains(filter_, Qt::CaseInsensitive)) return true;
    // A currency cell also matches by its displayed form, so typing "1,234" finds a cell holding
    // "1234.00".
    if (TypeOf(c) == ttCurrency && DisplayAmount(text).contains(filter_, Qt::CaseInsensitive)) return true;
  }
  return false;
}
