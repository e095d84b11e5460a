#include "ui/qt/QtListWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ListView.h"
#include "ui/qt/QtListModel.h"
#include "ui/qt/QtListProxy.h"
#include "ui/qt/QtText.h"

namespace {

// "复制选中记录(&C)       Ctrl-X": the entry's text and its shortcut,
// which the list's captions line up with blanks for a fixed-pitch menu.
void SplitCaption(const QString& caption, QString& text, QKeySequence& shortcut) {
  qsizetype at = caption.lastIndexOf(QLatin1String("Ctrl-"));
  if (at <= 0) {
    text = caption.trimmed();
    shortcut = QKeySequence();
    return;
  }
  text = caption.left(at).trimmed();
  shortcut = QKeySequence(QStringLiteral("Ctrl+") + caption.mid(at + 5).trimmed());
}

}  // namespace

TQtListWidget::TQtListWidget(TQLListView& list, std::shared_ptr<bool> alive, QWidget* parent)
    : QWidget(parent), list_(list), alive_(std::move(alive)) {
  setObjectName(ToQt(list.Name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  // The filter narrows the rows as the operator types.
  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(0, 0, 0, 0);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(ToQt(list.Name()) + QStringLiteral("Filter"));
  filter_->setPlaceholderText(ByLanguage("Filter rows", "筛选记录", "篩選紀錄"));
  filter_->setClearButtonEnabled(true);
  filter_->setMaximumWidth(260);
  filterRow->addWidget(filter_);
  shown_ = new QLabel(this);
  shown_->setObjectName(ToQt(list.Name()) + QStringLiteral("Shown"));
  filterRow->addWidget(shown_);
  filterRow->addStretch(1);
  layout->addLayout(filterRow);

  model_ = new TQtListModel(list_, alive_, this);
  proxy_ = new TQtListProxy(*model_, this);
  table_ = new QTableView(this);
  table_->setObjectName(ToQt(list.Name()) + QStringLiteral("Table"));
  table_->setModel(proxy_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(list_.MultiSelect ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  // Fixed row heights: the view never measures rows it does not draw.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setResizeContentsPrecision(50);
  table_->verticalHeader()->setResizeContentsPrecision(50);
  // Unsorted until the operator clicks a header; a third click on it gives
  // the list's own order back.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->horizontalHeader()->setSortIndicatorClearable(true);
  table_->setSortingEnabled(true);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(table_, 1);
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!*alive_) return;
    // The view would put its selection on some row that is left; the
    // operator did not choose that row, so the list never hears of it.
    syncing_ = true;
    proxy_->SetFilterText(text);
    syncing_ = false;
    // A selected row the filter hides is no longer selected: no button may
    // act on a row the operator cannot see.
    bool changed = false;
    for (int row : list_.SelectedIndices()) {
      if (proxy_->ViewRow(row) >= 0) continue;
      list_.SetSelected(row, false);
      changed = true;
    }
    if (list_.ItemIndex() >= 0 && proxy_->ViewRow(list_.ItemIndex()) < 0) {
      list_.SetItemIndex(-1);
      changed = true;
    }
    SelectionFromList();
    ShowFilterCount();
    if (changed && OnActed) OnActed();
  });
  setFocusProxy(table_);

  summary_ = new QLabel(this);
  summary_->setObjectName(ToQt(list.Name()) + QStringLiteral("Summary"));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);

  // The pop-up entries also answer their shortcuts while the list has the
  // focus.
  for (TListAction action : TQLListView::PopupActions()) {
    QString text;
    QKeySequence shortcut;
    SplitCaption(ToQt(list_.ActionCaption(action)), text, shortcut);
    auto* entry = new QAction(text, table_);
    entry->setShortcut(shortcut);
    entry->setShortcutContext(Qt::WidgetShortcut);
    entry->setData(static_cast<int>(action));
    connect(entry, &QAction::triggered, this, [this, action] {
      if (!*alive_) return;
      if (OnActivate && !OnActivate()) return;
      list_.RunAction(action);
      if (OnActed) OnActed();
    });
    table_->addAction(entry);
  }
  // Ctrl+C copies the selected rows too, as every desktop list does.
  auto* copy = new QAction(table_);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  connect(copy, &QAction::triggered, this, [this] {
    if (!*alive_) return;
    if (OnActivate && !OnActivate()) return;
    list_.RunAction(TListAction::CopySelected);
    if (OnActed) OnActed();
  });
  table_->addAction(copy);
  copyShortcut_ = copy;

  // The view's rows are the proxy's: every row goes to the list as the
  // list's own row, whatever the order and filter on screen.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            if (syncing_ || !*alive_) return;
            if (list_.MultiSelect) {
              for (const QModelIndex& index : deselected.indexes())
                if (index.column() == 0) list_.SetSelected(proxy_->SourceRow(index.row()), false);
              for (const QModelIndex& index : selected.indexes())
                if (index.column() == 0) list_.SetSelected(proxy_->SourceRow(index.row()), true);
            } else {
              QModelIndexList rows = table_->selectionModel()->selectedRows();
              int row = rows.isEmpty() ? -1 : proxy_->SourceRow(rows.first().row());
              if (row == list_.ItemIndex()) return;  // the list moved it itself
              list_.SetItemIndex(row);
            }
            if (OnActed) OnActed();
          });
  connect(table_, &QTableView::pressed, this, [this](const QModelIndex&) {
    if (OnActivate) OnActivate();
  });
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!*alive_) return;
    const int row = proxy_->SourceRow(index.row());
    if (row < 0) return;
    if (list_.ItemIndex() != row) list_.SetItemIndex(row);
    list_.DblClick();
    if (OnActed) OnActed();
  });
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!*alive_) return;
    std::unique_ptr<QMenu> menu = PopupMenu();
    menu->exec(table_->viewport()->mapToGlobal(at));
    // The shortcuts stay live whatever the menu showed.
    for (QAction* entry : table_->actions()) entry->setEnabled(true);
  });

  subscription_ = list_.Subscribe([this, alive = alive_](TQLControl&, const TControlChange& change) {
    if (!*alive) return;
    switch (change.Property) {
      case TControlProperty::Selection: SelectionFromList(); break;
      case TControlProperty::Columns: ShowColumns(); break;
      case TControlProperty::Rows:
      case TControlProperty::Everything:
        ShowColumns();
        FitColumns();
        SelectionFromList();
        ScheduleSummary();
        ShowFilterCount();
        break;
      case TControlProperty::RowInserted:
      case TControlProperty::RowRemoved:
      case TControlProperty::RowChanged:
      case TControlProperty::RowChecked:
        ScheduleSummary();
        ShowFilterCount();
        break;
      default: break;
    }
  });
  ShowColumns();
  SelectionFromList();
  UpdateSummary();
  ShowFilterCount();
}

