// kvcounter with its window: the counter as an operator uses it (login,
// the module's menu, its windows as tabs), or, with --screenshot, one
// window rendered offscreen into a PNG file.
#include <algorithm>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "business/TBaseTemplateFrm.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/QLEdit.h"
#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "core/TException.h"
#include "host/ControlTree.h"
#include "host/CounterCommandLine.h"
#include "host/CounterSession.h"
#include "host/DemoBusiness.h"
#include "host/DemoInstallation.h"
#include "host/DemoServer.h"
#include "host/OperatorLanguage.h"
#include "host/EventPrinter.h"
#include "host/HostPaths.h"
#include "host/ModuleLoader.h"
#include "host/QtCounter.h"
#include "host/ScriptedCounter.h"
#include "host/ServiceLibraries.h"
#include "host/TempFolder.h"
#include "session/WindowFactory.h"
#include "ui/qt/QtCounterSettings.h"
#include "ui/qt/QtCounterWindow.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtListWidget.h"
#include "ui/qt/QtLoginDialog.h"
#include "ui/qt/QtQuitSignals.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtWindowSystem.h"

namespace {

struct TQtCounterOptions {
  std::string ServerUrl;      // empty: an embedded demo server
  bool DemoServer = false;    // "--server demo": the embedded one, chosen now
  std::string InstallDir;     // empty: a temporary demo installation
  int PageSize = 0;
  std::string Language;       // zh_CN, zh_TW, en; empty: as the installation says
  // --screenshot TARGET FILE (repeatable): TARGET is a command number or a
  // window class.
  std::vector<std::pair<std::string, std::string>> Shots;
  std::string User = kDefaultDemoUser;  // the screenshot's operator
  bool UserGiven = false;               // --user named him
  // --set CONTROL TEXT (repeatable): typed into each screenshot's window
  // before its picture, as the operator types and leaves the field.
  std::vector<std::pair<std::string, std::string>> Sets;
  std::string PasswordFile;
  // --screen-size WxH: the pictures are taken on a screen of that size,
  // the whole counter window fitted to it (0: each window on its own).
  int ScreenWidth = 0;
  int ScreenHeight = 0;
};

std::string Usage() {
  return "usage: kvcounter [--server URL|demo] [--install DIR] [--page-size N] [--language zh_CN|zh_TW|en]\n"
         "       kvcounter --screenshot N|CLASS FILE.png ... [--set CONTROL TEXT ...] [--user USER] [--password-file FILE]\n"
         "                 [--screen-size WIDTHxHEIGHT]\n"
         "                 [options above]\n"
         "       kvcounter --headless --script FILE [--server URL] ...\n";
}

TQtCounterOptions ParseOptions(const std::vector<std::string>& args) {
  const TCounterCommandLine line = ParseCounterCommandLine(args);
  TQtCounterOptions options;
  options.ServerUrl = line.ServerUrl;
  options.DemoServer = line.DemoServer;
  options.InstallDir = line.InstallDir;
  options.PageSize = line.PageSize;
  options.Language = line.Language;
  options.Shots = line.Shots;
  options.Sets = line.Sets;
  if (!line.User.empty()) {
    options.User = line.User;
    options.UserGiven = true;
  }
  options.PasswordFile = line.PasswordFile;
  options.ScreenWidth = line.ScreenWidth;
  options.ScreenHeight = line.ScreenHeight;
  return options;
}

// A font that has the Chinese characters, else every caption is boxes.
void ChooseChineseFont(QApplication& app) {
  for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK TC", "WenQuanYi Zen Hei"}) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
      QFont font(QString::fromLatin1(family));
      font.setPointSize(10);
      app.setFont(font);
      return;
    }
  }
  std::cerr << "kvcounter: no Chinese font found (install fonts-wqy-microhei): captions will show as boxes\n";
}

// SIGTERM or SIGINT arrived (TQtQuitSignals): the counter winds up.
std::atomic<bool> g_quitting{false};

