/*
 * Renders a window model's tree of controls as Qt widgets and keeps both in step. Build walks the
 * root through RenderChildren and the Render methods, which make a widget per control and call
 * Bind; each binding subscribes to its control and reapplies its state, while Qt signals call the
 * model and then AfterModelCode resyncs every binding. Focus goes through Activate and
 * FocusChanged, which ask the hooks to move the active control and restore the Qt focus on
 * refusal. The shared flag alive_ is checked in every callback, so once ModelGone clears it no
 * widget touches the model. Structural changes schedule a rebuild and visibility changes a regrid,
 * each on a zero-time timer.
 */
#include "ui/qt/QtFormView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/Form.h"
#include "controls/ListView.h"
#include "controls/Memo.h"
#include "controls/HtmlView.h"
#include "controls/QLMoneyEdit.h"
#include "controls/RadioGroup.h"
#include "controls/StatusBar.h"
#include "ui/qt/QtListWidget.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtTypedEdit.h"

namespace {

// Kinds laid out in a field grid; check boxes and labels join it without a caption, the others as
// caption and editor pairs.
bool IsFieldKind(TControlKind kind) {
  switch (kind) {
    case TControlKind::Edit:
    case TControlKind::MoneyEdit:
    case TControlKind::ComboBox:
    case TControlKind::CheckComboBox:
    case TControlKind::CheckBox:
    case TControlKind::Label: return true;
    default: return false;
  }
}

// "客户号" -> "客户号：" as a caption beside its field; a caption that
// brings its own colon keeps it.
QString FieldCaption(const QLString& caption) {
  QString text = ToQt(caption);
  // An empty caption stays empty so no lone colon shows. In English "Account" becomes "Account:";
  // otherwise "客户号" becomes "客户号：".
  if (text.isEmpty() || text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))) return text;
  return text + (OperatorLanguage() == TQtLanguage::English ? QStringLiteral(":") : QString(QChar(0xFF1A)));
}

// Lines of a memo: CR LF in the model, LF on screen.
QString MemoToQt(const QLString& text) { return ToQt(text).replace(QLatin1String("\r\n"), QLatin1String("\n")); }
QLString MemoFromQt(const QString& text) {
  QString crlf = text;
  // Existing CR LF pairs are first folded to LF so they are not doubled, then every LF becomes CR
  // LF: "a\r\nb\nc" gives "a\r\nb\r\nc".
  crlf.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return FromQtLossy(crlf);
}

QStringList ComboItems(const TQLComboBox& box) {
  QStringList items;
  items.reserve(box.Count());
  for (const TComboItem& item : box.Items()) items << ToQt(box.DisplayOf(item));
  return items;
}

// Lets the binding refill a combo only when the count or any text differs, so an unchanged list
// keeps its widget items.
bool SameItems(const QComboBox& widget, const QStringList& items) {
  if (widget.count() != items.size()) return false;
  for (int i = 0; i < widget.count(); ++i)
    if (widget.itemText(i) != items[i]) return false;
  return true;
}

// Caption and editor pairs per grid row from the window's design width: 0 or less gives 2, 960 and
// up 3, 560 to 959 gives 2, below 560 one. A 700-pixel window lays two fields a row.
int PairColumns(int width) {
  if (width <= 0) return 2;
  if (width >= 960) return 3;
  if (width >= 560) return 2;
  return 1;
}

}  // namespace

TQtFormView::TQtFormView(std::unique_ptr<TQtWindowHooks> hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)) {
  setObjectName(ToQt(hooks_->Root().Name()));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Operator focus moves anywhere in the application reach FocusChanged, which ignores widgets
  // that map to no control of this view.
  Build();
  connect(qApp, &QApplication::focusChanged, this, &TQtFormView::FocusChanged);
}

TQtFormView::~TQtFormView() {
  // QWidget's destructor hides the view and deletes its widgets after this
  // one has run, which moves the focus: this half-destroyed view must not
  // hear of it.
  disconnect(qApp, &QApplication::focusChanged, this, &TQtFormView::FocusChanged);
  // Unbind unsubscribes only while the model is alive; after ModelGone it just drops the lists.
  Unbind();
}

void TQtFormView::ModelGone() {
  *alive_ = false;
  bindings_.clear();
  disconnect(qApp, &QApplication::focusChanged, this, &TQtFormView::FocusChanged);
}

// Unsubscribes while the controls still exist, lets each list widget drop its list, then marks the
// model gone; a second call returns at once.
void TQtFormView::Detach() {
  if (!*alive_) return;
  Unbind();
  // (The widgets here have no meta-object of their own: found by their C++ type.)
  for (QWidget* child : findChildren<QWidget*>())
    if (auto* list = dynamic_cast<TQtListWidget*>(child)) list->Detach();
  ModelGone();
}

