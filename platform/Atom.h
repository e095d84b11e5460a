#pragma once

#include <cstddef>
#include <cstdint>

#include "core/QLString.h"

// The process-wide global atom table: a text stored under a 16-bit number,
// so that a thread can hand a text to a window by a message parameter. The
// atom lives until every add of it is matched by a delete; adding a text
// that is already in the table returns its atom and counts the add.
//
// Unlike the Windows table the texts are compared byte for byte (case
// matters: two lines that differ only in case are two atoms) and a text
// may hold up to kMaxAtomText bytes.
using QLAtom = uint16_t;

inline constexpr size_t kMaxAtomText = 4095;

// The atom of `text`, 0 when the text is empty, longer than kMaxAtomText,
// or the table is full (16,384 atoms).
QLAtom GlobalAddAtom(const QLString& text);
// The text of `atom`; false (and `text` empty) when there is no such atom.
bool GlobalGetAtomName(QLAtom atom, QLString& text);
// Counts one delete; the atom goes with its last one. False when there is
// no such atom.
bool GlobalDeleteAtom(QLAtom atom);
// The number of atoms in the table (for tests and diagnostics).
size_t GlobalAtomCount();
