#include "payment/QryRevThread.h"

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "comm/TQLCom.h"
#include "core/NeverDestroyed.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "platform/Atom.h"
#include "platform/CriticalSection.h"
#include "platform/NamedMutex.h"
#include "session/ModuleApplication.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"

// What the worker and the window share. The worker never holds the window
// or its lookup: it only holds this, whose owner is cleared (under the
// lock) when the lookup goes.
struct TPayeeLookupChannel {
  std::mutex Mutex;
  TPayeeLookup* Owner = nullptr;
  std::atomic<bool> Alive{true};
};

namespace {

constexpr int kExchangeMode = 6;

// Workers of the whole process, for WaitUntilIdle.
struct TWorkers {
  std::mutex Mutex;
  std::condition_variable Idle;
  int Running = 0;
};

TWorkers& Workers() {
  static TNeverDestroyed<TWorkers> workers;  // a worker may end after static destruction
  return *workers;
}

int CharacterCount(const QLString& text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i, ++count) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ++i;  // a GBK double-byte character
  }
  return count;
}

QLString Trimmed(const QLString& text) { return text.Trim(); }

// The failure log of the worker: one line per failure, appended.
void LogError(const QLString& what) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16], stamp[32];
  std::strftime(day, sizeof day, "%Y%m%d", &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  QLString root = GetSessionValue("LocalFile.RootDir");
  std::filesystem::path folder = std::filesystem::path(std::string(root)) / "logs";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream out(folder / (std::string("QryRevThread_") + day + ".log"), std::ios::binary | std::ios::app);
  if (!out) return;
  std::string line = what;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  out << '[' << stamp << "][ERROR]" << line << "\r\n";
}

// Set when the library goes: running workers stop before their next step.
std::atomic<bool> g_unloading{false};

// At unload (or process exit) the workers still running are told to stop
// and waited for a moment, so that none runs on in code that is gone.
struct TUnloadGuard {
  ~TUnloadGuard() {
    g_unloading = true;
    QryRevThread::WaitUntilIdle(2000);
  }
} g_unloadGuard;

// Decides, before each step, whether the window is still there.
bool Alive(const std::shared_ptr<TPayeeLookupChannel>& channel) {
  return channel->Alive.load() && !g_unloading.load();
}

class TWorker {
 public:
  TWorker(std::shared_ptr<TPayeeLookupChannel> channel, QLHandle window, uint64_t run, TPayeeQuery query)
      : channel_(std::move(channel)), window_(window), run_(run), query_(std::move(query)) {}

  void Run() {
    TCriticalSection* section = ModuleCriticalSection();
    if (section == nullptr || !section->TryEnter()) return;  // another worker runs
    std::lock_guard<TCriticalSection> held(*section, std::adopt_lock);
    TNamedMutex mark(QryRevThread::MutexName(window_));
    if (mark.AlreadyExisted()) return;  // a worker of the same window still runs
    TQLCom* com = Globals().QLCom;
    Post(WM_PAYEE_SEARCH_STARTED, 0);
    bool ready = com != nullptr;
    if (!ready) LogError("QryRevThread: no communication object");
    if (ready) {
      try {
        com->InitThreadGlobalData(static_cast<uint32_t>(std::hash<std::thread::id>()(std::this_thread::get_id())));
      } catch (const std::exception& e) {
        LogError(QLString("InitThreadGlobalData: ") + e.what());
        ready = false;
      }
    }
    if (ready) {
      const QLString account = QryRevThread::LongEnough(query_.Account) ? Trimmed(query_.Account) : QLString();
      const QLString name = QryRevThread::LongEnough(query_.Name) ? Trimmed(query_.Name) : QLString();
      const bool ownOnly = Trimmed(query_.PayType) == "232";
      if (!ownOnly) InnerAccounts(*com, account, name);
      Accounts(*com, account, name);
      SavedPayees(*com, account, name, ownOnly ? "AP31" : "AP14");
    }
    Post(WM_PAYEE_SEARCH_FINISHED, matches_);
  }

 private:
  // Posts to the window while it is there. The window's lookup clears the
  // owner under the same lock when it goes, so no post is under way once
  // the window is closed: the host may then take its window system down
  // while this worker still runs.
  void Post(unsigned message, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(channel_->Mutex);
    if (channel_->Owner == nullptr || g_unloading.load()) return;
    WindowSystem().PostMessage(channel_.get(), message, static_cast<uintptr_t>(run_), lParam);
  }

  // One exchange; a failure is logged and answers no records.
  QLPropertyVector Query(const TQLCom& com, const char* transaction, const char* usecod, const QLIniPlus& request,
                         const char* replySection) {
    if (!Alive(channel_)) return {};
    QLIniPlus packet = request;
    packet.SetValue("SYCOMSRCX", "USECOD", usecod);
    try {
      return com.CommString(transaction, packet, kExchangeMode).GetSection(replySection);
    } catch (const std::exception& e) {
      LogError(QLString(transaction) + ": " + e.what());
      return {};
    }
  }