void TQtFormView::Unbind() {
  if (*alive_)
    for (const TBinding& binding : bindings_) binding.Control->Unsubscribe(binding.Subscription);
  bindings_.clear();
  // These maps point at widgets of the current build, so they are emptied with the bindings before
  // a rebuild makes new ones.
  focusWidgets_.clear();
  controls_.clear();
  edits_.clear();
  grids_.clear();
}

// A grid is re-laid only when its visibility pattern differs from Placed, the one of its last
// layout; Placed starts empty, so the first call lays out every grid with cells. Visible cells are
// packed with no gaps: with PairColumns 2 and fields A, B hidden, C, D, A takes row 0 columns 0-1,
// C row 0 columns 2-3, D row 1 columns 0-1.
void TQtFormView::ReflowGrids() {
  for (TFieldGrid& fields : grids_) {
    std::vector<bool> visible;
    for (const TGridCell& cell : fields.Cells) visible.push_back(cell.Control->Visible());
    if (visible == fields.Placed) continue;
    for (const TGridCell& cell : fields.Cells) {
      if (cell.Caption != nullptr) fields.Grid->removeWidget(cell.Caption);
      fields.Grid->removeWidget(cell.Editor);
    }
    int at = 0;
    for (size_t i = 0; i < fields.Cells.size(); ++i) {
      if (!visible[i]) continue;
      const TGridCell& cell = fields.Cells[i];
      const int row = at / fields.PairColumns;
      const int pair = at % fields.PairColumns;
      ++at;
      if (cell.Caption != nullptr) fields.Grid->addWidget(cell.Caption, row, 2 * pair, Qt::AlignRight | Qt::AlignVCenter);
      fields.Grid->addWidget(cell.Editor, row, 2 * pair + 1);
    }
    fields.Placed = std::move(visible);
  }
}

// Many visibility changes in one run of model code cost a single reflow; the timer fires after
// control returns to the event loop, and a model gone by then is skipped.
void TQtFormView::ScheduleReflow() {
  if (reflowPending_) return;
  reflowPending_ = true;
  QTimer::singleShot(0, this, [this] {
    reflowPending_ = false;
    if (*alive_) ReflowGrids();
  });
}

void TQtFormView::Build() {
  // content_ is the only child a rebuild replaces; the layout_ around it stays for the view's
  // whole life.
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("content"));
  layout_->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  TQLFormRoot& root = hooks_->Root();
  auto* body = new QWidget(content_);
  column->addWidget(body, 1);
  // The pair count is read from the hooks' width only here, so only a rebuild changes it; resizing
  // does not.
  RenderChildren(root, body, PairColumns(hooks_->Width()));
  // The status bar stands at the window's foot wherever the window added it.
  for (TQLControl* child : root.Children())
    if (child->Kind() == TControlKind::StatusBar) column->addWidget(RenderStatusBar(*child, content_));

  // RenderChildren only collects grid cells; this first reflow places them.
  ReflowGrids();

  // A Children change on the root rebuilds the view; any other root change resets the title from
  // the hooks' caption.
  Bind(root, nullptr, nullptr, nullptr, [this](const TControlChange& change) {
    if (change.Property == TControlProperty::Children) {
      ScheduleRebuild();
      return;
    }
    setWindowTitle(ToQt(hooks_->Caption()));
  });
}

// The rebuild runs later, not inside the model's notification, since a handler of an old widget
// may still be on the stack. Unbind drops subscriptions to old widgets first; the old content is
// hidden now and deleted later. Requests before the timer fires coalesce into one.
void TQtFormView::ScheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildPending_ = false;
    if (!*alive_) return;
    Unbind();
    content_->hide();
    content_->deleteLater();  // an event of one of its widgets may be running
    Build();
    FocusActiveControl();
  });
}

