#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/TextFormat.h"
#include "core/Export.h"
#include "core/QLString.h"

// The kinds of control a window is made of. A renderer (headless, Qt) walks
// a window's control tree and draws each node by its kind; the node's own
// class (TQLComboBox, TQLListView ...) holds the rest of its model.
enum class TControlKind {
  Form,
  Panel,
  GroupBox,
  PageControl,
  TabSheet,
  Label,
  Button,
  Edit,
  MoneyEdit,
  Memo,
  HtmlView,
  ComboBox,
  CheckComboBox,
  CheckBox,
  RadioGroup,
  ListView,
  StatusBar,
  Timer,
};

const char* ControlKindName(TControlKind kind);

// What changed in a control, so that a view bound to it can refresh just
// that part. `Index` names the row, item or panel where the change has one.
enum class TControlProperty {
  Caption,
  Visible,
  Enabled,
  ReadOnly,
  Required,     // an entry field may or may not be left empty now
  Hint,
  Text,
  Items,
  ItemIndex,
  Checked,
  Children,
  ActivePage,
  Focus,
  Columns,
  Rows,         // every row may have changed (filled, cleared, sorted)
  RowInserted,  // Index: the new row
  RowRemoved,   // Index: where the row was
  RowChanged,   // Index: the row whose record changed
  RowChecked,   // Index: the row whose check changed
  Selection,
  Panels,
  Everything,   // the model changed in ways a view should re-read whole
};

struct TControlChange {
  TControlProperty Property = TControlProperty::Everything;
  int Index = -1;
};

// What a window's field check reads of an entry control.
struct TFieldState {
  bool CanBeEmpty = true;
  QLString Text;  // the value as it reads (an amount without separators)
  TTextType Type = ttAny;
  TTextFormat Format;
  // False for a choice taken from a list: its length is the list's business.
  bool CheckLength = true;
  // The "BLPUB" code of the type's value check, empty when the value passes.
  QLString ValueCheckCode;
};

// The base of every control model: a name, a kind, a caption, visibility
// and enabling, its place in the window's control tree, and change
// notifications for views. Controls are members of their window; a
// container holds its children by pointer and never owns them.
//
// Setters notify only when the value changes. Listeners run synchronously,
// on the window thread, in the order they subscribed.
class KV_EXPORT TQLControl {
 public:
  using TListener = std::function<void(TQLControl& control, const TControlChange& change)>;

  TQLControl(TControlKind kind, QLString name);
  virtual ~TQLControl();
  TQLControl(const TQLControl&) = delete;
  TQLControl& operator=(const TQLControl&) = delete;

  TControlKind Kind() const { return kind_; }
  // The class name the system gives the control ("TQLComboBox"); the
  // keyboard settings of a window list controls by it.
  virtual QLString ClassName() const = 0;

  const QLString& Name() const { return name_; }
  const QLString& Caption() const { return caption_; }
  void SetCaption(const QLString& caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  // A timer starts and stops with its enabling.
  virtual void SetEnabled(bool enabled);
  const QLString& Hint() const { return hint_; }
  void SetHint(const QLString& hint);
  int Tag = 0;

  // Visible, or enabled, together with every container above it.
  bool Showing() const;
  bool EffectivelyEnabled() const;
  // Whether the Tab key (and Enter or Up/Down, where a window turns them
  // into Tab) stops at this control.
  virtual bool TabStop() const { return false; }

  // The text of the control where it has one (edit, combo box, memo).
  virtual QLString Text() const { return QLString(); }
  // False for a control that is no entry field; otherwise fills `state`.
  virtual bool FieldState(TFieldState& state) const { return false; }
  // Empties the text of an entry field (the field check does this to a
  // field holding only blanks).
  virtual void ClearText() {}

  // Focus, as the window moves it. Exit returns false when the control
  // refuses to let the focus go (a typed field whose value fails its check).
  virtual void FocusEnter() {}
  virtual bool FocusExit() { return true; }

  // The tree.
  TQLControl* Parent() const { return parent_; }
  const std::vector<TQLControl*>& Children() const { return children_; }
  // This control or the first descendant (depth first, in order) named
  // `name`; nullptr when there is none.
  TQLControl* Find(const QLString& name);
  // Calls `visit` for every descendant, depth first, each container before
  // its children.
  void ForEachDescendant(const std::function<void(TQLControl&)>& visit);

  // Views.
  int Subscribe(TListener listener);
  void Unsubscribe(int id);
  // Tells every listener. Controls call it from their setters, so window
  // code that changes a control through them never needs to.
  void Notify(TControlChange change);
  void Notify(TControlProperty property, int index = -1) { Notify(TControlChange{property, index}); }

 protected:
  // Containers build the tree with these.
  void AttachChild(TQLControl& child);
  void DetachChild(TQLControl& child);

 private:
  TControlKind kind_;
  QLString name_;
  QLString caption_;
  QLString hint_;
  bool visible_ = true;
  bool enabled_ = true;
  TQLControl* parent_ = nullptr;
  std::vector<TQLControl*> children_;
  std::map<int, TListener> listeners_;
  int nextListener_ = 1;
};

// Moves a window's focus from `active` to `target`, as the window and a
// renderer's stand-in for one both do: false when `target` is not showing
// or not enabled, or when the control that has the focus refuses to let it
// go (a typed field whose value fails its check); `active` is then
// unchanged.
KV_EXPORT bool MoveFocus(TQLControl*& active, TQLControl& target);
