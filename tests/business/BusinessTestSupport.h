#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "business/PublicMethod.h"
#include "business/ResultDisplay.h"
#include "business/SysParamSource.h"
#include "core/TException.h"
#include "tests/business/GbkPrint.h"
#include "tests/comm/CommTestSupport.h"
#include "tests/support/TestHelpers.h"

using kvtest::RaisedBy;

// System parameters and reference names held in the test.
class TTableSysParams : public TSysParamSource {
 public:
  void Add(const QLString& group, const QLString& code, const QLString& value, const QLString& parent = QLString()) {
    QLProperty record{{"PamPamSub", code}, {"PamPamNam", value}};
    if (!parent.empty()) record["PamPamFat"] = parent;
    groups[group].push_back(record);
  }

  QLString SysParamValue(const QLString& group, const QLString& code) override {
    for (const QLProperty& r : groups[group])
      if (r.GetValue("PamPamSub") == code.Trim()) return r.GetValue("PamPamNam");
    return QLString();
  }
  QLString SysParamKey(const QLString& group, const QLString& value) override {
    for (const QLProperty& r : groups[group])
      if (r.GetValue("PamPamNam") == value) return r.GetValue("PamPamSub");
    return QLString();
  }
  QLPropertyVector SysParamAll(const QLString& group) override { return groups[group]; }
  QLString CurrencyName(const QLString& n) override { return currencyNames[n]; }
  QLString CurrencySign(const QLString& n) override { return currencySigns[n]; }
  QLString ProvinceName(const QLString& c) override { return provinces[c]; }
  QLString CityName(const QLString& c) override { return cities[c]; }

  std::map<QLString, QLPropertyVector> groups;
  std::map<QLString, QLString> currencyNames, currencySigns, provinces, cities;
};

// What the services showed.
class TRecordingDisplay : public TResultDisplay {
 public:
  struct TResult {
    QLString Title;
    QLString Detail;
  };
  void ShowResultFrm(const QLString& title, const QLString& detail) override { results.push_back({title, detail}); }
  void ShowErrorText(const QLString& text) override { errors.push_back(text); }

  std::vector<TResult> results;
  std::vector<QLString> errors;
};

// PublicMethod over the recording communication library of the comm tests,
// with its own parameter tables and display. Message codes without words in
// the fake resource library come back as they are, so expectations can
// name the codes themselves.
class BusinessTest : public CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    com_ = MakeCom();
    PublicMethod::ClearReferenceMaps();
  }
  void TearDown() override {
    PublicMethod::ClearReferenceMaps();
    com_.reset();
    CommTest::TearDown();
  }

  PublicMethod Method() { return PublicMethod(com_.get(), &params_, &display_); }

  // A success reply carrying `business`.
  void AnswerWith(const QLIniPlus& business) { Answer(Reply("0000000", business)); }

  // The business sections of request `index` (the system section dropped).
  QLIniPlus SentBusiness(size_t index) const {
    QLIniPlus packet = Sent(index);
    packet.erase("SYCOMREQX");
    return packet;
  }

  std::unique_ptr<TQLCom> com_;
  TTableSysParams params_;
  TRecordingDisplay display_;
};

// A packet from (section, record) pairs; records of one section in order.
inline QLIniPlus Packet(std::initializer_list<std::pair<const char*, QLProperty>> records) {
  QLIniPlus p;
  for (const auto& [section, record] : records) {
    const int count = p.GetRecordCount(section);
    p.SetRecord(section, record, count < 0 ? 0 : count);
  }
  return p;
}
