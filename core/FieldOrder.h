#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "core/QLProperty.h"

// Records made from rows of cells whose columns name fields (a CSV file, a
// spreadsheet): the cells are visited in the order of their fields' names,
// so that each record is built by appending at its end rather than by a
// search per field. Cells naming the same field come together in cell
// order and the later one wins, as when the cells are assigned one by one.
class TFieldOrder {
 public:
  // In cell order.
  void Add(const QLString& field, size_t cell) { entries_.push_back({&field, cell, false}); }

  // After the last Add.
  void Sort() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TEntry& a, const TEntry& b) { return *a.Field < *b.Field; });
    for (size_t i = 1; i < entries_.size(); ++i) entries_[i].Repeated = *entries_[i].Field == *entries_[i - 1].Field;
  }

  bool Empty() const { return entries_.empty(); }

  // Calls visit(field, cell) for each cell below `cells`, in field order.
  template <typename Visit>
  void ForEach(size_t cells, Visit visit) const {
    for (const TEntry& e : entries_)
      if (e.Cell < cells) visit(*e.Field, e.Cell);
  }

  // Fills `record` (empty) with value(cell) for each cell below `cells`;
  // `value` returns a QLString, which may be taken from the row.
  template <typename Value>
  void Fill(QLProperty& record, size_t cells, Value value) const {
    for (const TEntry& e : entries_) {
      if (e.Cell >= cells) continue;
      if (e.Repeated && !record.empty() && std::prev(record.end())->first == *e.Field)
        std::prev(record.end())->second = value(e.Cell);
      else
        record.emplace_hint(record.end(), *e.Field, value(e.Cell));
    }
  }

 private:
  struct TEntry {
    const QLString* Field;
    size_t Cell;
    bool Repeated;  // the same field as the entry before
  };
  std::vector<TEntry> entries_;
};
