#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "comm/TQLCom.h"
#include "core/QLIniPlus.h"
#include "platform/Library.h"
#include "session/DLLWrapper.h"
#include "session/ModuleGlobals.h"
#include "tests/comm/FakeServicesState.h"

// Loads the test service library (KV_FAKE_SERVICES, set by CMake) as the
// host would: its handle serves as the communication library and the common
// module, and it is the module's resource library for the test's duration.
class CommTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    handle_ = LoadLibraryFile(KV_FAKE_SERVICES, error);
    ASSERT_NE(handle_, nullptr) << error;
    auto control = reinterpret_cast<FakeServicesState* (*)()>(GetProcAddressByName(handle_, "FakeServicesControl"));
    ASSERT_NE(control, nullptr);
    fake_ = control();
    fake_->Reset();
    // Every exchange must be scripted: one without a queued answer fails and
    // fails the test, and so does an answer left unused (ExpectScriptUsed).
    fake_->strict = true;
    ldb_ = std::make_unique<TDLLWrapper>();
    ldb_->LoadFile(KV_FAKE_SERVICES);
    Globals().Ldb = ldb_.get();
  }

  void TearDown() override {
    Globals().Ldb = nullptr;
    Globals().QLCom = nullptr;
    ldb_.reset();
    ExpectScriptUsed();
    // Every block handed out must have been given back.
    EXPECT_EQ(fake_->liveBlocks, 0);
    EXPECT_EQ(fake_->ldbLiveBlocks, 0);
    FreeLibraryHandle(handle_);
  }

  std::unique_ptr<TQLCom> MakeCom() {
    TQLComHooks hooks;
    hooks.Property = [this](const QLString& key) {
      auto it = properties_.find(key);
      return it == properties_.end() ? QLString() : it->second;
    };
    hooks.Clock = [this] { return now_; };
    return std::make_unique<TQLCom>(handle_, "KVPayment", hooks);
  }

  // A reply packet whose "SYCOMRETZ" carries `errcod`, plus `extra` sections.
  static std::string Reply(const std::string& errcod, QLIniPlus extra = QLIniPlus()) {
    extra.SetValue("SYCOMRETZ", "ERRCOD", errcod, 0);
    return extra.ToXml();
  }

  void Answer(std::string reply) { fake_->answers.push_back(FakeComAnswer{true, std::move(reply), "", ""}); }
  void Fail(std::string error) { fake_->answers.push_back(FakeComAnswer{false, "", std::move(error), ""}); }
  // A success ("0000000") for the next exchange, which must be of `code`.
  void AnswerOk(std::string code) { fake_->answers.push_back(FakeComAnswer{true, kFakeOkReply, "", std::move(code)}); }

  // Exchanges of these codes pass without a script, for look-ups a test
  // deliberately does not follow (a window's start-up look-ups).
  void AllowUnscripted(std::initializer_list<std::string> codes) { fake_->unscripted.insert(codes); }

  // The test fails when, in strict mode, an exchange was not scripted or a
  // scripted answer was never asked for.
  void ExpectScriptUsed() {
    if (fake_ == nullptr || !fake_->strict) return;
    for (const FakeUnexpected& u : fake_->unexpected)
      ADD_FAILURE() << "unexpected exchange " << u.code << " (library entry " << u.ordinal << ")"
                    << (u.scriptedCode.empty() ? std::string() : ", the next answer was for " + u.scriptedCode);
    for (const FakeComAnswer& a : fake_->answers)
      ADD_FAILURE() << "unused answer" << (a.code.empty() ? std::string() : " for " + a.code)
                    << (a.ok ? ": " + a.reply.substr(0, 120) : ": failure " + a.error);
  }

  // The request packet the library received in call `index`.
  QLIniPlus Sent(size_t index) const {
    QLIniPlus packet;
    packet.FromXml(fake_->calls.at(index).request);
    return packet;
  }
  // How many requests of `code` the library received.
  size_t Exchanges(const std::string& code) const {
    size_t n = 0;
    for (const FakeComCall& call : fake_->calls) n += call.code == code;
    return n;
  }
  // The request of the last exchange of `code`; empty when there was none.
  QLIniPlus LastSent(const std::string& code) const {
    for (size_t i = fake_->calls.size(); i-- > 0;)
      if (fake_->calls[i].code == code) return Sent(i);
    return QLIniPlus();
  }

  void* handle_ = nullptr;
  FakeServicesState* fake_ = nullptr;
  std::unique_ptr<TDLLWrapper> ldb_;
  std::map<QLString, QLString> properties_;
  std::time_t now_ = 1236240426;  // 2009-03-05 08:07:06 UTC
};
