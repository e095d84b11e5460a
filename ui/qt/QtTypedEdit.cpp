/*
 * Connects a Qt line edit to a TQLEdit model whose text is held as double-byte code page bytes.
 * Each edit first copies the widget's selection into the model (SelectionToModel). The model then
 * changes its text through KeyPress or Paste, the widget is redrawn from the model
 * (SyncFromModel), and OnEdited runs when something changed. ByteOffsetOf and QtPositionOf
 * translate between UTF-16 positions and byte offsets, counting a lead byte with its trail as one
 * position. Undo, redo and word or line deletion keys are accepted without effect, and drag and
 * drop is off.
 */
#include "ui/qt/QtTypedEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include "controls/QLEdit.h"
#include "ui/qt/QtText.h"

namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// The bytes of the character starting at `offset`.
int CharacterBytes(const QLString& text, int offset) {
  // Out of range gives 0, which DeleteForward reads as nothing to delete.
  if (offset < 0 || offset >= text.Length()) return 0;
  // A lead byte counts 2 only when a trail byte follows it; a lone lead byte at the end counts 1.
  return IsLeadByte(static_cast<unsigned char>(text[size_t(offset)])) && offset + 1 < text.Length() ? 2 : 1;
}

}  // namespace

// Every double-byte character is one UTF-16 unit: GBK and Big5 hold only
// characters of the basic plane.
int ByteOffsetOf(const QLString& gbk, int position) {
  int offset = 0;
  // For the bytes 41 B0 A1 42, position 2 walks 1 byte and then 2, giving offset 3. A position
  // past the end stops at the text's length.
  for (int i = 0; i < position && offset < gbk.Length(); ++i) offset += CharacterBytes(gbk, offset);
  return offset;
}

int QtPositionOf(const QLString& gbk, int byteOffset) {
  int position = 0;
  // Counts characters until their bytes reach `byteOffset`. In the same text, offset 3 gives
  // position 2. Offset 2, inside the pair, also gives 2: the position after that character.
  for (int offset = 0; offset < byteOffset && offset < gbk.Length(); ++position)
    offset += CharacterBytes(gbk, offset);
  return position;
}

TQtTypedEdit::TQtTypedEdit(TQLEdit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
  // No text may enter without passing the model's filter, so dragging and dropping are off.
  setDragEnabled(false);
  setAcceptDrops(false);
  setObjectName(ToQt(edit.Name()));
  SyncFromModel();
}

void TQtTypedEdit::SyncFromModel(bool withSelection) {
  const QString shown = ToQt(edit_.DisplayText());
  if (text() != shown) {
    setText(shown);
    // A new text invalidates the old caret, so the selection is always taken from the model then.
    withSelection = true;
  }
  if (withSelection) {
    const QLString& display = edit_.DisplayText();
    int start = QtPositionOf(display, edit_.SelStart());
    int end = QtPositionOf(display, edit_.SelStart() + edit_.SelLength());
    // An empty or reversed range places only the caret, at its start.
    if (end > start)
      setSelection(start, end - start);
    else
      setCursorPosition(start);
  }
  setAlignment(QtAlignment(edit_.Alignment()));
  // Any non-zero password character hides the text with Qt's own echo mark, not with the model's
  // character.
  setEchoMode(edit_.PasswordChar() != 0 ? QLineEdit::Password : QLineEdit::Normal);
  setReadOnly(edit_.ReadOnly());
}

void TQtTypedEdit::SelectionToModel() {
  // If the widget's text has drifted from the model, it is reset first, so its positions map onto
  // the model's bytes.
  if (text() != ToQt(edit_.DisplayText())) SyncFromModel();
  const QLString& display = edit_.DisplayText();
  if (hasSelectedText()) {
    int start = ByteOffsetOf(display, selectionStart());
    int end = ByteOffsetOf(display, selectionStart() + selectionLength());
    // Both ends are converted separately, so one selected double-byte character becomes a length
    // of 2 bytes.
    edit_.SetSelection(start, end - start);
  } else {
    edit_.SetSelection(ByteOffsetOf(display, cursorPosition()), 0);
  }
}

int TQtTypedEdit::TypeText(const QString& typed) {
  // A read-only field takes nothing and skips the sync.
  if (isReadOnly()) return 0;
  SelectionToModel();
  int taken = 0;
  // Each code point is converted and filtered alone, so one refused character does not stop the
  // rest.
  for (uint codePoint : typed.toUcs4()) {
    QLString character;
    // A character with no form in the operator's code page cannot be
    // held by the field: it is dropped as a rejected key is.
    if (!FromQt(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1), character)) continue;
    if (character.empty()) continue;
    if (edit_.KeyPress(character)) ++taken;
  }
  // The model's text and caret, also when every key was dropped: the
  // widget must not show what the model refused.
  SyncFromModel(true);
  if (taken > 0 && OnEdited) OnEdited();
  return taken;
}