// Lets Qt run (timers, the window's initialisation, painting) until `done`
// or `ms` have passed, or the counter is told to quit.
bool RunUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired() || g_quitting) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::string FirstLine(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) throw std::runtime_error("cannot read " + path);
  char line[512] = {};
  if (std::fgets(line, sizeof line, f) == nullptr) line[0] = '\0';
  std::fclose(f);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class TCounterApp {
 public:
  explicit TCounterApp(const TQtCounterOptions& options) : options_(options), work_("kvcounter") {}

  // Everything up to the login: server, installation, service libraries,
  // the module, the main window. std::exception when any part fails.
  void Start() {
    const THostPaths paths = HostPaths();
    paths_ = paths;
    std::string url = options_.ServerUrl;
    if (url.empty()) {
      TDemoServer::TOptions demo{paths.BinDir / "kvtreasury", paths.SourceDir / "data", work_.Path(), options_.PageSize};
      // Pictures are taken at once: the demo bank answers at once too, so
      // that what a picture's demo business sent has its outcome.
      if (!options_.Shots.empty()) demo.BankDelay = 0;
      // The counter's demo shows some decided business from the start.
      demo.Samples = true;
      server_ = std::make_unique<TDemoServer>(demo);
      url = server_->Url();
    }
    url_ = url;
    TDemoInstallationOptions install;
    install.Root = options_.InstallDir.empty() ? work_.Path() / "install" : std::filesystem::path(options_.InstallDir);
    install.SourceDir = paths.SourceDir;
    install.BinDir = paths.BinDir;
    install.LibDir = paths.LibDir;
    install.TemplateDir = paths.TemplateDir;
    install.ServerUrl = url;
    const TDemoInstallation installation = PrepareDemoInstallation(install);

    auto windows = std::make_unique<TQtWindowSystem>();
    windows_ = windows.get();
    previousSystem_ = SetWindowSystem(std::move(windows));

    libraries_ = std::make_unique<TServiceLibraries>(paths.LibDir);
    libraries_->SysCmd().LoadInstallConfig(installation.InstallConfig.string());
    module_ = std::make_unique<TModuleLoader>((paths.LibDir / "libKVPayment.so").string());
    main_ = std::make_unique<TQtCounterWindow>(*windows_, module_->Menu(), [this](const QLString& command) {
      module_->CallFunc("COMMAND=" + command);
    });
    if (options_.Shots.empty())
      CounterSettings::RestoreWindow(*main_, 1100, 760);
    else if (options_.ScreenWidth > 0)
      main_->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    else
      main_->resize(1100, 760);
    TQtWindowSystem* system = windows_;
    TQtCounterWindow* mainWindow = main_.get();
    // The module's messages to the main window arrive through the system
    // command library and become events of the main window.
    libraries_->RegisterMainWindow(main_.get(), [system, mainWindow](unsigned message, uintptr_t wParam, intptr_t lParam) {
      return system->SendMessage(static_cast<void*>(mainWindow), message, wParam, lParam);
    });
    libraries_->LendWindowSystem(*windows_);
    libraries_->InitCommonModule();

    void* com = libraries_->Handle("Application.QLCom");
    if (com == nullptr) throw std::runtime_error("no communication library in " + paths.LibDir.string());
    session_ = std::make_unique<TCounterSession>(com, libraries_->SysCmd());
    session_->SetServer(url);
    if (!module_->InitModule(libraries_->SysCmdHandle()))
      throw std::runtime_error("the module refuses to start: " +
                               OutputText(libraries_->SysCmd().GetValue("KVPayment.InitError")));
    module_->SetAppHandle(main_.get());
    libraries_->ReferenceTablesInOperatorCodePage();
  }

  // The login dialog until the operator is in (true) or gives up.
  bool LoginDialog() {
    TQtLoginDialog dialog(
        [this](const QString& user, const QString& password) -> QString {
          QLString gbkUser, gbkPassword;
          if (!FromQt(user, gbkUser) || !FromQt(password, gbkPassword))
            return ByLanguage("The text holds characters the counter cannot send.", "输入含有无法发送的字符。",
                              "輸入含有無法發送的字元。");
          try {
            session_->Login(gbkUser, gbkPassword);
            gbkPassword.assign(gbkPassword.size(), '\0');
            return QString();
          } catch (const TCounterSessionError& e) {
            gbkPassword.assign(gbkPassword.size(), '\0');
            return QString::fromStdString(MessageWords(e.Text));
          }
        },
        QString::fromStdString(url_), main_.get());
    if (dialog.exec() != QDialog::Accepted || g_quitting) return false;
    // The operator got in: the server and language he chose are kept.
    if (!options_.ServerUrl.empty() || options_.DemoServer)
      CounterSettings::RememberServer(QString::fromStdString(options_.ServerUrl));
    if (!options_.Language.empty()) CounterSettings::RememberLanguage(QString::fromStdString(options_.Language));
    ShowSession();
    return true;
  }

  // The screenshot's operator, with the demo password of the seed (or the
  // first line of --password-file).
  void LoginAs(const std::string& user) {
    std::string password = options_.PasswordFile.empty()
                               ? DemoSeedPassword(paths_.SourceDir / "data" / "demo" / "operators.csv", user)
                               : FirstLine(options_.PasswordFile);
    QLString gbkPassword = Utf8ToGbk(password);
    password.assign(password.size(), '\0');
    session_->Login(Utf8ToGbk(user), gbkPassword);
    gbkPassword.assign(gbkPassword.size(), '\0');
    loggedIn_ = user;
    ShowSession();
  }

  int RunWindow() {
    main_->show();
    int result = QApplication::exec();
    Close();
    return result;
  }

  // --screenshot, for each target in turn: opens the window, lets it
  // initialise, queries once when it has a query button (so that the
  // picture shows rows), picks the first row, saves the window's picture
  // and closes the window again. 0 when every picture was written and no
  // error came up.
  int Screenshots() {
    int errors = 0;
    windows_->MessageAnswerer = [&errors](const TQtMessage& message) {
      const bool error = (message.Flags & MB_ICONMASK) == MB_ICONERROR;
      std::cerr << "kvcounter: " << (error ? "error" : "message") << ": " << message.Text.toStdString() << "\n";
      if (error) ++errors;
      return message.DefaultButton;
    };
    windows_->FileAnswerer = [](const TQtFileRequest&) { return QString(); };
    main_->show();
    QApplication::processEvents();

    int failed = 0;
    if (!PrepareDemoBusiness()) ++failed;
    for (const auto& [target, file] : options_.Shots) {
      if (g_quitting) break;
      if (!LoginForShot(target) || !Screenshot(target, file)) ++failed;
    }
    Close();
    return failed == 0 && errors == 0 ? 0 : 1;
  }

  // Windows that list what earlier operators did are pictured with demo
  // business of their own: against its own demo server the counter first
  // runs the demo script each such window needs, once. The re-send windows
  // need a failed payment and a re-send waiting for approval; the
  // centralised acceptance window a member's applications.
  struct TDemoBusiness {
    const char* script;  // under data/demo/scripts/
    std::vector<std::string> targets;
  };
  static const std::vector<TDemoBusiness>& DemoBusinesses() {
    static const std::vector<TDemoBusiness> businesses = {
        {"resend.kvs", {"9", "10", "TReSendBusinessOprFrm", "TReSendBusinessAuthFrm"}},
        {"central.kvs", {"11", "TCenPayAutFrm"}},
    };
    return businesses;
  }

  // False when a script the pictures need fails.
  bool PrepareDemoBusiness() {
    if (server_ == nullptr) return true;
    for (const TDemoBusiness& business : DemoBusinesses()) {
      const bool needed = std::any_of(options_.Shots.begin(), options_.Shots.end(), [&](const auto& shot) {
        return std::find(business.targets.begin(), business.targets.end(), shot.first) != business.targets.end();
      });
      if (!needed) continue;
      try {
        RunDemoScript(paths_.BinDir / "kvcounter", paths_.SourceDir / "data" / "demo" / "scripts" / business.script,
                      url_, work_.Path());
      } catch (const std::exception& e) {
        std::cerr << "kvcounter: " << e.what() << "\n";
        return false;
      }
    }
    return true;
  }

  // An approval window is pictured by an approver: unless --user named the
  // operator, the re-send approval window's picture is K100002's (the
  // demo's requests are K100001's, which he may not decide himself).
  bool LoginForShot(const std::string& target) {
    std::string user = options_.User;
    if (!options_.UserGiven && (target == "10" || target == "TReSendBusinessAuthFrm")) user = "K100002";
    if (user == loggedIn_) return true;
    try {
      session_->Logout();
      LoginAs(user);
      return true;
    } catch (const TCounterSessionError& e) {
      std::cerr << "kvcounter: " << MessageWords(e.Text) << "\n";
    } catch (const std::exception& e) {
      std::cerr << "kvcounter: " << e.what() << "\n";
    }
    return false;
  }

  // Types `text` over a typed field (through its key filter) or chooses it
  // in a combo box, and leaves the field so that it formats itself.
  static void TypeInto(TWindowModel& window, const std::string& name, const std::string& text) {
    TQLControl* control = FindWindowControl(window, QLString(name));
    if (control == nullptr) {
      std::cerr << "kvcounter: --set: the window has no control " << name << "\n";
      return;
    }
    // In the operator's code page, as everything the module holds.
    QLString value;
    if (!FromQt(QString::fromStdString(text), value)) {
      std::cerr << "kvcounter: --set: " << name << ": the text holds characters the module cannot hold\n";
      return;
    }
    if (auto* edit = dynamic_cast<TQLEdit*>(control)) {
      edit->Enter();
      edit->SelectAll();
      edit->Type(value);
      edit->Exit();
    } else if (auto* combo = dynamic_cast<TQLComboBox*>(control)) {
      if (!combo->SelectKey(value)) combo->SetText(value);
    } else {
      std::cerr << "kvcounter: --set: " << name << " takes no text\n";
    }
  }

  bool Screenshot(const std::string& targetName, const std::string& file) {
    TWindowModel* window = Open(targetName);
    QPointer<TQtFormView> view = main_->LastPlaced();
    if (window == nullptr || view == nullptr) {
      std::cerr << "kvcounter: " << targetName << " opened no window\n";
      return false;
    }
    if (!RunUntil([&] { return main_->Captioned(window); }, 15000)) {
      // A picture of a half-initialised window would pass for a good one.
      std::cerr << "kvcounter: " << targetName << " did not finish its initialisation in time\n";
      CloseShotWindow(view, window);
      return false;
    }
    if (auto* query = qobject_cast<QPushButton*>(view->WidgetOf(QStringLiteral("btnQuery")))) {
      if (query->isVisible() && query->isEnabled()) query->click();
    }
    if (view) {
      if (auto* table = view->findChild<QTableView*>()) {
        if (table->model() != nullptr && table->model()->rowCount() > 0) table->selectRow(0);
      }
    }
    for (const auto& [control, text] : options_.Sets) {
      if (control.find('.') != std::string::npos)
        ArrangeList(*view, control, text);
      else
        TypeInto(*window, control, text);
    }
    RunUntil([] { return false; }, 300);
    if (!view) {
      std::cerr << "kvcounter: " << targetName << " closed before its picture was taken\n";
      return false;
    }

    QWidget* shot = view;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget())) shot = frame;
    // On a screen of a given size the picture is the whole counter: the
    // window as it stands in its tab, scrolling when it is larger.
    if (options_.ScreenWidth > 0) shot = main_.get();
    // The rows the picture shows, so that a caller can tell a filled list
    // from an empty one without reading pixels.
    int rows = 0;
    if (auto* table = view->findChild<QTableView*>())
      if (table->model() != nullptr) rows = table->model()->rowCount();
    QPixmap picture = shot->grab();
    const bool saved = picture.save(QString::fromStdString(file), "PNG");
    if (saved)
      std::cout << "kvcounter: " << targetName << " rendered into " << file << " (" << picture.width() << "x"
                << picture.height() << ", " << rows << " rows)\n";
    else
      std::cerr << "kvcounter: cannot write " << file << "\n";

    CloseShotWindow(view, window);
    QApplication::processEvents();
    return saved;
  }

  // --set LIST.sort [-]KEY sorts a list by the column of that key (a minus:
  // descending); --set LIST.filter TEXT types TEXT into its filter box (the
  // first row shown is selected again, as in every picture); --set LIST.key
  // F5 (or Ctrl+F) presses that key in the list.
  static void ArrangeList(TQtFormView& view, const std::string& name, const std::string& text) {
    const std::string listName = name.substr(0, name.find('.'));
    const std::string what = name.substr(name.find('.') + 1);
    TQtListWidget* list = nullptr;
    for (QWidget* widget : view.findChildren<QWidget*>(QString::fromStdString(listName)))
      if (list == nullptr) list = dynamic_cast<TQtListWidget*>(widget);
    if (list == nullptr || (what != "sort" && what != "filter" && what != "key")) {
      std::cerr << "kvcounter: --set: the window has no list " << listName << " (LIST.sort, LIST.filter or LIST.key)\n";
      return;
    }
    if (what == "key") {
      // F5 or Ctrl+F on the selected row, as the operator presses it.
      const bool ctrl = text == "Ctrl+F";
      if (!ctrl && text != "F5") {
        std::cerr << "kvcounter: --set: " << name << " takes F5 or Ctrl+F\n";
        return;
      }
      list->Table()->setFocus();
      QKeyEvent press(QEvent::KeyPress, ctrl ? Qt::Key_F : Qt::Key_F5, ctrl ? Qt::ControlModifier : Qt::NoModifier);
      QApplication::sendEvent(list->Table(), &press);
      return;
    }
    if (what == "filter") {
      list->FilterBox()->setText(QString::fromStdString(text));
    } else {
      const bool descending = !text.empty() && text[0] == '-';
      const QString key = QString::fromStdString(descending ? text.substr(1) : text);
      const int column = list->ColumnOfKey(key);
      if (column < 0) {
        std::cerr << "kvcounter: --set: " << listName << " has no column " << key.toStdString() << "\n";
        return;
      }
      list->Table()->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (list->Table()->model()->rowCount() > 0) list->Table()->selectRow(0);
  }

  // The next picture starts from an empty counter.
  void CloseShotWindow(QPointer<TQtFormView>& view, TWindowModel* window) {
    if (view && view->IsModelAlive()) view->Hooks().CloseRequested();
    windows_->SyncAllViews();
    RunUntil([&] { return !view; }, 2000);
    std::erase_if(ownWindows_, [&](const std::unique_ptr<TWindowModel>& own) { return own.get() == window; });
  }

  void Close() {
    if (main_ == nullptr) return;
    if (options_.Shots.empty() && main_->isVisible()) CounterSettings::RememberWindow(*main_);
    // Every window closes as the operator would close it, the module's
    // own and the one opened here by its class.
    main_->close();
    QApplication::processEvents();
    ownWindows_.clear();
    QApplication::processEvents();
    if (session_) {
      try {
        session_->Logout();
      } catch (const std::exception&) {
        // The server is gone or refuses: the counter closes all the same.
      }
    }
  }

  ~TCounterApp() {
    Close();
    main_.reset();
    module_.reset();
    libraries_.reset();
    if (windows_ != nullptr) SetWindowSystem(std::move(previousSystem_));
  }

 private:
  // A command number goes through the module's menu entry point; a class
  // name is built by the module's window factory and shown here.
  TWindowModel* Open(const std::string& target) {
    TQtFormView* before = main_->LastPlaced();
    if (!target.empty() && target.find_first_not_of("0123456789") == std::string::npos) {
      module_->CallFunc("COMMAND=" + QLString(target));
    } else {
      std::unique_ptr<TWindowModel> window = CreateWindowOfClass(Utf8ToGbk(target), QLString());
      if (window == nullptr) return nullptr;
      TWindowModel& shown = *window;
      ownWindows_.push_back(std::move(window));
      if (TBaseTemplateFrm* frm = TemplateWindowOf(shown))
        frm->Show();
      else
        windows_->ShowWindow(shown, false);
    }
    QApplication::processEvents();
    TQtFormView* view = main_->LastPlaced();
    if (view == nullptr || view == before) return nullptr;
    for (const auto& entry : ownWindows_)
      if (windows_->ViewOf(*entry) == view) return entry.get();
    // A window of the module: its handle is the model the view shows.
    return ModelOf(view);
  }

  TWindowModel* ModelOf(TQtFormView* view) {
    for (TWindowModel* model : windows_->OpenModels())
      if (windows_->ViewOf(*model) == view) return model;
    return nullptr;
  }

  void ShowSession() {
    const TSysCmdClient& sysCmd = libraries_->SysCmd();
    main_->SetSessionText(QString::fromStdString(OutputText(sysCmd.GetValue("LoginInfo.UserNbr")) + " " +
                                                 OutputText(sysCmd.GetValue("LoginInfo.UserName")) + "  " +
                                                 OutputText(sysCmd.GetValue("CorpInfo.CltName")) + "  ") +
                          ByLanguage("Accounting date ", "会计日期 ", "會計日期 ") +
                          QString::fromStdString(OutputText(sysCmd.GetValue("LoginInfo.AccDate"))));
  }

  TQtCounterOptions options_;
  THostPaths paths_;
  TTempFolder work_;
  std::string url_;
  std::unique_ptr<TDemoServer> server_;
  std::string loggedIn_;  // the screenshot's operator now
  TQtWindowSystem* windows_ = nullptr;
  std::unique_ptr<TWindowSystem> previousSystem_;
  std::unique_ptr<TServiceLibraries> libraries_;
  std::unique_ptr<TModuleLoader> module_;
  std::unique_ptr<TQtCounterWindow> main_;
  std::unique_ptr<TCounterSession> session_;
  std::vector<std::unique_ptr<TWindowModel>> ownWindows_;
};

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform != nullptr && *platform != '\0';
}

}  // namespace