  void InnerAccounts(const TQLCom& com, const QLString& account, const QLString& name) {
    QLIniPlus request;
    request.SetValue("ACAMDQRYX", "ACTNBR", account);
    request.SetValue("ACAMDQRYX", "ACTNAM", name);
    request.SetValue("ACAMDQRYX", "QRYFLG", "Y");
    for (const QLProperty& r : Query(com, "ACAMDQRY", "AP01", request, "ACAMDQRYZ")) {
      QLProperty line;
      line["OTHACC"] = r.GetValue("ACTNBR");
      line["OTHNAM"] = r.GetValue("ACTNAM");
      line["OTHCLT"] = r.GetValue("CLTNBR");
      line["CLTNAM"] = r.GetValue("CLTNAM");
      line["CCYNBR"] = r.GetValue("CCYNBR");
      line["BACNBR"] = r.GetValue("BACNBR");
      Hand(WM_PAYEE_MATCH_OTHER, "INN", line);
    }
  }

  void Accounts(const TQLCom& com, const QLString& account, const QLString& name) {
    QLIniPlus request;
    request.SetValue("ACQRYACTX", "BACNBR", account);
    request.SetValue("ACQRYACTX", "ACTNAM", name);
    request.SetValue("ACQRYACTX", "QRYFLG", "Y");
    for (const QLProperty& r : Query(com, "ACQRYACT", "AP32", request, "ACACTINFY")) {
      QLProperty line;
      line["OTHACC"] = r.GetValue("BACNBR");
      line["OTHNAM"] = r.GetValue("ACTNAM");
      line["OTHBNK"] = r.GetValue("OPNBNK");
      line["BNKTYP"] = r.GetValue("BLGBNK");
      line["OTHCLT"] = r.GetValue("CLTNBR");
      line["CLTNAM"] = r.GetValue("CLTNAM");
      line["ACTSEQ"] = r.GetValue("ACTSEQ");
      line["CCYNBR"] = r.GetValue("CCYNBR");
      Hand(WM_PAYEE_MATCH, "ACT", line);
    }
  }

  void SavedPayees(const TQLCom& com, const QLString& account, const QLString& name, const char* usecod) {
    QLIniPlus request;
    request.SetValue("CIOTHLSTX", "OTHCLT", Trimmed(query_.ClientNbr));
    request.SetValue("CIOTHLSTX", "OTHNAM", name);
    request.SetValue("CIOTHLSTX", "OTHACC", account);
    request.SetValue("CIOTHLSTX", "QRYFLG", "Y");
    for (const QLProperty& r : Query(com, "CIOTHLS1", usecod, request, "CICLTOTHY")) Hand(WM_PAYEE_MATCH, "OTH", r);
  }

  // Hands one line to the window. The window takes the atom and deletes it
  // (answer 1); when nobody took it (the window is gone) it is deleted here.
  void Hand(unsigned message, const char* source, QLProperty line) {
    if (!Alive(channel_)) return;
    line["SRCTYP"] = source;
    const QLAtom atom = GlobalAddAtom(EncodePayeeLine(line));
    if (atom == 0) {
      LogError(QLString("QryRevThread: no atom for the line of ") + line.GetValue("OTHACC"));
      return;
    }
    ++matches_;
    const intptr_t taken = WindowSystem().SendMessage(channel_.get(), message, atom, static_cast<intptr_t>(run_));
    if (taken == 0) GlobalDeleteAtom(atom);
  }

  std::shared_ptr<TPayeeLookupChannel> channel_;
  QLHandle window_;
  uint64_t run_;
  TPayeeQuery query_;
  intptr_t matches_ = 0;
};

}  // namespace

QLString EncodePayeeLine(const QLProperty& record) {
  QLString out;
  for (const auto& [key, value] : record) {
    if (!out.empty()) out += '\n';
    out += key;
    out += '=';
    for (char c : value) {
      if (c == '\\') out += "\\\\";
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else out += c;
    }
  }
  return out;
}

QLProperty DecodePayeeLine(const QLString& line) {
  QLProperty record;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find('\n', start);
    if (end == std::string::npos) end = line.size();
    const std::string_view item(line.data() + start, end - start);
    const size_t eq = item.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      QLString value;
      for (size_t i = eq + 1; i < item.size(); ++i) {
        if (item[i] == '\\' && i + 1 < item.size()) {
          const char next = item[++i];
          value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
          value += item[i];
        }
      }
      record[QLString(item.substr(0, eq))] = value;
    }
    start = end + 1;
  }
  return record;
}

bool QryRevThread::LongEnough(const QLString& text) { return CharacterCount(text.Trim()) >= kPayeeLookupMinChars; }

