#pragma once

#include <QLineEdit>

#include "core/QLString.h"

class TQLEdit;

// The line edit of a typed input field. Every change goes through the
// field's model: typed characters (also those an input method commits) to
// its key filter, pastes to its paste rule, deletions as backspace; the
// widget then shows the model's text and selection. Undo, redo and drops
// are off, as they would bypass the filter. Focus and the check on leaving
// belong to the window (TQtFormView), which knows the field's neighbours.
class TQtTypedEdit : public QLineEdit {
 public:
  explicit TQtTypedEdit(TQLEdit& edit, QWidget* parent = nullptr);

  TQLEdit& Model() const { return edit_; }

  // Shows the model's text, alignment, echo and read-only state; its
  // selection too when the text changed or `withSelection` asks for it (a
  // caret the operator moved stays where it is otherwise).
  void SyncFromModel(bool withSelection = false);
  // Pastes `text` through the model's paste rule; false when it refused.
  bool PasteText(const QString& text);
  // Types `text` character by character through the key filter; returns
  // how many characters were taken.
  int TypeText(const QString& text);

  // Called with Enter (0x0D), Up (0x26) or Down (0x28) before the edit
  // uses the key; true when the window took it.
  std::function<bool(int key)> OnNavigationKey;
  // After every change the operator made through the model.
  std::function<void()> OnEdited;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The widget's selection (UTF-16 positions) as byte offsets in the model.
  void SelectionToModel();
  bool Backspace();
  // Backspace on the model's own selection.
  bool ModelBackspace();
  bool DeleteForward();

  TQLEdit& edit_;
};

// The byte offset in `gbk` of the UTF-16 position `position` of its Qt
// form, and the reverse; both stop at the ends.
int ByteOffsetOf(const QLString& gbk, int position);
int QtPositionOf(const QLString& gbk, int byteOffset);
