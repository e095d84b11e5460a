/*
 * Keeps the process-wide atom table behind one mutex: a map from number to text and reference
 * count, a map from text to number that every add and delete keeps in step with it, and a cursor
 * for the next number to hand out. Adding finds the text and counts the reference, or takes the
 * next free number; deleting counts down and drops both map entries at zero.
 */
#include "platform/Atom.h"

#include <map>
#include <mutex>
#include <string>

#include "core/NeverDestroyed.h"

namespace {

// String atoms take the numbers 0xC000 to 0xFFFF, as on Windows.
constexpr uint32_t kFirstAtom = 0xC000;
constexpr uint32_t kLastAtom = 0xFFFF;

struct TAtomEntry {
  std::string Text;
  unsigned References = 0;
};

struct TAtomTable {
  std::mutex Mutex;
  std::map<QLAtom, TAtomEntry> ByAtom;
  std::map<std::string, QLAtom, std::less<>> ByText;
  uint32_t Next = kFirstAtom;
};

TAtomTable& Table() {
  static TNeverDestroyed<TAtomTable> table;  // workers may outlive static destruction
  return *table;
}

}  // namespace

QLAtom GlobalAddAtom(const QLString& text) {
  if (text.empty() || text.size() > kMaxAtomText) return 0;
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  const std::string key(text.data(), text.size());
  if (auto it = t.ByText.find(key); it != t.ByText.end()) {
    ++t.ByAtom[it->second].References;
    return it->second;
  }
  // The numbers 0xC000 to 0xFFFF give 16,384 atoms; with all in use the size is 16,384, above
  // 16,383, and the add fails here, before the search below, which could then never end.
  if (t.ByAtom.size() > kLastAtom - kFirstAtom) return 0;
  // The next free number, wrapping round past numbers still in use.
  while (t.ByAtom.count(static_cast<QLAtom>(t.Next)) != 0) t.Next = t.Next == kLastAtom ? kFirstAtom : t.Next + 1;
  const QLAtom atom = static_cast<QLAtom>(t.Next);
  t.Next = t.Next == kLastAtom ? kFirstAtom : t.Next + 1;
  t.ByAtom[atom] = TAtomEntry{key, 1};
  t.ByText[key] = atom;
  return atom;
}

bool GlobalGetAtomName(QLAtom atom, QLString& text) {
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  auto it = t.ByAtom.find(atom);
  if (it == t.ByAtom.end()) {
    text = QLString();
    return false;
  }
  text = QLString(it->second.Text);
  return true;
}

bool GlobalDeleteAtom(QLAtom atom) {
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  auto it = t.ByAtom.find(atom);
  if (it == t.ByAtom.end()) return false;
  // Both maps lose the text together, so a later add of it takes a fresh number.
  if (--it->second.References == 0) {
    t.ByText.erase(it->second.Text);
    t.ByAtom.erase(it);
  }
  return true;
}

size_t GlobalAtomCount() {
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Mutex);
  return t.ByAtom.size();
}