void TQtFormView::Bind(TQLControl& control, QWidget* focusWidget, QWidget* outer, QLabel* caption,
                       std::function<void(const TControlChange&)> apply) {
  // focusWidget takes the Qt focus for the control and is mapped both ways; outer is the widget
  // shown, hidden, enabled and named after the control; caption follows visibility and enabling
  // too.
  if (focusWidget != nullptr) {
    focusWidgets_[&control] = focusWidget;
    controls_[focusWidget] = &control;
  }
  if (outer != nullptr) {
    controls_[outer] = &control;
    outer->setObjectName(ToQt(control.Name()));
  }
  // Visibility, enabling and hint are the same for every kind.
  auto common = [&control, outer, caption](const TControlChange& change) {
    if (outer == nullptr) return;
    bool all = change.Property == TControlProperty::Everything;
    if (all || change.Property == TControlProperty::Visible) {
      outer->setVisible(control.Visible());
      if (caption != nullptr) caption->setVisible(control.Visible());
    }
    if (all || change.Property == TControlProperty::Enabled) {
      outer->setEnabled(control.Enabled());
      if (caption != nullptr) caption->setEnabled(control.Enabled());
    }
    if (all || change.Property == TControlProperty::Hint) outer->setToolTip(ToQt(control.Hint()));
  };
  auto whole = [common, apply = std::move(apply)](const TControlChange& change) {
    common(change);
    if (apply) apply(change);
  };
  TBinding binding;
  binding.Control = &control;
  binding.Apply = whole;
  // alive is captured by value, so the callback reads the flag through its own copy; visibility
  // changes also schedule a regrid.
  binding.Subscription = control.Subscribe([this, alive = alive_, whole](TQLControl&, const TControlChange& change) {
    if (!*alive) return;
    whole(change);
    if (change.Property == TControlProperty::Visible || change.Property == TControlProperty::Everything)
      ScheduleReflow();
  });
  bindings_.push_back(std::move(binding));
  // Applied once with Everything so the new widgets start in the model's present state.
  whole(TControlChange{TControlProperty::Everything, -1});
  // TQtTypedEdit fields take no filter here: their keys reach HandleNavigationKey through
  // OnNavigationKey.
  if (focusWidget != nullptr && !dynamic_cast<TQtTypedEdit*>(focusWidget)) focusWidget->installEventFilter(this);
}

void TQtFormView::RenderChildren(TQLControl& container, QWidget* host, int pairColumns) {
  // Consecutive field kinds share one grid; any other control ends the run, so a later field opens
  // a new grid below it. Buttons are gathered and placed in one right-aligned row after everything
  // else, whatever their place among the children.
  auto* column = new QVBoxLayout(host);
  const bool isRoot = container.Kind() == TControlKind::Form;
  column->setContentsMargins(isRoot ? 8 : 4, isRoot ? 8 : 4, isRoot ? 8 : 4, isRoot ? 4 : 4);
  QGridLayout* grid = nullptr;
  std::vector<QWidget*> buttons;
  bool stretched = false;

  for (TQLControl* child : container.Children()) {
    const TControlKind kind = child->Kind();
    if (kind == TControlKind::Timer) continue;
    if (kind == TControlKind::StatusBar && isRoot) continue;  // at the window's foot
    if (kind == TControlKind::Button) {
      buttons.push_back(RenderControl(*child, host, pairColumns));
      continue;
    }
    if (IsFieldKind(kind)) {
      if (grid == nullptr) {
        grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        // Only the editor columns (odd) stretch, so captions keep their natural width.
        for (int c = 0; c < pairColumns; ++c) grid->setColumnStretch(2 * c + 1, 1);
        column->addLayout(grid);
        grids_.push_back(TFieldGrid{grid, pairColumns, {}, {}});
      }
      // Placed by ReflowGrids once the window is built.
      TFieldGrid& fields = grids_.back();
      if (kind == TControlKind::CheckBox || kind == TControlKind::Label) {
        // Check boxes and labels carry their own text, so the cell has no caption and the widget
        // stands in the editor column.
        fields.Cells.push_back(TGridCell{child, nullptr, RenderControl(*child, host, pairColumns)});
        continue;
      }
      QLabel* caption = CaptionLabel(*child, host);
      QWidget* editor = nullptr;
      switch (kind) {
        case TControlKind::Edit:
        case TControlKind::MoneyEdit: editor = RenderEdit(*child, host); break;
        case TControlKind::CheckComboBox: editor = RenderCheckCombo(*child, host); break;
        default: editor = RenderCombo(*child, host); break;
      }
      grids_.back().Cells.push_back(TGridCell{child, caption, editor});
      // The caption follows the field's own visibility and text.
      QLabel* label = caption;
      TQLControl* field = child;
      Bind(*child, nullptr, nullptr, label, [label, field](const TControlChange& change) {
        if (change.Property != TControlProperty::Everything && change.Property != TControlProperty::Caption &&
            change.Property != TControlProperty::Visible && change.Property != TControlProperty::Required)
          return;
        label->setVisible(field->Visible());
        TFieldState state;
        // A field is required when FieldState reports it and CanBeEmpty is false; only TQLEdit
        // carries an EmptyOption, so other kinds are never marked. A required edit with
        // epDisplayAsterisk shows a red star before "Amount:".
        bool required = field->FieldState(state) && !state.CanBeEmpty;
        auto* edit = dynamic_cast<TQLEdit*>(field);
        TEmptyOption option = edit != nullptr ? edit->EmptyOption : epNone;
        // Escaped before markup is added, because the caption label renders rich text.
        QString text = FieldCaption(field->Caption()).toHtmlEscaped();
        if (required && option == epDisplayAsterisk) text = QStringLiteral("<span style='color:red'>*</span>") + text;
        if (required && option == epLabelRed) text = QStringLiteral("<span style='color:red'>") + text + "</span>";
        label->setText(text);
      });
      continue;
    }
    // A non-field control closes the current grid run.
    grid = nullptr;
    if (kind == TControlKind::Memo || kind == TControlKind::HtmlView) {
      QLabel* caption = CaptionLabel(*child, host);
      caption->setText(FieldCaption(child->Caption()));
      caption->setVisible(!child->Caption().empty());  // no blank line over an untitled memo
      column->addWidget(caption);
      QWidget* memo = kind == TControlKind::Memo ? RenderMemo(*child, host) : RenderHtmlView(*child, host);
      column->addWidget(memo, 1);
      stretched = true;
      continue;
    }
    QWidget* widget = RenderControl(*child, host, pairColumns);
    const bool stretch = kind == TControlKind::ListView || kind == TControlKind::PageControl;
    column->addWidget(widget, stretch ? 1 : 0);
    stretched = stretched || stretch;
  }
  if (!buttons.empty()) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* button : buttons) row->addWidget(button);
    column->addLayout(row);
  }
  // With nothing stretching, a trailing stretch keeps the root's controls at the top instead of
  // spreading them over the window.
  if (isRoot && !stretched) column->addStretch(1);
}

