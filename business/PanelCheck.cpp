/*
 * Checks the entry fields below a container and reports the first failure as a message code with
 * its parameters. PanelCheckMessage lists the focused control first when it lies inside, then the
 * other descendants. It runs CheckOne on each until one returns a message. CheckOne applies the
 * rules in a fixed order, and CaptionWithoutColon supplies the caption parameter.
 */
#include "business/PanelCheck.h"

#include <vector>

namespace {

bool IsInside(const TQLControl& control, const TQLControl& container) {
  // The walk starts at the control itself, so a container counts as inside itself; the caller
  // excludes that case separately.
  for (const TQLControl* c = &control; c != nullptr; c = c->Parent())
    if (c == &container) return true;
  return false;
}

bool IsSigned(TTextType type) {
  return type == ttInteger || type == ttNumber || type == ttCurrency || type == ttInterestRate;
}

QLString Message(const char* code, const QLString& caption) { return QLString(code) + "  ;" + caption; }

// The first failure of one control, or "".
QLString CheckOne(TQLControl& control) {
  if (!control.Showing() || !control.EffectivelyEnabled()) return QLString();
  TFieldState state;
  // A control that yields no field state is no entry field and passes.
  if (!control.FieldState(state)) return QLString();
  const QLString caption = CaptionWithoutColon(control.Caption());
  const QLString text = state.Text.Trim();

  if (text.empty()) {
    if (state.CanBeEmpty) return QLString();
    // A text of only blanks is cleared, so the field shows as empty when the message is given.
    control.ClearText();
    return Message("BLBTP01", caption);
  }
  if (state.CheckLength) {
    // With MinLength 0 this can never fail.
    if (text.Length() < state.Format.MinLength)
      return Message("BLBTP03", caption) + " ;" + QLString::FromInt(state.Format.MinLength);
    if (state.Format.MaxLength > 0 && text.Length() > state.Format.MaxLength)
      return Message("BLBTP05", caption) + " ;" + QLString::FromInt(text.Length() - state.Format.MaxLength);
  }
  // text[0] exists here, because the empty text returned above.
  if (IsSigned(state.Type) && !state.Format.CanBeNegative && text[0] == '-') return Message("BLBTP04", caption);
  // A non-empty ValueCheckCode is taken as a failed value check; only the caption goes into the
  // message.
  if (!state.ValueCheckCode.empty()) return Message("BLBTP02", caption);
  return QLString();
}

}  // namespace

QLString CaptionWithoutColon(const QLString& caption) {
  // Trailing blanks go first, so "Name: " becomes "Name".
  QLString out = caption.TrimRight();
  if (!out.empty() && out.back() == ':') return out.substr(0, out.size() - 1);
  // The full-width colon of GBK.
  if (out.size() >= 2 && static_cast<unsigned char>(out[out.size() - 2]) == 0xA3 &&
      static_cast<unsigned char>(out[out.size() - 1]) == 0xBA)
    return out.substr(0, out.size() - 2);
  return out;
}

QLString PanelCheckMessage(TQLControl& container, TQLControl* focused, TQLControl*& failing) {
  failing = nullptr;
  std::vector<TQLControl*> order;
  if (focused != nullptr && focused != &container && IsInside(*focused, container)) order.push_back(focused);
  container.ForEachDescendant([&](TQLControl& c) {
    // The focused control was already listed, so skipping it avoids checking it twice.
    if (&c != focused) order.push_back(&c);
  });
  for (TQLControl* control : order) {
    QLString message = CheckOne(*control);
    if (!message.empty()) {
      failing = control;
      return message;
    }
  }
  return QLString();
}
