/*
 * Implements the typed edit field on raw bytes. Helpers find double-byte character boundaries so
 * that the caret, the selection, backspace and typing never split a character. Every text change
 * goes through Assign, which sets the selection and, only when the text differs, runs Changed,
 * then the view announcement, then OnChange. KeyPress, Type and Paste judge input with AcceptsKey
 * before calling Assign. Enter, Exit and CheckSelf run CheckAndFormat, which trims, checks through
 * the virtual CheckValue and reformats, and reports failures through the message pool and the
 * sink.
 */
#include "controls/QLEdit.h"

#include <algorithm>
#include <vector>

#include "controls/MessagePool.h"
#include "controls/TextTypeRules.h"
#include "format/AmountFormat.h"
#include "format/FieldCheckCodes.h"

namespace {

// Any byte in this range is taken as a lead byte, and the byte after it as its trail byte whatever
// its value.
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Byte offsets where the characters of `s` start, and its length.
std::vector<int> CharacterStarts(const QLString& s) {
  std::vector<int> starts;
  // A lead byte that is the last byte has no trail, so it counts as a one-byte character; "a"
  // followed by one two-byte character gives starts 0 and 1, then 3 for the length.
  for (size_t i = 0; i < s.size(); i += (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1) {
    starts.push_back(static_cast<int>(i));
  }
  // The length is the final boundary, so character i spans starts[i] to starts[i+1] and an end
  // offset can be rounded up to it.
  starts.push_back(s.Length());
  return starts;
}

// The nearest character start at or before `offset`.
int CharacterStartAtOrBefore(const QLString& s, int offset) {
  // Scans from the beginning because a trail byte can be told from a lead byte only by knowing
  // where the characters before it start.
  int best = 0;
  for (int start : CharacterStarts(s)) {
    if (start > offset) break;
    best = start;
  }
  return best;
}

// "007" -> "7", "-007" -> "-7", "000" -> "0".
QLString WithoutLeadingZeros(const QLString& s) {
  size_t sign = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  size_t first = s.find_first_not_of('0', sign);
  // When only zeros follow the sign, the last zero is kept, so "-000" gives "-0"; callers pass at
  // least two bytes, so size() - 1 does not wrap.
  if (first == std::string::npos || first == s.size()) first = s.size() - 1;
  // Keeps a sign-only text from losing its sign.
  if (first < sign) first = sign;
  return QLString(s.substr(0, sign) + s.substr(first));
}

// The message-pool code of a check's code: "BLPUB03" -> "FMCOM03".
QLString PoolCode(const QLString& code) {
  // Any other code is returned unchanged, and having no pool entry it gets an empty text from
  // GetMessage.
  if (code.compare(0, 5, "BLPUB") == 0) return QLString("FMCOM") + code.substr(5);
  return code;
}

}  // namespace

TQLEdit::TQLEdit(QLString name, QLString caption) : TQLEdit(TControlKind::Edit, std::move(name), std::move(caption)) {}

TQLEdit::TQLEdit(TControlKind kind, QLString name, QLString caption) : TQLControl(kind, std::move(name)) {
  if (!caption.empty()) SetCaption(caption);
}

TQLEdit::~TQLEdit() = default;

void TQLEdit::SetCanBeEmpty(bool canBeEmpty) {
  if (canBeEmpty_ == canBeEmpty) return;
  canBeEmpty_ = canBeEmpty;
  Notify(TControlProperty::Required);
}

void TQLEdit::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  Notify(TControlProperty::ReadOnly);
}

void TQLEdit::SetTextType(TTextType type) {
  textType_ = type;
  ApplyTextTypeDefaults(type, format_, alignment_, passwordChar_);
  // Unlike the other setters it has no early return: it always resets the format, alignment and
  // password character to the type's defaults and announces everything, so format values set
  // earlier are lost.
  Notify(TControlProperty::Everything);
}

void TQLEdit::SetAlignment(TAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Notify(TControlProperty::Everything);
}

void TQLEdit::SetPasswordChar(char c) {
  if (passwordChar_ == c) return;
  passwordChar_ = c;
  Notify(TControlProperty::Everything);
}

void TQLEdit::SetLanguage(TLanguageType language) { language_ = language; }

