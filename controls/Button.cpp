/*
 * Reads the accelerator mark out of a GBK caption, strips it for display, and handles a button's
 * click, which runs its handler and then hands its modal result to the window's root. Both caption
 * scanners step over the second byte of each two-byte character, so a trailing byte that equals
 * '&' or '[' is never taken as a mark.
 */
#include "controls/Button.h"

#include "controls/Form.h"

namespace {

// 0x81 to 0xFE is the GBK lead-byte range; the byte after it belongs to the same character.
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

// Climbs parents to the topmost control; null when that top is not a TQLFormRoot.
TQLFormRoot* FormRootOf(TQLControl& control) {
  TQLControl* top = &control;
  while (top->Parent() != nullptr) top = top->Parent();
  return dynamic_cast<TQLFormRoot*>(top);
}

char AcceleratorOf(const QLString& caption) {
  for (size_t i = 0; i < caption.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(caption[i]);
    if (IsLeadByte(b)) {
      ++i;  // never read the second byte of a Chinese character as a mark
      continue;
    }
    // Only the first real mark decides: "&&" is a literal ampersand and is passed over, "查询[&q]"
    // gives 'Q', and "&-" gives 0 without looking further.
    if (b != '&' || i + 1 >= caption.size()) continue;
    unsigned char next = static_cast<unsigned char>(caption[i + 1]);
    if (next == '&') {
      ++i;
      continue;
    }
    if (next >= 'a' && next <= 'z') return static_cast<char>(next - 'a' + 'A');
    if ((next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9')) return static_cast<char>(next);
    return 0;
  }
  return 0;
}

QLString CaptionWithoutAccelerator(const QLString& caption) {
  // "[&Q]" goes whole; a bare "&" before a letter goes alone.
  QLString out;
  for (size_t i = 0; i < caption.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(caption[i]);
    // A lead byte in last place has no partner and falls through to be copied alone.
    if (IsLeadByte(b) && i + 1 < caption.size()) {
      out += caption.substr(i, 2);
      ++i;
      continue;
    }
    // Needs exactly one byte between "&" and "]"; "[&Q]" is dropped whole, while "[&]" is not.
    if (b == '[' && i + 3 < caption.size() && caption[i + 1] == '&' && caption[i + 3] == ']') {
      i += 3;
      continue;
    }
    // "&&" keeps one "&"; a "&" in last place is kept as it is.
    if (b == '&' && i + 1 < caption.size()) {
      out += caption[i + 1];
      ++i;
      continue;
    }
    out += static_cast<char>(b);
  }
  return out;
}

char TQLButton::Accelerator() const { return AcceleratorOf(Caption()); }

bool TQLButton::Click() {
  if (!Showing() || !EffectivelyEnabled()) return false;
  // The handler may close and free the window: read what is needed first.
  int result = ModalResult;
  TQLFormRoot* root = FormRootOf(*this);
  if (OnClick) OnClick(*this);
  // ModalResult was read before the handler ran, so a handler that changes it affects only later
  // clicks.
  if (result != 0 && root != nullptr && root->OnModalResult) root->OnModalResult(result);
  return true;
}
