#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/Control.h"
#include "ui/qt/QtWindowHooks.h"

class QGridLayout;
class QLabel;
class QStatusBar;
class QVBoxLayout;
class TQtTypedEdit;

// The generic renderer: draws any window's control tree as widgets and
// binds both ways. Containers lay their children out by kind: entry fields
// (typed fields, combo boxes) as caption and editor pairs in a grid of one
// to three pairs a row (by the window's width), buttons in a row at the
// container's foot with their "[&X]" accelerators, lists, pages, groups and
// memos across the whole width, the status bar at the window's foot.
//
// Models announce their changes (TQLControl::Subscribe) and the view
// follows; what a model holds in plain members without announcing it (a
// typed field's format, a money field's position) is read again by
// SyncFromModels(), which the window system runs after every piece of
// window code it calls. The operator's input goes to the models only: the
// view never keeps a value of its own.
//
// The focus is the window's (TQtWindowHooks): when the operator moves it,
// the window is asked first, and a field that refuses to let it go (its
// check on leaving failed and said why) gets it back.
class TQtFormView : public QWidget {
 public:
  explicit TQtFormView(std::unique_ptr<TQtWindowHooks> hooks, QWidget* parent = nullptr);
  ~TQtFormView() override;

  TQtWindowHooks& Hooks() const { return *hooks_; }

  // The widget that takes the focus for `control` (the editor of a field),
  // or nullptr when it is not drawn.
  QWidget* WidgetOf(const TQLControl& control) const;
  // The same by the control's name.
  QWidget* WidgetOf(const QString& name) const;
  // The control a widget (or one of its children) draws, or nullptr.
  TQLControl* ControlOf(const QWidget* widget) const;

  // Reads again every control whole, for what models hold in plain members
  // and change without telling.
  void SyncFromModels();
  // Gives the Qt focus to the window's active control.
  void FocusActiveControl();

  // The window model is being destroyed: the view never touches a control
  // again (its destructor included).
  void ModelGone();
  // The window closed while its model lives on: the view lets go of every
  // control now and never touches one again.
  void Detach();
  bool IsModelAlive() const { return *alive_; }

  // Run after every operator action the view handed to a model, once the
  // view caught up with it (the window system syncs the other windows).
  std::function<void()> OnModelCodeRan;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window's size is the view's, wherever the view stands (a tab, a
  // frame, a dialog, a window of its own); the view's window becoming the
  // active one activates the window.
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct TBinding {
    TQLControl* Control = nullptr;
    int Subscription = 0;
    // Brings the widgets up to date with the control; `change` says what
    // changed (Everything: all of it).
    std::function<void(const TControlChange& change)> Apply;
  };

  void Build();
  void ScheduleRebuild();
  // Places the entry fields of every grid again when one was shown or
  // hidden since, so that a hidden field leaves no hole.
  void ReflowGrids();
  void ScheduleReflow();
  void Unbind();
  // Lays out the children of `container` inside `host`.
  void RenderChildren(TQLControl& container, QWidget* host, int pairColumns);
  QWidget* RenderControl(TQLControl& control, QWidget* parent, int pairColumns);
  QWidget* RenderContainer(TQLControl& control, QWidget* parent, int pairColumns);
  QWidget* RenderPages(TQLControl& control, QWidget* parent, int pairColumns);
  QWidget* RenderEdit(TQLControl& control, QWidget* parent);
  QWidget* RenderCombo(TQLControl& control, QWidget* parent);
  QWidget* RenderCheckCombo(TQLControl& control, QWidget* parent);
  QWidget* RenderRadioGroup(TQLControl& control, QWidget* parent);
  QWidget* RenderMemo(TQLControl& control, QWidget* parent);
  QWidget* RenderHtmlView(TQLControl& control, QWidget* parent);
  QWidget* RenderList(TQLControl& control, QWidget* parent);
  QWidget* RenderButton(TQLControl& control, QWidget* parent);
  QWidget* RenderCheckBox(TQLControl& control, QWidget* parent);
  QWidget* RenderLabel(TQLControl& control, QWidget* parent);
  QStatusBar* RenderStatusBar(TQLControl& control, QWidget* parent);
  QLabel* CaptionLabel(TQLControl& control, QWidget* parent);

  // Registers `apply` for `control` and runs it once.
  void Bind(TQLControl& control, QWidget* focusWidget, QWidget* outer, QLabel* caption,
            std::function<void(const TControlChange&)> apply);
  void FocusChanged(QWidget* old, QWidget* now);
  // The operator acts on `control`: the window moves its focus there first.
  bool Activate(TQLControl& control);
  void AfterModelCode();
  bool HandleNavigationKey(int key, bool ctrl = false);

  std::unique_ptr<TQtWindowHooks> hooks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QPointer<QWidget> content_;
  QVBoxLayout* layout_ = nullptr;
  std::vector<TBinding> bindings_;
  std::map<const TQLControl*, QWidget*> focusWidgets_;
  std::map<const QWidget*, TQLControl*> controls_;
  std::vector<TQtTypedEdit*> edits_;
  // The entry fields of one container, in their order, with the
  // visibility they were last placed with.
  struct TGridCell {
    TQLControl* Control = nullptr;
    QWidget* Caption = nullptr;  // none for a check box or a label
    QWidget* Editor = nullptr;
  };
  struct TFieldGrid {
    QGridLayout* Grid = nullptr;
    int PairColumns = 1;
    std::vector<TGridCell> Cells;
    std::vector<bool> Placed;
  };
  std::vector<TFieldGrid> grids_;
  bool inFocusChange_ = false;
  bool rebuildPending_ = false;
  bool reflowPending_ = false;
  // The control the window last refused the focus to: its click (which
  // Qt still delivers after the refusal) is dropped.
  TQLControl* refused_ = nullptr;
};