QWidget* TQtFormView::RenderControl(TQLControl& control, QWidget* parent, int pairColumns) {
  switch (control.Kind()) {
    case TControlKind::Form:
    case TControlKind::Panel:
    case TControlKind::GroupBox:
    case TControlKind::TabSheet: return RenderContainer(control, parent, pairColumns);
    case TControlKind::PageControl: return RenderPages(control, parent, pairColumns);
    case TControlKind::Label: return RenderLabel(control, parent);
    case TControlKind::Button: return RenderButton(control, parent);
    case TControlKind::Edit:
    case TControlKind::MoneyEdit: return RenderEdit(control, parent);
    case TControlKind::Memo: return RenderMemo(control, parent);
    case TControlKind::HtmlView: return RenderHtmlView(control, parent);
    case TControlKind::ComboBox: return RenderCombo(control, parent);
    case TControlKind::CheckComboBox: return RenderCheckCombo(control, parent);
    case TControlKind::CheckBox: return RenderCheckBox(control, parent);
    case TControlKind::RadioGroup: return RenderRadioGroup(control, parent);
    case TControlKind::ListView: return RenderList(control, parent);
    case TControlKind::StatusBar: return RenderStatusBar(control, parent);
    case TControlKind::Timer: break;
  }
  // Timers and any other kind get an empty placeholder widget.
  return new QWidget(parent);
}

QLabel* TQtFormView::CaptionLabel(TQLControl& control, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(ToQt(control.Name()) + QStringLiteral("Caption"));
  label->setTextFormat(Qt::RichText);
  return label;
}

QWidget* TQtFormView::RenderContainer(TQLControl& control, QWidget* parent, int pairColumns) {
  QWidget* widget = nullptr;
  if (control.Kind() == TControlKind::GroupBox) {
    auto* box = new QGroupBox(parent);
    Bind(control, nullptr, box, nullptr, [box, &control](const TControlChange&) { box->setTitle(ToQt(control.Caption())); });
    widget = box;
  } else {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(control.Kind() == TControlKind::Panel ? QFrame::StyledPanel : QFrame::NoFrame);
    // A Children change on a panel or sheet rebuilds the whole view, not only this container.
    Bind(control, nullptr, frame, nullptr, [this](const TControlChange& change) {
      if (change.Property == TControlProperty::Children) ScheduleRebuild();
    });
    widget = frame;
  }
  RenderChildren(control, widget, pairColumns);
  return widget;
}

QWidget* TQtFormView::RenderPages(TQLControl& control, QWidget* parent, int pairColumns) {
  auto& pages = static_cast<TQLPageControl&>(control);
  auto* tabs = new QTabWidget(parent);
  for (int i = 0; i < pages.PageCount(); ++i) {
    TQLTabSheet* sheet = pages.Page(i);
    QWidget* page = RenderContainer(*sheet, tabs, pairColumns);
    // Tabs are added without text; the binding below sets each text and visibility from its sheet.
    tabs->addTab(page, QString());
  }
  connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, &pages](int index) {
    // Ignores the change when the model is already on that page, which also covers the binding's
    // own setCurrentIndex. A refused page switch puts the previous tab back with signals blocked;
    // the model is resynced either way.
    if (!*alive_ || index < 0 || index == pages.ActivePageIndex()) return;
    if (!pages.SetActivePageIndex(index)) {
      QSignalBlocker block(tabs);
      tabs->setCurrentIndex(pages.ActivePageIndex());
    }
    AfterModelCode();
  });
  Bind(control, tabs, tabs, nullptr, [this, tabs, &pages](const TControlChange& change) {
    if (change.Property == TControlProperty::Children) {
      ScheduleRebuild();
      return;
    }
    QSignalBlocker block(tabs);
    for (int i = 0; i < pages.PageCount() && i < tabs->count(); ++i) {
      tabs->setTabText(i, ToQt(pages.Page(i)->Caption()));
      tabs->setTabVisible(i, pages.Page(i)->Visible());
    }
    // A negative ActivePageIndex leaves Qt's current tab as it is.
    if (pages.ActivePageIndex() >= 0) tabs->setCurrentIndex(pages.ActivePageIndex());
  });
  return tabs;
}

