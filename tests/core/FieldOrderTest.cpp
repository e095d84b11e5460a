// Records built in field order must equal records built by assigning the
// cells one by one in cell order, whatever the fields and their repeats.
#include "core/FieldOrder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(FieldOrder, BuildsWhatAssigningInCellOrderBuilds) {
  std::mt19937 rng(11);
  const std::vector<QLString> names = {"A", "B", "BB", "a", "中", "Z", ""};
  for (int i = 0; i < 5000; ++i) {
    // Several cells may name one field, by one layout column or by two
    // columns of the same field name.
    std::vector<QLString> fields;
    size_t columns = rng() % 9;
    for (size_t c = 0; c < columns; ++c) fields.push_back(names[rng() % names.size()]);
    std::vector<QLString> cells;
    size_t cellCount = rng() % (columns + 2);
    for (size_t c = 0; c < cellCount; ++c) cells.push_back("v" + std::to_string(i) + "_" + std::to_string(c));

    TFieldOrder order;
    for (size_t c = 0; c < fields.size(); ++c) order.Add(fields[c], c);
    order.Sort();
    QLProperty built;
    order.Fill(built, cells.size(), [&](size_t c) { return cells[c]; });

    QLProperty expected;
    for (size_t c = 0; c < fields.size() && c < cells.size(); ++c) expected[fields[c]] = cells[c];
    ASSERT_EQ(static_cast<const QLProperty::Base&>(built), static_cast<const QLProperty::Base&>(expected)) << i;
  }
}