QLString QryRevThread::MutexName(QLHandle window) {
  char name[64];
  std::snprintf(name, sizeof name, "KVPayment.QryRevThread.%p", window);
  return name;
}

bool QryRevThread::Start(std::shared_ptr<TPayeeLookupChannel> channel, QLHandle window, uint64_t run,
                         TPayeeQuery query) {
  if (!channel || (!LongEnough(query.Account) && !LongEnough(query.Name))) return false;
  {
    std::lock_guard<std::mutex> lock(Workers().Mutex);
    ++Workers().Running;
  }
  try {
    std::thread([worker = TWorker(std::move(channel), window, run, std::move(query))]() mutable {
      try {
        worker.Run();
      } catch (const std::exception& e) {
        LogError(QLString("QryRevThread: ") + e.what());
      } catch (...) {
        LogError("QryRevThread: unknown failure");
      }
      std::lock_guard<std::mutex> lock(Workers().Mutex);
      if (--Workers().Running == 0) Workers().Idle.notify_all();
    }).detach();
  } catch (const std::exception& e) {  // no thread could be made
    LogError(QLString("QryRevThread: ") + e.what());
    std::lock_guard<std::mutex> lock(Workers().Mutex);
    if (--Workers().Running == 0) Workers().Idle.notify_all();
    return false;
  }
  return true;
}

int QryRevThread::Running() {
  std::lock_guard<std::mutex> lock(Workers().Mutex);
  return Workers().Running;
}

bool QryRevThread::WaitUntilIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(Workers().Mutex);
  return Workers().Idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return Workers().Running == 0; });
}

TPayeeLookup::TPayeeLookup() : channel_(std::make_shared<TPayeeLookupChannel>()) {
  channel_->Owner = this;
  std::weak_ptr<TPayeeLookupChannel> weak = channel_;
  WindowSystem().SetMessageHandler(channel_.get(), [weak](unsigned message, uintptr_t wParam, intptr_t lParam) {
    std::shared_ptr<TPayeeLookupChannel> channel = weak.lock();
    if (!channel) return intptr_t(0);
    std::lock_guard<std::mutex> lock(channel->Mutex);
    if (channel->Owner == nullptr) return intptr_t(0);
    return channel->Owner->HandleMessage(message, wParam, lParam) ? intptr_t(1) : intptr_t(0);
  });
}

TPayeeLookup::~TPayeeLookup() {
  channel_->Alive = false;
  WindowSystem().SetMessageHandler(channel_.get(), nullptr);
  // A message being handled on another thread ends before the owner goes.
  std::lock_guard<std::mutex> lock(channel_->Mutex);
  channel_->Owner = nullptr;
}

QLHandle TPayeeLookup::MessageTarget() const { return channel_.get(); }

bool TPayeeLookup::Start(QLHandle window, const QLString& payType, const QLString& account, const QLString& name,
                         const QLString& clientNbr) {
  return Start(window, TPayeeQuery{payType, account, name, clientNbr});
}

bool TPayeeLookup::Start(QLHandle window, const TPayeeQuery& query) {
  if (!QryRevThread::LongEnough(query.Account) && !QryRevThread::LongEnough(query.Name)) return false;
  window_ = window;
  wantedQuery_ = query;
  ++wanted_;
  return QryRevThread::Start(channel_, window_, wanted_, wantedQuery_);
}

bool TPayeeLookup::HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  // A run's messages carry its number; a later run replaces what an
  // earlier one showed, whichever of its messages comes first.
  auto begin = [this](uint64_t run) {
    if (run <= shown_) return run == shown_;
    shown_ = run;
    searching_ = true;
    if (OnStarted) OnStarted();
    return true;
  };
  switch (message) {
    case WM_PAYEE_SEARCH_STARTED:
      begin(static_cast<uint64_t>(wParam));
      return true;
    case WM_PAYEE_MATCH:
    case WM_PAYEE_MATCH_OTHER: {
      const QLAtom atom = static_cast<QLAtom>(wParam);
      QLString line;
      const bool known = GlobalGetAtomName(atom, line);
      if (known) GlobalDeleteAtom(atom);
      if (known && begin(static_cast<uint64_t>(lParam)) && OnMatch) {
        QLProperty record = DecodePayeeLine(line);
        TPayeeMatch match{record.GetValue("SRCTYP"), std::move(record)};
        match.Record.erase("SRCTYP");
        OnMatch(match);
      }
      return known;
    }
    case WM_PAYEE_SEARCH_FINISHED: {
      const uint64_t run = static_cast<uint64_t>(wParam);
      if (begin(run)) {
        searching_ = false;
        if (OnFinished) OnFinished(static_cast<int>(lParam));
      }
      // A wish made while this run was busy did not run (one worker at a
      // time): run the newest one now.
      if (run >= shown_ && wanted_ > run) QryRevThread::Start(channel_, window_, wanted_, wantedQuery_);
      return true;
    }
    default:
      return false;
  }
}
