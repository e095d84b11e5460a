#pragma once

// Small helpers the tests of several folders share.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/TextFormat.h"
#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLString.h"
#include "core/TException.h"

namespace kvtest {

// The message of the TException `action` raises; a test failure (and "")
// when it raises none.
inline QLString RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const TException& e) {
    return e.Message;
  }
  ADD_FAILURE() << "no TException raised";
  return QLString();
}

// The same where raising nothing is one of the outcomes under test: "".
inline QLString Raised(const std::function<void()>& action) {
  try {
    action();
  } catch (const TException& e) {
    return e.Message;
  }
  return QLString();
}

// A record of the given keys and values, in a test's own words:
// Record({{"TRSAMT", "100.00"}, {"CCYNBR", "10"}}).
using TKeyValues = std::vector<std::pair<const char*, const char*>>;
inline QLProperty Record(const TKeyValues& values) {
  QLProperty record;
  for (const auto& [key, value] : values) record[key] = value;
  return record;
}

// A packet of one section holding `record` as its first record.
inline QLIniPlus Section(const char* section, const QLProperty& record) {
  QLIniPlus packet;
  packet.SetRecord(section, record, 0);
  return packet;
}

// A system-parameter group in the line form of the host's shared table:
// SysParamGroup("APBNKTYP", {{"QOR", "启明银行"}}).
inline std::string SysParamGroup(const char* name, const TKeyValues& params) {
  std::string out = std::string("[") + name + "]\r\n";
  for (const auto& [code, text] : params) out += std::string("PamPamSub=") + code + " ;PamPamNam=" + text + "\r\n";
  return out;
}

// The name of a text type as the code spells it ("ttCurrency"), for the
// labels of table rows.
inline const char* TextTypeName(TTextType type) {
  static const char* const names[] = {"ttAny",         "ttString",      "ttDigit",    "ttInteger",  "ttNumber",
                                      "ttCurrency",    "ttAccountNo",   "ttInterestRate", "ttDateTime", "ttDate",
                                      "ttTime",        "ttPassword",    "ttTelephone", "ttMobilePhone", "ttEmail",
                                      "ttBankName",    "ttSwift",       "ttCltnbr"};
  const auto index = static_cast<size_t>(type);
  return index < sizeof(names) / sizeof(names[0]) ? names[index] : "?";
}

}  // namespace kvtest
