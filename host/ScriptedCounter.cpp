/*
 * Runs the counter headless from a script and turns the outcome into an exit code: 2 when the
 * script cannot be read or parsed, 1 for a setup error or a failed script with the reason on err,
 * 0 when the script passed. Setup starts a demo server unless a URL is given, prepares a demo
 * installation, loads the service libraries with the scripted window system lent to them, attaches
 * an exchange observer, opens a session and starts the payment module. Objects are declared in
 * dependency order, so they are destroyed in reverse: the runner first, then the module, session,
 * observer, libraries, window system, and the temporary folder last.
 */
#include "host/ScriptedCounter.h"

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "contracts/QLComObserver.h"
#include "core/CodePage.h"
#include "host/OperatorLanguage.h"
#include "core/TException.h"
#include "host/CounterSession.h"
#include "host/CounterCommandLine.h"
#include "host/DemoInstallation.h"
#include "host/DemoServer.h"
#include "host/EventPrinter.h"
#include "host/HostPaths.h"
#include "host/ModuleLoader.h"
#include "host/Script.h"
#include "host/ScriptRunner.h"
#include "host/ScriptWindowSystem.h"
#include "host/ServiceLibraries.h"
#include "host/TempFolder.h"

namespace {

// The message the main window's handler treats as a status text, with lParam pointing to the text.
constexpr unsigned kMsgHostText = 1328;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reached from the password file during the pre-run login, this error is not a session error and
  // ends the run with exit 1.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstLine(const std::string& path) {
  std::string text = ReadText(path);
  // Without a newline find returns npos and the whole text is kept; "secret\r\nrest" gives
  // "secret".
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The communication library's exchanges as SEND and REPLY lines.
void QL_STDCALL ObserveExchange(void* context, int event, const char* transaction, const char* text, int length) {
  auto* printer = static_cast<TEventPrinter*>(context);
  // Events other than send and reply are printed as a reply with "-" in place of an error code; a
  // null text or a length of 0 or less reads as empty.
  const std::string code = OutputText(transaction != nullptr ? transaction : "");
  if (event == kQLComObserveSend)
    printer->Send(code);
  else if (event == kQLComObserveReply)
    printer->Reply(code, ReplyErrorCode(std::string_view(text != nullptr ? text : "", length > 0 ? length : 0)));
  else
    printer->Reply(code, "-");
}

// The communication library's observer for as long as the object lives.
class TExchangeObserver {
 public:
  TExchangeObserver(void* comHandle, TEventPrinter& printer)
      : set_(reinterpret_cast<QLComSetObserverFn>(GetProcAddressByName(comHandle, "QLComSetObserver"))) {
    if (set_ != nullptr) set_(&ObserveExchange, &printer);
  }
  ~TExchangeObserver() {
    // Unregisters so the library stops calling into a printer that may be gone.
    if (set_ != nullptr) set_(nullptr, nullptr);
  }
  bool Active() const { return set_ != nullptr; }

 private:
  QLComSetObserverFn set_;
};

}  // namespace

std::string ScriptedCounterUsage() {
  return "usage: kvcounter --headless --script FILE [--server URL] [--install DIR] [--page-size N]\n"
         "                 [--password-file FILE] [--language zh_CN|zh_TW|en]\n";
}