QWidget* TQtFormView::RenderLabel(TQLControl& control, QWidget* parent) {
  auto* label = new QLabel(parent);
  Bind(control, nullptr, label, nullptr, [label, &control](const TControlChange&) { label->setText(ToQt(control.Caption())); });
  return label;
}

QWidget* TQtFormView::RenderButton(TQLControl& control, QWidget* parent) {
  auto& button = static_cast<TQLButton&>(control);
  auto* widget = new QPushButton(parent);
  // Enter belongs to the fields (and the window's Enter-as-Tab setting), not
  // to whichever button Qt would make the default.
  widget->setAutoDefault(false);
  connect(widget, &QPushButton::clicked, this, [this, &button] {
    if (!*alive_) return;
    // refused_ is set by FocusChanged when the press moved focus and the model refused it; that
    // click is swallowed once.
    if (refused_ == &button) {  // the window refused the focus on the press
      refused_ = nullptr;
      return;
    }
    // The model's active control must move to the button before Click runs; a refusal drops the
    // click.
    if (!Activate(button)) return;
    button.Click();
    if (*alive_) AfterModelCode();
  });
  // "查询[&Q]" reads the same to Qt: Alt+Q clicks it, Q is underlined.
  Bind(control, widget, widget, nullptr, [widget, &control](const TControlChange&) { widget->setText(ToQt(control.Caption())); });
  return widget;
}

QWidget* TQtFormView::RenderCheckBox(TQLControl& control, QWidget* parent) {
  auto& box = static_cast<TQLCheckBox&>(control);
  auto* widget = new QCheckBox(parent);
  // After the click the box is reset from the model with signals blocked, so a refused activation
  // or a Click that changes nothing leaves it showing the model's state.
  connect(widget, &QCheckBox::clicked, this, [this, widget, &box] {
    if (!*alive_) return;
    if (Activate(box)) box.Click();
    if (!*alive_) return;
    QSignalBlocker block(widget);
    widget->setChecked(box.Checked());
    AfterModelCode();
  });
  Bind(control, widget, widget, nullptr, [widget, &box](const TControlChange&) {
    QSignalBlocker block(widget);
    widget->setText(ToQt(box.Caption()));
    widget->setChecked(box.Checked());
  });
  return widget;
}

QWidget* TQtFormView::RenderEdit(TQLControl& control, QWidget* parent) {
  auto& edit = static_cast<TQLEdit&>(control);
  auto* field = new TQtTypedEdit(edit, nullptr);
  field->OnNavigationKey = [this](int key) { return HandleNavigationKey(key); };
  field->OnEdited = [this] { AfterModelCode(); };
  edits_.push_back(field);

  QWidget* outer = field;
  QLabel* words = nullptr;
  auto* money = dynamic_cast<TQLMoneyEdit*>(&edit);
  // mpBottom puts the words under the field, any other position beside it; both halves stretch
  // equally.
  if (money != nullptr) {
    // The amount in words beside (or under) the field.
    outer = new QWidget(parent);
    QBoxLayout* box = money->MoneyPosition == mpBottom ? static_cast<QBoxLayout*>(new QVBoxLayout(outer))
                                                      : static_cast<QBoxLayout*>(new QHBoxLayout(outer));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(money->MoneySpacing);
    field->setParent(outer);
    box->addWidget(field, 1);
    words = new QLabel(outer);
    words->setObjectName(ToQt(edit.Name()) + QStringLiteral("Words"));
    words->setStyleSheet(QStringLiteral("color: #a00000;"));
    box->addWidget(words, 1);
  } else {
    field->setParent(parent);
  }
  // The editor is the focus widget while the wrapper (for money fields) is what is shown, hidden
  // and enabled.
  Bind(control, field, outer, nullptr, [field, words, money](const TControlChange&) {
    field->SyncFromModel();
    if (words != nullptr) {
      words->setText(ToQt(money->MoneyCaption()));
      words->setVisible(money->MoneyDisplay);
    }
  });
  // The field's own name on the editor too: it is what the operator's
  // window and tests find it by.
  field->setObjectName(ToQt(edit.Name()));
  return outer;
}

