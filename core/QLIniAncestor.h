#pragma once

#include <map>

#include "core/QLString.h"
#include "core/QLStringVector.h"

// An ordered map from section name to a section's content; names are unique
// and iterate in ascending byte order.
template <typename Section>
class QLIniAncestor : public std::map<QLString, Section, QLStringLess> {
 public:
  virtual ~QLIniAncestor() = default;

  bool HasSection(std::string_view section) const { return this->find(section) != this->end(); }

  QLStringVector GetSectionNames() const {
    QLStringVector names;
    names.reserve(this->size());
    for (const auto& entry : *this) names.push_back(entry.first);
    return names;
  }
};