TQtListWidget::~TQtListWidget() { Detach(); }

void TQtListWidget::Detach() {
  model_->Detach();
  if (*alive_ && subscription_ != 0) list_.Unsubscribe(subscription_);
  subscription_ = 0;
}

void TQtListWidget::ShowColumns() {
  const std::vector<TListColumn>& columns = list_.Columns();
  for (int c = 0; c < int(columns.size()) && c < model_->columnCount(); ++c) {
    table_->setColumnHidden(c, !columns[size_t(c)].Visible);
    // Never narrower than its title: a translated title is often longer
    // than the one the window was laid out for.
    const int least = MinimumWidth(c);
    if (columns[size_t(c)].Width > 0 || table_->columnWidth(c) < least)
      table_->setColumnWidth(c, std::max(columns[size_t(c)].Width, least));
  }
}

void TQtListWidget::FitColumns() {
  // A new fill: each column as wide as what the first rows hold, never
  // narrower than the window gave it. Only a sample of the rows is
  // measured, however many there are.
  if (model_->rowCount() == 0) return;
  table_->resizeColumnsToContents();
  const std::vector<TListColumn>& columns = list_.Columns();
  for (int c = 0; c < int(columns.size()) && c < model_->columnCount(); ++c)
    table_->setColumnWidth(c, std::max({table_->columnWidth(c), columns[size_t(c)].Width, MinimumWidth(c)}));
}

