// kvtool send [--server URL] [--user USER] [--gbk] [--library PATH]
//             TRANSACTION [FILE]
// Sends one packet (line form, from FILE or standard input) to a treasury
// server through the reference communication library and prints the reply
// in the line form. With --user it logs in first; the password comes from
// the environment (KV_PASSWORD) so that it never shows in a process list.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>

#include "KVInstallInfo.h"
#include "contracts/QLComContract.h"
#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "tools/KvTool.h"

namespace {

// Shared by the usage message and the registration, so the two always match.
const char* kUsage = "send [--server URL] [--user USER] [--gbk] [--library PATH] TRANSACTION [FILE]";

// The library beside the program: <prefix>/lib/kvpayment of an
// installation, else <build>/lib of the build tree.
std::string DefaultLibrary() {
  // readlink does not add a terminating NUL; the returned length n bounds the string instead. If
  // the link cannot be read, the bare library name is returned and left to the system loader to
  // find.
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return "libQLCom.so";
  std::string path(self, static_cast<size_t>(n));
  // Takes the directory of the executable: /x/bin/kvtool gives /x/bin.
  const std::string bin = path.substr(0, path.rfind('/'));
  // KV_BIN_TO_LIBDIR is joined to the neighbouring literals at compile time. If that file does not
  // exist, the build-tree path is used.
  const std::string installed = bin + "/" KV_BIN_TO_LIBDIR "/libQLCom.so";
  if (access(installed.c_str(), F_OK) == 0) return installed;
  return bin + "/../lib/libQLCom.so";
}

class CommLibrary {
 public:
  // All four entry points are looked up by ordinal when the object is built. A missing one throws
  // at once, so later calls never go through a null pointer.
  explicit CommLibrary(const std::string& path) {
    if (!library_.Open(path)) throw TException("cannot load the communication library " + path + ": " + library_.Error());
    init_ = Entry<QLComInitComFn>(kQLComInitCom);
    exchange_ = Entry<QLComExchangeFn>(kQLComCommString);
    login_ = Entry<QLComExchangeFn>(kQLComCommLogin);
    free_ = Entry<QLComFreeBlockFn>(kQLComFreeBlock);
  }

  void Init(const std::string& settings) {
    // The buffer starts zeroed, so the message stays terminated even if the library writes
    // nothing.
    char error[kQLComErrorTextSize] = {};
    if (!init_(nullptr, false, settings.c_str(), error)) throw TException(error);
  }

  // A login is an ordinary exchange through the login entry point, using the fixed transaction
  // code "SYUSRLGN".
  QLIniPlus Login(const QLIniPlus& request) { return Exchange(login_, "SYUSRLGN", request); }
  QLIniPlus Send(const std::string& code, const QLIniPlus& request) { return Exchange(exchange_, code, request); }

 private:
  template <typename Fn>
  Fn Entry(int ordinal) {
    void* entry = library_.ProcByOrdinal(ordinal);
    if (entry == nullptr) throw TException("the communication library lacks entry " + std::to_string(ordinal));
    return reinterpret_cast<Fn>(entry);
  }

  // The request goes out as XML. The reply is copied for exactly the length the library reports,
  // then released with the library's own free function, since that memory belongs to the library.
  // A reply that is not XML is reported as a TException naming the parse error.
  QLIniPlus Exchange(QLComExchangeFn fn, const std::string& code, const QLIniPlus& request) {
    char error[kQLComErrorTextSize] = {};
    char* reply = nullptr;
    int length = 0;
    QLString xml = request.ToXml();
    if (!fn(code.c_str(), xml.c_str(), kQLComExchangeMode, &reply, &length, error)) throw TException(error);
    std::string text(reply != nullptr ? reply : "", reply != nullptr ? static_cast<size_t>(length) : 0);
    if (reply != nullptr) free_(reply);
    QLIniPlus packet;
    try {
      packet.FromXml(text);
    } catch (const TException& e) {
      throw TException("the server's reply is not a packet (" + e.Message + ")");
    }
    return packet;
  }

  QLLibrary library_;
  QLComInitComFn init_ = nullptr;
  QLComExchangeFn exchange_ = nullptr;
  QLComExchangeFn login_ = nullptr;
  QLComFreeBlockFn free_ = nullptr;
};

void Print(const QLIniPlus& packet, bool gbk) {
  QLString text = packet.ToString();
  // The reply is converted from GBK to UTF-8 unless --gbk asks for raw bytes.
  std::string out = gbk ? std::string(text) : GbkToUtf8(text);
  std::cout << out;
  std::cout.flush();
}

// Only the exact error code "0000000" in section SYCOMRETZ counts as success; any other value is a
// failure.
bool Succeeded(const QLIniPlus& reply) { return reply.GetValue("SYCOMRETZ", "ERRCOD") == "0000000"; }

int Run(const std::vector<std::string>& args) {
  std::string server, user, library = DefaultLibrary(), code, path;
  bool gbk = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after an option as its value. An option at the end of the line throws
    // std::invalid_argument, which main reports with status 1.
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      target = args[++i];
    };
    if (a == "--server")
      value(server);
    else if (a == "--user")
      value(user);
    else if (a == "--library")
      value(library);
    else if (a == "--gbk")
      gbk = true;
    else if (code.empty())
      code = a;
    else if (path.empty())
      path = a;
    else
      code.clear(), path = "?";
  }
  if (code.empty() || path == "?") {
    std::cerr << "usage: kvtool " << kUsage << "\n";
    return 2;
  }

  // The input is read and parsed before the library is loaded, so bad input fails without
  // contacting the server.
  std::string input = KvToolReadInput(path);
  QLIniPlus request;
  request.FromString(gbk ? input : std::string(Utf8ToGbk(input)));

  try {
    CommLibrary comm(library);
    // Without --server an empty settings string is passed, and the library uses its own configured
    // server.
    comm.Init(server.empty() ? std::string() : "URL=" + server);
    if (!user.empty()) {
      const char* password = std::getenv("KV_PASSWORD");
      // The password is only looked for when --user is given. If it is absent, kvtool stops with
      // status 2 before loading anything else.
      if (password == nullptr) {
        std::cerr << "kvtool send: --user needs the password in the environment variable KV_PASSWORD\n";
        return 2;
      }
      QLIniPlus login;
      login.SetValue("SYUSRLGNX", "USRNBR", user);
      login.SetValue("SYUSRLGNX", "USRPWD", password);
      QLIniPlus reply = comm.Login(login);
      if (!Succeeded(reply)) {
        std::cerr << "kvtool send: login refused: " << GbkToUtf8(reply.GetValue("SYCOMRETZ", "ERRCOD")) << " "
                  << GbkToUtf8(reply.GetValue("SYCOMRETZ", "ERRMSG")) << "\n";
        return 1;
      }
    }
    QLIniPlus reply = comm.Send(code, request);
    // The reply is printed before its error code is checked, so a refused request still shows the
    // whole reply.
    Print(reply, gbk);
    if (!Succeeded(reply)) {
      std::cerr << "kvtool send: the server answered " << GbkToUtf8(reply.GetValue("SYCOMRETZ", "ERRCOD")) << "\n";
      return 1;
    }
    return 0;
  } catch (const TException& e) {
    // The library's messages are GBK; they are converted for the terminal unless --gbk is given.
    std::cerr << "kvtool send: " << (gbk ? std::string(e.Message) : std::string(GbkToUtf8(e.Message))) << "\n";
    return 1;
  }
}

KvToolRegistration reg({"send", kUsage, &Run});

}  // namespace