QLString TQLEdit::PlainValue(const QLString& shown) const {
  if (textType_ != ttCurrency || shown.empty()) return shown;
  QLString plain = StrFToCurrency(shown);
  // A text that is no amount at all is kept, without separators, so that the
  // check sees it and fails rather than finding nothing.
  if (plain.empty()) return shown.Replace(",", "");
  // A converted amount that starts with '+' loses it, so the value never carries an explicit plus
  // sign.
  if (plain[0] == '+') plain.erase(0, 1);
  return plain;
}

QLString TQLEdit::Text() const { return PlainValue(text_); }

void TQLEdit::SetText(const QLString& text) { Assign(text, text.Length(), 0); }

void TQLEdit::SetSelection(int start, int length) {
  int len = text_.Length();
  // The start is clamped to 0..length and moved back to a character start. With text "a" plus one
  // two-byte character, SetSelection(2, 0) puts the caret at 1, and SetSelection(1, 1) selects
  // both bytes, length 2.
  int s = CharacterStartAtOrBefore(text_, std::clamp(start, 0, len));
  int e = s;
  if (length > 0) {
    // A selection ending inside a character takes the whole character.
    auto starts = CharacterStarts(text_);
    // lower_bound always finds an element because the clamped end never exceeds the last boundary,
    // which is the length.
    e = *std::lower_bound(starts.begin(), starts.end(), std::clamp(start + length, s, len));
  }
  selStart_ = s;
  selLength_ = e - s;
}

void TQLEdit::Assign(QLString text, int selStart, int selLength) {
  // Compared before the move, since text is emptied by it.
  bool changed = text != text_;
  text_ = std::move(text);
  // The selection is set even when the text is unchanged, so Enter's select-all also works on a
  // text that is already plain.
  SetSelection(selStart, selLength);
  if (!changed) return;
  // Changed runs first so a subclass's derived state is current when the views and OnChange read
  // the field.
  Changed();
  Notify(TControlProperty::Text);
  if (OnChange) OnChange(*this);
}

void TQLEdit::Changed() {}

bool TQLEdit::KeyPress(const QLString& character) {
  if (character.empty() || readOnly_ || !Enabled()) return false;
  unsigned char first = static_cast<unsigned char>(character[0]);
  // Backspace returns true even with the caret at 0 and nothing selected, where nothing is
  // deleted.
  if (first == 8 && character.size() == 1) {
    if (selLength_ > 0) {
      Assign(QLString(text_.substr(0, selStart_) + text_.substr(selStart_ + selLength_)), selStart_, 0);
    } else if (selStart_ > 0) {
      // Steps back from the byte before the caret to its character start, so a double-byte
      // character is deleted whole.
      int from = CharacterStartAtOrBefore(text_, selStart_ - 1);
      Assign(QLString(text_.substr(0, from) + text_.substr(selStart_)), from, 0);
    }
    return true;
  }
  // Other control characters are consumed without change (true); only byte 0 is reported as
  // dropped.
  if (first < 32 && character.size() == 1) return first != 0;

  TEditState state{text_, selStart_, selLength_};
  // Both bytes of a double-byte character are judged against the same unchanged state, unlike
  // Paste, which advances its state after each byte.
  for (char c : character) {
    if (!AcceptsKey(textType_, format_, state, static_cast<unsigned char>(c))) return false;
  }
  int newLength = text_.Length() - selLength_ + character.Length();
  // The limit counts bytes after the selection is replaced: with MaxLength 5, a 5-byte text and 2
  // bytes selected, a two-byte character gives 5 and is taken.
  if (format_.MaxLength > 0 && newLength > format_.MaxLength) return false;
  Assign(QLString(text_.substr(0, selStart_) + character + text_.substr(selStart_ + selLength_)),
         selStart_ + character.Length(), 0);
  return true;
}

int TQLEdit::Type(const QLString& keys) {
  int taken = 0;
  auto starts = CharacterStarts(keys);
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    if (KeyPress(QLString(keys.substr(starts[i], starts[i + 1] - starts[i])))) ++taken;
  }
  return taken;
}

