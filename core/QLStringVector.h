#pragma once

#include <vector>

#include "core/QLString.h"

// An ordered list of strings, indices from 0.
class KV_EXPORT QLStringVector : public std::vector<QLString> {
 public:
  using std::vector<QLString>::vector;
};
