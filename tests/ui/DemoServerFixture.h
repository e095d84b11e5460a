#pragma once

// The module's process-wide objects as a counter builds them, against an
// in-process kvtreasury with the demo data on a free loopback port: the
// reference system command and crypto libraries behind TSysProperty, the
// communication library behind TQLCom, logged in as a demo operator, and a
// Qt window system current.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "hostlibs/sysc/SysCmdClient.h"
#include "platform/Library.h"
#include "server/DemoSeed.h"
#include "server/SqliteStore.h"
#include "server/TreasuryServer.h"
#include "session/DLLWrapper.h"
#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"
#include "session/SysProperty.h"
#include "tests/ui/QtTestSupport.h"

class DemoServerTest : public QtWindowsTest {
 protected:
  void SetUp() override {
    QtWindowsTest::SetUp();
    for (const char* name : {"KV_COMM_CONFIG", "KV_COMM_URL"}) unsetenv(name);

    store_ = std::make_unique<kvt::SqliteStore>(":memory:");
    ASSERT_TRUE(kvt::LoadSeed(*store_, std::string(KV_SERVER_DATA_DIR) + "/demo", kvt::PasswordCost::Minimal));
    kvt::ServerConfig config;
    config.accountingDate = "20261214";
    config.pageSize = 5;  // a search of the group's accounts takes several pages
    config.passwordCost = kvt::PasswordCost::Minimal;
    config.accessLog = false;
    server_ = std::make_unique<kvt::TreasuryServer>(*store_, config);
    server_->Bind(kvt::ListenOptions{});
    server_->Start();

    std::string error;
    sysc_ = LoadLibraryFile(KV_SYSC_LIBRARY, error);
    ASSERT_NE(sysc_, nullptr) << error;
    client_ = std::make_unique<TSysCmdClient>(sysc_);
    client_->ClearValues("");
    client_->SetValue("BaseInfo.AppName", "KVPayment");
    client_->SetValue("BaseInfo.VersionID", "CBS01");
    sysCmd_ = std::make_unique<TSysCmdWrapper>(sysc_);
    Globals().SysCmd = sysCmd_.get();

    crypt_ = LoadLibraryFile(KV_CRYPT_LIBRARY, error);
    ASSERT_NE(crypt_, nullptr) << error;
    sysProperty_ = std::make_unique<TSysProperty>("KVPayment", crypt_);
    Globals().SysProperty = sysProperty_.get();
    sysProperty_->Clear();
    // Parameter groups come from the server, as InitModule arranges it.
    sysProperty_->SetQuery([](const QLString& code, const QLString& section, const QLProperty& record) {
      QLIniPlus reply;
      CommQuery(code, section, record, reply);
      return reply;
    });
    // The installation's currency table, as PUBPARAM.INI holds it.
    client_->SetTable("SysProp::PubParam", CurrencyTable());

    // The resource library: the operator's character set and the words of
    // message codes.
    setenv("KV_MESSAGES_FILE", KV_MESSAGES_SOURCE, 1);
    setenv("KV_CHARSET", "936", 1);
    ldb_.LoadFile(KV_LDB_LIBRARY);
    Globals().Ldb = &ldb_;

    comm_ = LoadLibraryFile(KV_QLCOM_LIBRARY, error);
    ASSERT_NE(comm_, nullptr) << error;
    TQLComHooks hooks;
    hooks.Property = [this](const QLString& key) { return client_->GetValue(key); };
    com_ = std::make_unique<TQLCom>(comm_, "KVPayment", hooks);
    com_->InitCom(nullptr, true, "URL=" + server_->Url());
    QLIniPlus login;
    login.SetValue("SYUSRLGNX", "USRNBR", "K100001", 0);
    login.SetValue("SYUSRLGNX", "USRPWD", "demo123", 0);
    com_->CommLogin("SYUSRLGN", login, 6);
    Globals().QLCom = com_.get();
  }

  void TearDown() override {
    QApplication::processEvents();
    Globals().QLCom = nullptr;
    com_.reset();
    Globals().SysProperty = nullptr;
    sysProperty_.reset();
    Globals().Ldb = nullptr;
    Globals().SysCmd = nullptr;
    sysCmd_.reset();
    if (client_) client_->ClearValues("");
    client_.reset();
    if (comm_ != nullptr) FreeLibraryHandle(comm_);
    if (crypt_ != nullptr) FreeLibraryHandle(crypt_);
    if (sysc_ != nullptr) FreeLibraryHandle(sysc_);
    if (server_) server_->Stop();
    QtWindowsTest::TearDown();
  }

  // "[SYCYNO]" of the demo currencies (data/demo/currencies.csv), GBK.
  static QLString CurrencyTable() {
    std::ifstream in(std::string(KV_SERVER_DATA_DIR) + "/demo/currencies.csv");
    std::string line, table = "[SYCYNO]\r\n";
    bool header = false;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (!header) {
        header = true;
        continue;
      }
      std::vector<std::string> f;
      std::stringstream fields(line);
      for (std::string cell; std::getline(fields, cell, ',');) f.push_back(cell);
      if (f.size() < 6) continue;
      table += "CcyCcyNbr=" + f[0] + " ;CcyCcyCod=" + f[1] + " ;CcyCcyNam=" + f[2] + " ;CcySgnCod=" + f[3] +
               " ;CcyDgtCod=" + f[4] + " ;CcyStsCod=" + f[5] + "\r\n";
    }
    return Utf8ToGbk(table);
  }

  std::unique_ptr<kvt::SqliteStore> store_;
  std::unique_ptr<kvt::TreasuryServer> server_;
  void* sysc_ = nullptr;
  void* crypt_ = nullptr;
  void* comm_ = nullptr;
  std::unique_ptr<TSysCmdClient> client_;
  std::unique_ptr<TSysCmdWrapper> sysCmd_;
  std::unique_ptr<TSysProperty> sysProperty_;
  TDLLWrapper ldb_;
  std::unique_ptr<TQLCom> com_;
};
