#pragma once

#include <string_view>

#include "core/QLIniAncestor.h"
#include "core/QLPropertyVector.h"

// A packet: named sections, each a list of records. Requests and replies
// travel in the XML form; the menu and several files use the line form.
class QLIniPlus : public QLIniAncestor<QLPropertyVector> {
 public:
  QLIniPlus() = default;
  QLIniPlus(const QLIniPlus&) = default;
  QLIniPlus(QLIniPlus&&) noexcept = default;
  QLIniPlus& operator=(const QLIniPlus&) = default;
  QLIniPlus& operator=(QLIniPlus&&) noexcept = default;
  ~QLIniPlus() override = default;

  QLString FieldSeparator{kFieldSeparator};
  QLString RecordSeparator{kRecordSeparator};
  QLString CrLfEscape{kCrLfEscape};
  QLString LfEscape{kLfEscape};

  // Line form: "[NAME]" headers, one record per line, CR LF line ends.
  // Reading never fails; lines that are neither headers, comments nor
  // fields are dropped.
  void FromString(std::string_view text);
  QLString ToString() const;

  // XML form: the declaration naming ISO-8859-1, then elXmlIniPlus /
  // Section SectionName= / elXmlProperty / Attribute key= value=, with GBK
  // bytes inside. Reading raises "XML schema error", "Section name error"
  // or "attribute error"; writing a NUL byte, which the form cannot carry,
  // raises "BLXPP10  ;record ;key".
  QLString ToXml() const;
  void FromXml(std::string_view text);

  // -1 for an absent section, 0 for an existing empty one.
  int GetRecordCount(std::string_view section) const;
  // False, with `record` untouched, when the section or the index is absent.
  bool GetRecord(std::string_view section, int index, QLProperty& record) const;
  QLString GetValue(std::string_view section, std::string_view key, int index = 0) const;
  // Sets `key` in record `index`; an index at or beyond the end appends one
  // new record holding only this field, whatever the gap; an absent section
  // is created with that record.
  void SetValue(std::string_view section, std::string_view key, std::string_view value, int index = 0);
  QLPropertyVector GetSection(std::string_view section) const;
  void SetSection(std::string_view section, const QLPropertyVector& records);
  // Replaces record `index`; an index at or beyond the end appends.
  void SetRecord(std::string_view section, const QLProperty& record, int index);

 private:
  QLPropertyVector& Section(std::string_view section);
};
