#pragma once

#include <functional>

#include "controls/Control.h"
#include "controls/LanguageType.h"
#include "controls/MessageSink.h"
#include "controls/TextFormat.h"
#include "core/Export.h"
#include "core/QLString.h"

// The model of a typed input field: an edit control that carries a text type,
// a text format and an emptiness rule. The type decides which keys the field
// takes while the operator types or pastes, what is checked when the operator
// leaves it, and how the value is shown and read back. A view (Qt, or the
// headless window system) feeds the operator's keys, pastes and focus changes
// in and draws DisplayText(); it shows no logic of its own.
//
// A node of the control tree like every other control: name, caption,
// visibility and enabling are the tree's, and every change of the text, the
// read-only state or the emptiness rule is announced to the views.
//
// Texts are GBK bytes (Big5 in a traditional-Chinese window); the caret and
// the selection are byte offsets and never split a double-byte character.
class KV_EXPORT TQLEdit : public TQLControl {
 public:
  explicit TQLEdit(QLString name = QLString(), QLString caption = QLString());
  ~TQLEdit() override;

  QLString ClassName() const override { return "TQLEdit"; }
  bool TabStop() const override { return true; }

  QLString DataField;  // the packet key the field is bound to ("REVACC")
  // How the caption marks a field that must not be empty; read when a view
  // draws the caption.
  TEmptyOption EmptyOption = epNone;
  // Stored with the field for the window's use; the field's own check on
  // leaving runs whatever its value.
  bool CheckWhenExit = true;

  // False: the window's field check refuses the field empty.
  bool CanBeEmpty() const { return canBeEmpty_; }
  void SetCanBeEmpty(bool canBeEmpty);
  // A read-only field shows its text and takes no keys or pastes.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // Called after every change of the text, on entering and on a successful
  // leaving (after the field's own check), as a window's handlers are.
  std::function<void(TQLEdit&)> OnChange;
  std::function<void(TQLEdit&)> OnEnter;
  std::function<void(TQLEdit&)> OnExit;

  TTextType TextType() const { return textType_; }
  // Applies the type's defaults to the format, the alignment and the
  // password character; set the window's own format values after this.
  void SetTextType(TTextType type);
  TTextFormat& TextFormat() { return format_; }
  const TTextFormat& TextFormat() const { return format_; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);
  TLanguageType Language() const { return language_; }
  virtual void SetLanguage(TLanguageType language);

  // The value: for a ttCurrency field the amount without display formatting
  // ("1,234.50" reads "1234.50"), otherwise the text as shown.
  QLString Text() const override;
  // The text as the field shows it.
  const QLString& DisplayText() const { return text_; }
  // Replaces the text; the caret goes to its end.
  void SetText(const QLString& text);

  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  // Moves the caret to `start` and selects `length` bytes from there; both are
  // kept inside the text and off the second byte of a character.
  void SetSelection(int start, int length = 0);
  void SelectAll() { SetSelection(0, text_.Length()); }

  // One typed character: a single byte, or the two bytes of a Chinese
  // character. Returns false when the key filter drops it. An accepted
  // character replaces the selection; backspace (8) deletes the selection or
  // the character before the caret; other control characters change nothing.
  bool KeyPress(const QLString& character);
  // Types `keys` character by character as the operator would; dropped keys
  // are skipped. Returns how many characters were taken.
  int Type(const QLString& keys);

  // Pastes the clipboard text over the selection. Every character is judged
  // by the type's rule in turn (a bank name is checked whole with the
  // bank-name check, a SWIFT text with the SWIFT check); if any fails, or the
  // result would be longer than MaxLength, nothing is pasted. Only the first
  // line of a multi-line text is pasted, except into a SWIFT field.
  bool Paste(const QLString& clipboard);

  // The field gets the focus. A money field then shows its plain amount,
  // all selected, for editing.
  void Enter();
  // The field loses the focus: the text is trimmed, checked by the type's
  // value check and reformatted (amounts with separators and two decimals,
  // integers without leading zeros). On a failed check nothing in the field
  // changes, it keeps the focus, and the message "FMCOMnn text" (the check's
  // "BLPUB" code renamed, in the field's language) goes to the message sink
  // and stays in LastMessage(); the result is false and OnExit is not called.
  bool Exit();
  // The same check and reformatting when a window asks the field to check
  // itself; the focus moves only to a failing field.
  bool CheckSelf();

  // The "BLPUB" code of the type's value check for the present text, or ""
  // when it passes, is empty or the type has no check. Changes nothing.
  QLString ValueCheckCode() const;

  bool Focused() const { return focused_; }
  const QLString& LastMessage() const { return lastMessage_; }

  // `sink` receives the messages the field shows; it must outlive the field.
  void SetMessageSink(TMessageSink* sink) { sink_ = sink; }

  // As the window's focus and field check see the field.
  bool FieldState(TFieldState& state) const override;
  void ClearText() override;
  void FocusEnter() override;
  bool FocusExit() override;

 protected:
  TQLEdit(TControlKind kind, QLString name, QLString caption);
  // Runs after every change of the text, before the views and OnChange
  // hear of it.
  virtual void Changed();
  // The value check of a non-empty plain value: the type's check; a field
  // with a narrower rule adds it. Sets `code` to a "BLPUB" code on failure.
  virtual bool CheckValue(const QLString& value, QLString& code) const;

 private:
  bool CheckAndFormat();
  // Replaces the text and the selection; when the text differs, runs
  // Changed(), announces the text and calls OnChange.
  void Assign(QLString text, int selStart, int selLength);
  QLString PlainValue(const QLString& shown) const;

  bool canBeEmpty_ = true;
  bool readOnly_ = false;
  TTextType textType_ = ttString;
  TTextFormat format_;
  TAlignment alignment_ = taLeftJustify;
  char passwordChar_ = 0;
  TLanguageType language_ = ltGB;
  QLString text_;
  int selStart_ = 0;
  int selLength_ = 0;
  bool focused_ = false;
  QLString lastMessage_;
  TMessageSink* sink_ = nullptr;
};