QWidget* TQtFormView::RenderCombo(TQLControl& control, QWidget* parent) {
  auto& box = static_cast<TQLComboBox&>(control);
  auto* widget = new QComboBox(parent);
  widget->setInsertPolicy(QComboBox::NoInsert);
  widget->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  widget->setMinimumContentsLength(8);
  auto apply = [widget, &box](const TControlChange&) {
    QSignalBlocker block(widget);
    if (widget->isEditable() != box.AllowFreeText()) widget->setEditable(box.AllowFreeText());
    QStringList items = ComboItems(box);
    if (!SameItems(*widget, items)) {
      widget->clear();
      widget->addItems(items);
    }
    // With no item chosen, an editable combo shows the model's free text instead.
    if (box.ItemIndex() >= 0) {
      widget->setCurrentIndex(box.ItemIndex());
    } else {
      widget->setCurrentIndex(-1);
      if (widget->isEditable() && widget->currentText() != ToQt(box.Text())) widget->setEditText(ToQt(box.Text()));
    }
  };
  // Qt emits activated only for the operator's choice, not for setCurrentIndex in apply, so
  // syncing does not loop back into the model.
  connect(widget, &QComboBox::activated, this, [this, &box](int index) {
    if (!*alive_) return;
    if (Activate(box)) box.SetItemIndex(index);
    if (*alive_) AfterModelCode();
  });
  Bind(control, widget, widget, nullptr, apply);
  // A free text counts when the operator leaves it or presses Enter.
  auto takeText = [this, widget, &box] {
    if (!*alive_ || !widget->isEditable()) return;
    QLString text;
    // Text that cannot be converted, or that the model rejects, is replaced by the model's text.
    if (!FromQt(widget->currentText(), text) || !box.SetText(text)) {
      QSignalBlocker block(widget);
      widget->setEditText(ToQt(box.Text()));
    }
    AfterModelCode();
  };
  // Decided at build time; the filter gives the free-text line the same Enter, Up and Down
  // handling as the fields.
  if (box.AllowFreeText() && widget->lineEdit() != nullptr) {
    connect(widget->lineEdit(), &QLineEdit::editingFinished, this, takeText);
    widget->lineEdit()->installEventFilter(this);
  }
  return widget;
}

QWidget* TQtFormView::RenderCheckCombo(TQLControl& control, QWidget* parent) {
  auto& box = static_cast<TQLCheckComboBox&>(control);
  auto* widget = new QComboBox(parent);
  auto* items = new QStandardItemModel(widget);
  widget->setModel(items);
  // The line shows the checked items; the operator checks them in the list.
  widget->setEditable(true);
  widget->lineEdit()->setReadOnly(true);
  auto apply = [widget, items, &box](const TControlChange&) {
    QSignalBlocker block(widget);
    QSignalBlocker blockItems(items);
    QStringList texts = ComboItems(box);
    if (!SameItems(*widget, texts)) {
      items->clear();
      for (const QString& text : texts) {
        auto* item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        items->appendRow(item);
      }
    }
    for (int i = 0; i < items->rowCount(); ++i)
      items->item(i)->setCheckState(box.Checked(i) ? Qt::Checked : Qt::Unchecked);
    // No current item, so the read-only line shows the model's text for the checked items.
    widget->setCurrentIndex(-1);
    widget->setEditText(ToQt(box.Text()));
  };
  connect(widget, &QComboBox::activated, this, [this, &box, widget, apply](int index) {
    if (!*alive_) return;
    // Each activation toggles one item, then the list is resynced and reopened.
    if (Activate(box)) box.SetChecked(index, !box.Checked(index));
    if (!*alive_) return;
    apply(TControlChange{});
    widget->showPopup();  // several may be checked in one go
    AfterModelCode();
  });
  Bind(control, widget, widget, nullptr, apply);
  return widget;
}

QWidget* TQtFormView::RenderRadioGroup(TQLControl& control, QWidget* parent) {
  auto& group = static_cast<TQLRadioGroup&>(control);
  auto* box = new QGroupBox(parent);
  auto* grid = new QGridLayout(box);
  auto* buttons = new QButtonGroup(box);
  buttons->setExclusive(true);
  connect(buttons, &QButtonGroup::idClicked, this, [this, &group](int id) {
    if (!*alive_) return;
    if (Activate(group)) group.SetItemIndex(id);
    if (*alive_) AfterModelCode();
  });
  auto apply = [box, grid, buttons, &group](const TControlChange&) {
    box->setTitle(ToQt(group.Caption()));
    const QLStringVector& items = group.Items();
    // Buttons are rebuilt only when count or texts differ; each button's id equals its item index.
    bool same = int(items.size()) == int(buttons->buttons().size());
    for (int i = 0; same && i < int(items.size()); ++i)
      same = buttons->button(i) != nullptr && buttons->button(i)->text() == ToQt(items[size_t(i)]);
    if (!same) {
      for (QAbstractButton* old : buttons->buttons()) {
        buttons->removeButton(old);
        delete old;
      }
      const int columns = std::max(1, group.Columns);
      for (int i = 0; i < int(items.size()); ++i) {
        auto* radio = new QRadioButton(ToQt(items[size_t(i)]), box);
        buttons->addButton(radio, i);
        grid->addWidget(radio, i / columns, i % columns);
      }
    }
    QSignalBlocker block(buttons);
    // Exclusive is lifted while checking, so an ItemIndex of -1 can leave every button unchecked.
    buttons->setExclusive(false);
    for (QAbstractButton* radio : buttons->buttons()) radio->setChecked(buttons->id(radio) == group.ItemIndex());
    buttons->setExclusive(true);
  };
  Bind(control, box, box, nullptr, apply);
  return box;
}

