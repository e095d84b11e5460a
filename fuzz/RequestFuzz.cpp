// What the treasury server does with a request body before and around its
// handler: the shape check, the parse, the GBK conversion, the session and
// rights checks and the handler's reading of the fields, on a store with the
// demo data. The first line names the transaction and whether the request
// carries the session's token and a request id; the rest is the body.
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
  std::string_view input = AsText(data, size);
  const size_t lineEnd = input.find('\n');
  if (lineEnd == std::string_view::npos) return 0;
  // "CODE [T] [I]": the transaction, with the session's token, with a request id.
  std::string_view line = input.substr(0, lineEnd);
  kvt::TxRequest request;
  request.transaction = std::string(line.substr(0, line.find(' ')));
  request.body = input.substr(lineEnd + 1);
  if (line.find(" T") != std::string_view::npos) request.token = server.token;
  if (line.find(" I") != std::string_view::npos) request.requestId = "fuzz-request-0001";
  request.address = "127.0.0.1";

  kvt::TxOutcome outcome = server.dispatcher->Handle(request);
  // A logoff ended the session the later inputs of this process use.
  if (request.transaction == "SYUSRLGF") server.Login();
  QLIniPlus reply;
  try {
    reply.FromXml(outcome.body);
  } catch (const TException&) {
    PropertyBroken("the server's reply is no packet");
  }
  if (outcome.errcod.empty()) PropertyBroken("a reply without a result code");
  // KV_FUZZ_SHOW=1: what each input reached, for judging the seeds.
  if (std::getenv("KV_FUZZ_SHOW")) std::fprintf(stderr, "%s -> %s\n", request.transaction.c_str(), outcome.errcod.c_str());
  return 0;
}
