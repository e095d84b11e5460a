#pragma once

#include <map>
#include <string_view>

#include "core/NodePool.h"
#include "core/QLString.h"
#include "core/QLStringBuffer.h"

// The default separators of the line form.
inline constexpr std::string_view kFieldSeparator = " ;";
inline constexpr std::string_view kRecordSeparator = "\r\n";
// What a CR LF and a lone LF inside a value become in the line form.
inline constexpr std::string_view kCrLfEscape = "<+Rx7Ytsc/>";
inline constexpr std::string_view kLfEscape = "<+Nx7Ytsc/>";

// One record: unique keys in ascending byte order, iteration in that order.
// References returned by operator[] stay valid while other keys are added.
class QLProperty
    : public std::map<QLString, QLString, QLStringLess, QLNodeAllocator<std::pair<const QLString, QLString>>> {
 public:
  using Base = std::map<QLString, QLString, QLStringLess, QLNodeAllocator<std::pair<const QLString, QLString>>>;
  using Base::Base;
  virtual ~QLProperty() = default;
  QLProperty() = default;
  QLProperty(const QLProperty&) = default;
  QLProperty(QLProperty&&) noexcept = default;
  QLProperty& operator=(const QLProperty&) = default;
  QLProperty& operator=(QLProperty&&) noexcept = default;

  // The value under `key`, or the empty text; the record is not changed.
  QLString GetValue(std::string_view key) const;

  // Writing form: key=value joined by `separator` in key order. Values have
  // CR LF and then lone LF replaced by their escapes; " ;", "=" and a lone CR
  // are written as they are.
  QLString ToString(std::string_view separator = kFieldSeparator, bool trailingSeparator = false,
                    bool withKeys = true) const;
  void AppendTo(QLStringBuffer& out, std::string_view separator, bool trailingSeparator,
                bool withKeys) const;

  // Reading form: replaces the content by the fields of `text`. Fields end at
  // a ";" preceded by a blank; keys and values are trimmed of blanks (code 32
  // only); a field without "=" or without a key is dropped; the last of a
  // repeated key wins.
  void FromString(std::string_view text);
};