QWidget* TQtFormView::RenderMemo(TQLControl& control, QWidget* parent) {
  auto& memo = static_cast<TQLMemo&>(control);
  auto* widget = new QPlainTextEdit(parent);
  // setPlainText from the binding is blocked; the equal-text check keeps other echoes from
  // reaching SetText again.
  connect(widget, &QPlainTextEdit::textChanged, this, [this, widget, &memo] {
    if (!*alive_) return;
    QLString text = MemoFromQt(widget->toPlainText());
    if (text == memo.Text()) return;
    memo.SetText(text);
    AfterModelCode();
  });
  Bind(control, widget, widget, nullptr, [widget, &memo](const TControlChange&) {
    widget->setReadOnly(memo.ReadOnly());
    QString text = MemoToQt(memo.Text());
    if (widget->toPlainText() != text) {
      QSignalBlocker block(widget);
      widget->setPlainText(text);
    }
  });
  return widget;
}

// A page of HTML in a text browser: Qt's rich text covers the tables,
// headings and lists of the format files, without a web engine.
QWidget* TQtFormView::RenderHtmlView(TQLControl& control, QWidget* parent) {
  auto& view = static_cast<TQLHtmlView&>(control);
  auto* widget = new QTextBrowser(parent);
  widget->setOpenLinks(false);
  // Only Text or Everything resets the page, so other changes keep the page and its scroll
  // position.
  Bind(control, widget, widget, nullptr, [widget, &view](const TControlChange& change) {
    if (change.Property == TControlProperty::Text || change.Property == TControlProperty::Everything)
      widget->setHtml(ToQt(view.Html()));
  });
  return widget;
}

QWidget* TQtFormView::RenderList(TQLControl& control, QWidget* parent) {
  auto& list = static_cast<TQLListView&>(control);
  // The list widget holds alive_ too, so it can stop touching the list once the model is gone.
  auto* widget = new TQtListWidget(list, alive_, parent);
  widget->OnActivate = [this, &list] { return Activate(list); };
  widget->OnActed = [this] { AfterModelCode(); };
  // The table inside takes the focus; the whole list widget is what is shown and named.
  Bind(control, widget->Table(), widget, nullptr, nullptr);
  return widget;
}

QStatusBar* TQtFormView::RenderStatusBar(TQLControl& control, QWidget* parent) {
  auto& bar = static_cast<TQLStatusBar&>(control);
  auto* widget = new QStatusBar(parent);
  widget->setSizeGripEnabled(false);
  widget->setContentsMargins(6, 0, 6, 0);
  // Shared, because the binding lambda is copied into the binding and the subscription and all
  // copies must see one panel list.
  auto panels = std::make_shared<std::vector<QLabel*>>();
  Bind(control, nullptr, widget, nullptr, [widget, panels, &bar](const TControlChange&) {
    // Labels are added or deleted until their count matches PanelCount.
    while (int(panels->size()) < bar.PanelCount()) {
      auto* label = new QLabel(widget);
      label->setObjectName(QStringLiteral("panel%1").arg(panels->size()));
      // The first panel is narrow (a count, a time); the last takes the rest.
      widget->addWidget(label, panels->empty() ? 0 : 1);
      if (panels->empty()) label->setMinimumWidth(120);
      panels->push_back(label);
    }
    while (int(panels->size()) > bar.PanelCount()) {
      delete panels->back();
      panels->pop_back();
    }
    for (int i = 0; i < int(panels->size()); ++i) {
      QLabel* label = (*panels)[size_t(i)];
      label->setText(ToQt(bar.PanelText(i)));
      // An empty panel before others (the busy time, most of the time)
      // takes no room, so the text after it starts at the window's edge.
      label->setVisible(!label->text().isEmpty() || i + 1 == int(panels->size()));
    }
  });
  return widget;
}