int RunQtCounter(int argc, char** argv) {
  TQtCounterOptions options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "kvcounter: " << e.what() << "\n" << Usage();
    return 2;
  }
  const bool screenshot = !options.Shots.empty();
  if (!screenshot) {
    // The operator's last choices, unless he makes others now (a demo
    // server of its own size is no choice of a server).
    const std::string language = CounterSettings::LastLanguage().toStdString();
    if (options.Language.empty() && IsOperatorLanguage(language)) options.Language = language;
    if (options.ServerUrl.empty() && !options.DemoServer && options.PageSize == 0)
      options.ServerUrl = CounterSettings::LastServer().toStdString();
  }
  if (!options.Language.empty()) SetOperatorLanguage(options.Language);
  // The offscreen screen's size comes from a configuration file the
  // platform reads as the application starts.
  std::unique_ptr<TTempFolder> screenConfig;
  if (screenshot) {
    // Rendered without any screen, whatever the session has.
    std::string platform = "offscreen";
    if (options.ScreenWidth > 0) {
      screenConfig = std::make_unique<TTempFolder>("kvcounter-screen");
      const std::filesystem::path file = screenConfig->Path() / "screen.json";
      std::ofstream(file) << "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"kvcounter\", \"x\": 0, \"y\": 0, \"width\": "
                          << options.ScreenWidth << ", \"height\": " << options.ScreenHeight
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
      platform += ":configfile=" + file.string();
    }
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  } else if (!HasDisplay()) {
    std::cerr << "kvcounter: no display ($DISPLAY and $WAYLAND_DISPLAY are empty); use --screenshot N FILE.png or "
                 "--headless --script FILE\n";
    return 2;
  }

  QApplication app(argc, argv);
  screenConfig.reset();  // read by now
  ChooseChineseFont(app);
  if (!InstallQtTranslations())
    std::cerr << "kvcounter: Qt's translations are not installed (qt6-translations-l10n): its dialogs speak English\n";
  // SIGTERM and SIGINT leave the event loops; what follows them cleans up
  // as after a normal close (the temporary folder goes with `counter`).
  TQtQuitSignals quitSignals([](int) {
    g_quitting = true;
    QCoreApplication::exit(1);
  });
  auto status = [&quitSignals](int result) { return quitSignals.Received() != 0 ? 128 + quitSignals.Received() : result; };
  try {
    TCounterApp counter(options);
    counter.Start();
    if (screenshot) {
      counter.LoginAs(options.User);
      return status(counter.Screenshots());
    }
    if (!counter.LoginDialog()) return status(0);
    return status(counter.RunWindow());
  } catch (const TCounterSessionError& e) {
    std::cerr << "kvcounter: " << MessageWords(e.Text) << "\n";
  } catch (const TException& e) {
    std::cerr << "kvcounter: " << OutputText(e.Message) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kvcounter: " << e.what() << "\n";
  }
  return 1;
}
