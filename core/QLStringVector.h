#pragma once

#include <vector>

#include "core/QLString.h"

// An ordered list of strings, indices from 0.
class QLStringVector : public std::vector<QLString> {
 public:
  using std::vector<QLString>::vector;
};