// Only controls bound with a focus widget are found; others give null.
QWidget* TQtFormView::WidgetOf(const TQLControl& control) const {
  auto it = focusWidgets_.find(&control);
  return it == focusWidgets_.end() ? nullptr : it->second;
}

QWidget* TQtFormView::WidgetOf(const QString& name) const {
  if (!*alive_) return nullptr;
  QLString key;
  if (!FromQt(name, key)) return nullptr;
  // Gives null when the model is gone, the name cannot be converted or no control has it.
  TQLControl* control = hooks_->Root().Find(key);
  return control == nullptr ? nullptr : WidgetOf(*control);
}

TQLControl* TQtFormView::ControlOf(const QWidget* widget) const {
  // Walks up the parents so a click inside a composite widget maps to its control, stopping at
  // this view.
  for (const QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget()) {
    auto it = controls_.find(w);
    if (it != controls_.end()) return it->second;
  }
  return nullptr;
}

void TQtFormView::SyncFromModels() {
  if (!*alive_) return;
  const TControlChange all{TControlProperty::Everything, -1};
  for (const TBinding& binding : bindings_) binding.Apply(all);
  ReflowGrids();
}

void TQtFormView::FocusActiveControl() {
  if (!*alive_) return;
  TQLControl* active = hooks_->ActiveControl();
  QWidget* widget = active == nullptr ? nullptr : WidgetOf(*active);
  if (widget == nullptr || widget->hasFocus()) return;
  // The guard keeps FocusChanged from taking this program-made move as the operator's.
  inFocusChange_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  inFocusChange_ = false;
}

bool TQtFormView::Activate(TQLControl& control) {
  if (!*alive_) return false;
  // Already active counts as success without asking the hooks; on refusal the focus goes back to
  // the active control.
  if (hooks_->ActiveControl() == &control) return true;
  inFocusChange_ = true;
  bool ok = hooks_->FocusControl(control);
  inFocusChange_ = false;
  // FocusControl runs model code, which can close the window; nothing more is done then.
  if (!*alive_) return false;
  if (!ok) FocusActiveControl();
  return ok;
}

void TQtFormView::FocusChanged(QWidget*, QWidget* now) {
  if (inFocusChange_ || !*alive_ || now == nullptr) return;
  TQLControl* control = ControlOf(now);
  if (control == nullptr || control == hooks_->ActiveControl()) return;
  inFocusChange_ = true;
  bool ok = hooks_->FocusControl(*control);
  inFocusChange_ = false;
  if (!*alive_) return;
  if (!ok) {
    // The field that has the focus refused to let it go (its check said
    // why): it gets it back, and the click that moved it does not count.
    refused_ = control;
    FocusActiveControl();
  } else {
    refused_ = nullptr;
    // Entering a money field shows its plain amount, all selected.
    for (TQtTypedEdit* edit : edits_)
      if (focusWidgets_[control] == edit) edit->SyncFromModel(true);
  }
  // Runs after an accepted and a refused move alike, so every binding shows the model's state.
  AfterModelCode();
}

bool TQtFormView::HandleNavigationKey(int key, bool ctrl) {
  // Returns true only when the hooks consume the key; the focus then follows the active control.
  if (!*alive_ || !hooks_->KeyDown(key, ctrl)) return false;
  FocusActiveControl();
  AfterModelCode();
  return true;
}

void TQtFormView::AfterModelCode() {
  if (!*alive_) return;
  SyncFromModels();
  if (OnModelCodeRan) OnModelCodeRan();
}

bool TQtFormView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only unmodified Enter, Up and Down, unmodified F5 and Ctrl with a letter are offered to the
    // hooks; the letter goes as Qt's key value with ctrl set. Keys the hooks do not take continue
    // to the widget.
    int virtualKey = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? 0x0D
                     : key->key() == Qt::Key_Up                                     ? 0x26
                     : key->key() == Qt::Key_Down                                   ? 0x28
                                                                                    : 0;
    if (virtualKey != 0 && key->modifiers() == Qt::NoModifier && HandleNavigationKey(virtualKey)) return true;
    // The window's own keys: F5, and letters with Ctrl (Ctrl+F shows a
    // row's details as F5 does).
    if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier && HandleNavigationKey(0x74)) return true;
    if (key->modifiers() == Qt::ControlModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z &&
        HandleNavigationKey(static_cast<int>(key->key()), true))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TQtFormView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The model hears every size, including those a tab or scroll area imposes.
  if (*alive_) hooks_->Resized(event->size().width(), event->size().height());
}

bool TQtFormView::event(QEvent* event) {
  // Qt tells every visible widget of a window that becomes active, so a
  // view embedded in the counter's tab or in a dialog hears it too; a view
  // standing on its own is the window system's to watch.
  if (event->type() == QEvent::WindowActivate && *alive_ && isVisible() && !isWindow()) hooks_->Activated();
  return QWidget::event(event);
}