bool TQtTypedEdit::PasteText(const QString& clipboard) {
  if (isReadOnly()) return false;
  SelectionToModel();
  QLString text;
  // The whole clipboard text must convert; one character outside the code page refuses the entire
  // paste.
  bool pasted = FromQt(clipboard, text) && edit_.Paste(text);
  SyncFromModel(true);
  if (pasted && OnEdited) OnEdited();
  return pasted;
}

bool TQtTypedEdit::Backspace() {
  SelectionToModel();
  return ModelBackspace();
}

bool TQtTypedEdit::ModelBackspace() {
  // The deletion goes to the key filter as the backspace character 0x08, so the model's own rules
  // decide what is removed.
  bool done = edit_.KeyPress("\x08");
  SyncFromModel(true);
  if (done && OnEdited) OnEdited();
  return done;
}

bool TQtTypedEdit::DeleteForward() {
  SelectionToModel();
  // With no selection, the character after the caret (1 or 2 bytes) is selected and removed as a
  // backspace on that selection. At the end of the text there is nothing to delete.
  if (edit_.SelLength() == 0) {
    int bytes = CharacterBytes(edit_.DisplayText(), edit_.SelStart());
    if (bytes == 0) return false;
    edit_.SetSelection(edit_.SelStart(), bytes);
  }
  return ModelBackspace();
}

void TQtTypedEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (OnNavigationKey) {
    // Only unmodified Enter, Up and Down are offered to the window, as Windows key numbers. Keys
    // the window does not take fall through to the edit.
    int virtualKey = (key == Qt::Key_Return || key == Qt::Key_Enter) ? 0x0D
                     : key == Qt::Key_Up                              ? 0x26
                     : key == Qt::Key_Down                            ? 0x28
                                                                      : 0;
    if (virtualKey != 0 && event->modifiers() == Qt::NoModifier && OnNavigationKey(virtualKey)) {
      event->accept();
      return;
    }
  }
  // A read-only field keeps all of Qt's key handling; Qt refuses edits there itself.
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteText(QGuiApplication::clipboard()->text());
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    // In password mode, Cut neither copies nor removes anything, though the key is still consumed.
    if (hasSelectedText() && echoMode() == QLineEdit::Normal) {
      copy();
      Backspace();
    }
    event->accept();
    return;
  }
  // These would change the text outside the filter, so they are accepted and do nothing.
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
      event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord) ||
      event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine)) {
    event->accept();
    return;
  }
  if (key == Qt::Key_Backspace) {
    Backspace();
    event->accept();
    return;
  }
  if (key == Qt::Key_Delete) {
    DeleteForward();
    event->accept();
    return;
  }
  const QString typed = event->text();
  // Printable text without Ctrl or Meta counts as typing. Ctrl combinations fall through, so copy
  // and select-all still work.
  if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    TypeText(typed);
    event->accept();
    return;
  }
  // Caret movement, selection, copy, select all: the widget's own.
  QLineEdit::keyPressEvent(event);
}

void TQtTypedEdit::inputMethodEvent(QInputMethodEvent* event) {
  // What an input method composes is shown as the widget shows it; what
  // it commits goes through the key filter like typed keys.
  QInputMethodEvent preedit(event->preeditString(), event->attributes());
  // Only the preedit reaches the base class, so QLineEdit never inserts the committed text itself.
  QLineEdit::inputMethodEvent(&preedit);
  if (!event->commitString().isEmpty()) TypeText(event->commitString());
  event->accept();
}

void TQtTypedEdit::contextMenuEvent(QContextMenuEvent* event) {
  // This menu replaces Qt's standard one, which would offer undo, cut and delete that bypass the
  // filter.
  QMenu menu(this);
  QAction* copyAction = menu.addAction(ByLanguage("Copy", "复制", "複製"));
  // Copy is off in password mode, matching the Cut key.
  copyAction->setEnabled(hasSelectedText() && echoMode() == QLineEdit::Normal);
  QAction* pasteAction = menu.addAction(ByLanguage("Paste", "粘贴", "貼上"));
  pasteAction->setEnabled(!isReadOnly() && !QGuiApplication::clipboard()->text().isEmpty());
  menu.addSeparator();
  QAction* selectAllAction = menu.addAction(ByLanguage("Select all", "全选", "全選"));
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == copyAction) copy();
  else if (chosen == pasteAction) PasteText(QGuiApplication::clipboard()->text());
  else if (chosen == selectAllAction) selectAll();
}