TScriptedCounterOptions ParseScriptedCounterArguments(const std::vector<std::string>& args) {
  // The shared command-line parser is given "--headless" first, so callers pass only the arguments
  // after it.
  std::vector<std::string> all{"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  const TCounterCommandLine line = ParseCounterCommandLine(all);
  TScriptedCounterOptions options;
  options.ScriptPath = line.ScriptPath;
  options.ServerUrl = line.ServerUrl;
  options.InstallDir = line.InstallDir;
  options.PageSize = line.PageSize;
  options.PasswordFile = line.PasswordFile;
  options.Language = line.Language;
  return options;
}

int RunScriptedCounter(const TScriptedCounterOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.Language.empty()) SetOperatorLanguage(options.Language);
  std::vector<TScriptCommand> commands;
  try {
    commands = ParseScript(ReadText(options.ScriptPath));
  } catch (const TScriptError& e) {
    err << "kvcounter: " << options.ScriptPath << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "kvcounter: " << e.what() << "\n";
    return 2;
  }

  const THostPaths paths = HostPaths();
  try {
    TTempFolder work("kvcounter");
    std::unique_ptr<TDemoServer> server;
    std::string url = options.ServerUrl;
    if (url.empty()) {
      // With no URL given, a local demo server runs on the source data in the work folder with the
      // requested page size, and its URL is used.
      server = std::make_unique<TDemoServer>(TDemoServer::TOptions{
          paths.BinDir / "kvtreasury", paths.SourceDir / "data", work.Path(), options.PageSize});
      url = server->Url();
    }

    TDemoInstallationOptions installOptions;
    // Without --install, the installation goes inside the temporary work folder and is removed
    // with it.
    installOptions.Root = options.InstallDir.empty() ? work.Path() / "install" : std::filesystem::path(options.InstallDir);
    installOptions.SourceDir = paths.SourceDir;
    installOptions.BinDir = paths.BinDir;
    installOptions.LibDir = paths.LibDir;
    installOptions.TemplateDir = paths.TemplateDir;
    installOptions.ServerUrl = url;
    const TDemoInstallation installation = PrepareDemoInstallation(installOptions);

    TEventPrinter printer(out);
    TScriptWindowSystem system(printer);

    TServiceLibraries libraries(paths.LibDir);
    libraries.SysCmd().LoadInstallConfig(installation.InstallConfig.string());
    // The main window: the host's status bar shows the module's texts.
    static int mainWindow = 0;
    libraries.RegisterMainWindow(&mainWindow, [&](unsigned message, uintptr_t, intptr_t lParam) -> intptr_t {
      if (message == kMsgHostText && lParam != 0)
        printer.Print("STATUS " + MessageWords(reinterpret_cast<const char*>(lParam)));
      return 0;
    });
    libraries.LendWindowSystem(system);
    libraries.InitCommonModule();

    void* com = libraries.Handle("Application.QLCom");
    if (com == nullptr) throw std::runtime_error("no communication library in " + paths.LibDir.string());
    // Lives until the end of the try block, so every exchange of the session and module prints a
    // SEND or REPLY line.
    TExchangeObserver observer(com, printer);
    TCounterSession session(com, libraries.SysCmd());
    session.SetServer(url);

    TModuleLoader module((paths.LibDir / "libKVPayment.so").string());
    if (!module.InitModule(libraries.SysCmdHandle()))
      throw std::runtime_error("the module refuses to start: " +
                               OutputText(libraries.SysCmd().GetValue("KVPayment.InitError")));
    module.SetAppHandle(&mainWindow);
    libraries.ReferenceTablesInOperatorCodePage();

    const std::filesystem::path operators = paths.SourceDir / "data" / "demo" / "operators.csv";
    auto passwordFor = [&](const QLString& user) -> QLString {
      // A password file gives the same password for every user: its first line, converted from
      // UTF-8 to GBK.
      if (!options.PasswordFile.empty()) return Utf8ToGbk(FirstLine(options.PasswordFile));
      return Utf8ToGbk(DemoSeedPassword(operators, OutputText(user)));
    };
    TScriptRunner::THost host;
    host.OpenCommand = [&](int command) { module.OpenCommand(command); };
    host.Login = [&](const QLString& user, const QLString& password) {
      session.Login(user, password.empty() ? passwordFor(user) : password);
    };
    host.Logout = [&] { session.Logout(); };

    bool passed = false;
    std::string failure;
    // Read before the commands are moved into the runner.
    const bool scriptLogsIn = ScriptLogsIn(commands);
    {
      TScriptRunner runner(system, printer, host, std::move(commands));
      // A script that never logs in starts with the default demo user; a refused login becomes a
      // printed error message box and the run still goes on, so the script can check what follows.
      if (!scriptLogsIn) {
        try {
          host.Login(kDefaultDemoUser, QLString());
        } catch (const TCounterSessionError& e) {
          system.MessageBox(e.Text, QLString(), MB_OK | MB_ICONERROR);
        }
      }
      passed = runner.Run();
      failure = runner.Failure();
      // The counter closes: every window still open closes, the last first.
      runner.CloseAllWindows();
    }
    if (!passed) {
      err << "kvcounter: " << options.ScriptPath << ": " << failure << "\n";
      return 1;
    }
    return 0;
  } catch (const TCounterSessionError& e) {
    err << "kvcounter: " << MessageWords(e.Text) << "\n";
  } catch (const TException& e) {
    err << "kvcounter: " << OutputText(e.Message) << "\n";
  } catch (const std::exception& e) {
    err << "kvcounter: " << e.what() << "\n";
  }
  return 1;
}