bool TQLEdit::Paste(const QLString& clipboard) {
  if (readOnly_ || !Enabled()) return false;
  QLString clip = clipboard;
  // Cut at the first CR or LF; a clipboard that starts with a line break becomes empty, and
  // nothing is pasted.
  if (textType_ != ttSwift) clip = QLString(clip.substr(0, clip.find_first_of("\r\n")));
  if (clip.empty()) return false;

  if (textType_ == ttBankName) {
    QLString code;
    // Only pass or fail counts here; the code the bank-name check sets is dropped.
    if (!CheckBankName(clip, code)) return false;
  } else if (textType_ == ttSwift) {
    if (!CheckSwift(clip)) return false;
  }
  // Judge every byte as if typed in turn, the first against the selection.
  TEditState state{text_, selStart_, selLength_};
  for (char c : clip) {
    unsigned char b = static_cast<unsigned char>(c);
    bool lineBreak = textType_ == ttSwift && (b == '\r' || b == '\n');
    if (b < 32 && !lineBreak) return false;  // tabs and the like never belong in a field
    // Bank names and SWIFT texts were judged whole above.
    if (textType_ != ttBankName && textType_ != ttSwift && !AcceptsKey(textType_, format_, state, b)) return false;
    // The state advances one byte at a time, so the trail byte of a pasted character is judged
    // with the caret after its lead byte.
    state.text = QLString(state.text.substr(0, state.selStart) + c + state.text.substr(state.selStart + state.selLength));
    state.selStart += 1;
    state.selLength = 0;
  }
  // Checked on the whole result, so a paste that would overflow leaves the field untouched.
  if (format_.MaxLength > 0 && state.text.Length() > format_.MaxLength) return false;
  Assign(state.text, state.selStart, 0);
  return true;
}

void TQLEdit::Enter() {
  focused_ = true;
  if (textType_ == ttCurrency) {
    QLString plain = Text();
    // Selecting the whole amount lets the first key replace it; Assign fires OnChange when the
    // plain text differs from the formatted one.
    Assign(plain, 0, plain.Length());
  }
  if (OnEnter) OnEnter(*this);
}

bool TQLEdit::Exit() {
  // On failure focused_ stays true (CheckAndFormat sets it), so a later FocusExit checks again.
  if (!CheckAndFormat()) return false;
  focused_ = false;
  if (OnExit) OnExit(*this);
  return true;
}

bool TQLEdit::CheckSelf() { return CheckAndFormat(); }

bool TQLEdit::CheckValue(const QLString& value, QLString& code) const {
  return CheckTypedValue(textType_, value, code);
}

QLString TQLEdit::ValueCheckCode() const {
  QLString value = PlainValue(text_.Trim());
  QLString code;
  if (value.empty() || CheckValue(value, code)) return QLString();
  return code;
}

bool TQLEdit::CheckAndFormat() {
  QLString trimmed = text_.Trim();
  // A blank text is cleared to empty and passes; whether the field may be empty is judged by the
  // window through FieldState.
  if (trimmed.empty()) {
    Assign(trimmed, 0, 0);
    return true;
  }
  QLString value = PlainValue(trimmed);
  QLString code;
  if (!CheckValue(value, code)) {
    QLString poolCode = PoolCode(code);
    // A code with no pool text gives the code followed by a lone blank.
    lastMessage_ = poolCode + " " + GetMessage(poolCode, language_);
    focused_ = true;
    if (sink_ != nullptr) sink_->ShowMessage(lastMessage_);
    return false;
  }
  lastMessage_.clear();
  QLString shown = trimmed;
  if (textType_ == ttCurrency) {
    // Formats from the plain value with two decimals, so a typed "1234.5" is shown with two
    // decimal digits.
    shown = CurrencyToStrF(value, 2);
  } else if (textType_ == ttInteger && trimmed.size() >= 2) {
    shown = WithoutLeadingZeros(trimmed);
  }
  // The caret moves to the end only when the shown text actually changes.
  if (shown != text_) Assign(shown, shown.Length(), 0);
  return true;
}

bool TQLEdit::FieldState(TFieldState& state) const {
  state.CanBeEmpty = canBeEmpty_;
  state.Text = Text();
  state.Type = textType_;
  state.Format = format_;
  state.CheckLength = true;
  state.ValueCheckCode = ValueCheckCode();
  return true;
}

void TQLEdit::ClearText() { SetText(QLString()); }

void TQLEdit::FocusEnter() {
  Enter();
  Notify(TControlProperty::Focus);
}

// A field that does not hold the focus passes without a check.
bool TQLEdit::FocusExit() { return !focused_ || Exit(); }
