// What the treasury server does with a request body before and around its
// handler: the shape check, the parse, the GBK conversion, the session and
// rights checks and the handler's reading of the fields, on a store with the
// demo data. The first byte picks the transaction, the second whether the
// request carries a valid session and a request id; the rest is the body.
// A reply must always come back as a packet with a result code.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "fuzz/FuzzInput.h"
#include "server/DemoSeed.h"
#include "server/Dispatcher.h"
#include "server/SqliteStore.h"

namespace {

struct TServer {
  std::filesystem::path dir;
  std::unique_ptr<kvt::SqliteStore> store;
  kvt::TxRegistry registry = kvt::BuildTreasuryRegistry();
  kvt::ServerConfig config;
  std::unique_ptr<kvt::Dispatcher> dispatcher;
  std::vector<std::string> codes;
  std::string token;

  TServer() {
    // tmpfs where there is one: every accepted write is synced.
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                       : std::filesystem::temp_directory_path();
    dir = base / ("kvfuzz-server-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    store = std::make_unique<kvt::SqliteStore>((dir / "treasury.db").string());
    kvt::LoadSeed(*store, std::string(KV_SERVER_DATA_DIR) + "/demo", kvt::PasswordCost::Minimal);
    dispatcher = std::make_unique<kvt::Dispatcher>(*store, registry, config);
    // A logoff would end the session every later input relies on.
    for (const std::string& code : registry.Codes())
      if (code != "SYUSRLGF") codes.push_back(code);
    codes.push_back("NOSUCHTX");
    Login();
  }
  ~TServer() {
    dispatcher.reset();
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  void Login() {
    QLIniPlus request;
    request.SetValue("SYUSRLGNX", "USRNBR", "K100001");
    request.SetValue("SYUSRLGNX", "USRPWD", std::getenv("KV_FUZZ_PASSWORD") ? std::getenv("KV_FUZZ_PASSWORD") : "demo123");
    const std::string body = request.ToXml();
    kvt::TxRequest tx{"SYUSRLGN", body, "", "", "127.0.0.1"};
    QLIniPlus reply;
    reply.FromXml(dispatcher->Handle(tx).body);
    token = reply.GetValue("SYUSRLGNZ", "SSNTKN");
    if (token.empty()) PropertyBroken("the demo operator cannot log in");
  }
};

TServer& Server() {
  static TServer server;
  return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TServer& server = Server();
  std::string_view body = AsText(data, size);
  const uint8_t which = TakeSelector(body);
  const uint8_t flags = TakeSelector(body);
  kvt::TxRequest request;
  request.transaction = server.codes[which % server.codes.size()];
  request.body = body;
  if (flags & 1) request.token = server.token;
  if (flags & 2) request.requestId = "fuzz-" + std::to_string(flags);
  request.address = "127.0.0.1";

  kvt::TxOutcome outcome = server.dispatcher->Handle(request);
  QLIniPlus reply;
  try {
    reply.FromXml(outcome.body);
  } catch (const TException&) {
    PropertyBroken("the server's reply is no packet");
  }
  if (outcome.errcod.empty()) PropertyBroken("a reply without a result code");
  return 0;
}