int TQtListWidget::MinimumWidth(int column) const {
  // Never narrower than its title (a translated title is often longer than
  // the one the window was laid out for); an account number is read whole,
  // so its column holds the longest account number the system has.
  int least = table_->horizontalHeader()->sectionSizeHint(column);
  if (model_->ColumnType(column) == ttAccountNo)
    least = std::max(least, table_->fontMetrics().horizontalAdvance(QString(22, QLatin1Char('8'))) + 16);
  return least;
}

void TQtListWidget::ShowFilterCount() {
  if (!*alive_ || proxy_->FilterText().isEmpty()) {
    shown_->clear();
    return;
  }
  shown_->setText(ByLanguage("%1 of %2 rows", "显示 %1 / %2 笔", "顯示 %1 / %2 筆")
                      .arg(proxy_->rowCount())
                      .arg(model_->rowCount()));
}

void TQtListWidget::SelectionFromList() {
  syncing_ = true;
  QItemSelectionModel* selection = table_->selectionModel();
  if (list_.MultiSelect) {
    QItemSelection rows;
    for (int row : list_.SelectedIndices()) {
      const int shown = proxy_->ViewRow(row);
      if (shown >= 0) rows.select(proxy_->index(shown, 0), proxy_->index(shown, std::max(0, proxy_->columnCount() - 1)));
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else if (proxy_->ViewRow(list_.ItemIndex()) >= 0) {
    QModelIndex index = proxy_->index(proxy_->ViewRow(list_.ItemIndex()), 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index);
  } else {
    selection->clearSelection();
  }
  syncing_ = false;
}

void TQtListWidget::ScheduleSummary() {
  if (summaryPending_) return;
  summaryPending_ = true;
  // Checking all of 10,000 rows announces 10,000 changes; the totals are
  // added up once, after the last.
  QTimer::singleShot(0, this, [this] {
    summaryPending_ = false;
    if (*alive_) UpdateSummary();
  });
}

void TQtListWidget::UpdateSummary() {
  if (list_.AmountKey().empty()) {
    summary_->clear();
    summary_->hide();
    return;
  }
  QString text = ToQt(list_.SummaryText(false));
  if (list_.CheckBoxes()) text += QStringLiteral("    ") + ToQt(list_.SummaryText(true));
  summary_->setText(text);
  summary_->show();
}

int TQtListWidget::ColumnOfKey(const QString& key) const {
  QLString gbk;
  if (!*alive_ || !FromQt(key, gbk)) return -1;
  return list_.ColumnIndex(gbk);
}

QString TQtListWidget::SummaryText() const { return summary_->text(); }

std::unique_ptr<QMenu> TQtListWidget::PopupMenu() {
  auto menu = std::make_unique<QMenu>(this);
  for (QAction* entry : table_->actions()) {
    if (entry == copyShortcut_) continue;  // the menu's own copy entry says Ctrl-X
    auto action = static_cast<TListAction>(entry->data().toInt());
    bool enabled = true;
    switch (action) {
      case TListAction::CopySelected: enabled = !list_.SelectedIndices().empty(); break;
      case TListAction::CheckAll:
      case TListAction::UncheckAll:
      case TListAction::PrintChecked:
      case TListAction::SaveChecked: enabled = list_.CheckBoxes(); break;
      default: break;
    }
    entry->setEnabled(enabled);
    menu->addAction(entry);
    if (action == TListAction::UncheckAll || action == TListAction::SaveChecked) menu->addSeparator();
  }
  return menu;
}
