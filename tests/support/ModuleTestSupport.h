#pragma once

// Helpers shared by the tests of the module and of the reference service
// libraries: temporary folders, scoped environment settings, private copies
// of the reference libraries (each copy is a fresh library with its own
// state), and a client installation on disk with its registry entry.

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/QLString.h"
#include "hostlibs/crypto/PropCrypt.h"
#include "hostlibs/sysc/SysCmdClient.h"
#include "platform/Library.h"
#include "platform/Registry.h"
#include "tests/support/TempDir.h"

namespace kvtest {

// Sets (or, with nullopt, removes) an environment variable until the end of
// the scope.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = std::string(old);
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline void WriteFile(const std::string& path, std::string_view content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads a private copy of the library at `path`, so that its state starts
// empty whatever other tests did before.
inline QLLibrary LoadFreshCopy(const std::string& path, const std::string& folder) {
  static std::atomic<int> counter{0};
  std::string name = std::filesystem::path(path).stem().string();
  std::string copy = folder + "/" + name + "-" + std::to_string(++counter) + ".so";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  QLLibrary library;
  if (!library.Open(copy)) throw std::runtime_error(library.Error());
  return library;
}

inline constexpr const char* kTestPassword = "installation password for tests";

// A client installation in a temporary folder:
//   <root>/Bin/libldb.so      a private copy of the reference resource library
//   <root>/Data/messages.tsv  the texts (the project's, unless replaced)
//   <root>/SysProp/           encrypted property files
// and a registry file naming <root> as InstallPath of `appName`, made
// current through KV_REGISTRY for the lifetime of the object.
class TTestInstallation {
 public:
  explicit TTestInstallation(std::string appName = "Counter")
      : appName_(std::move(appName)), registry_("KV_REGISTRY", dir_ / "registry.ini") {
    std::filesystem::create_directories(dir_ / "Bin");
    std::filesystem::copy_file(KV_LDB_LIBRARY, dir_ / "Bin/libldb.so");
    WriteFile(dir_ / "Data/messages.tsv", ReadFile(KV_MESSAGES_SOURCE));
    SetRegistryValue("InstallPath", dir_.Path());
  }

  const std::string& Root() const { return dir_.Path(); }
  const std::string& AppName() const { return appName_; }
  std::string RegistryKey() const { return "HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + appName_ + "\\Application"; }

  void SetRegistryValue(const std::string& name, const std::string& value) const {
    if (!TRegistry(dir_ / "registry.ini").Write(RegistryKey(), name, value))
      throw std::runtime_error("cannot write the test registry");
  }

  // An installation property file holding `gbkText`, encrypted with
  // kTestPassword at the lowest cost.
  void WriteSysProp(const std::string& file, std::string_view gbkText) const {
    TPropCrypt crypt(kTestPassword);
    WriteFile(dir_ / ("SysProp/" + file), crypt.Encrypt(gbkText, TCryptPurpose::Property, TCryptCost::Minimum()));
  }

  std::string Path(const std::string& relative) const { return dir_ / relative; }

 private:
  TTempDir dir_;
  std::string appName_;
  TScopedEnv registry_;
};

// Records what a host window receives through the system command library.
struct TMessageRecorder {
  struct TMessage {
    unsigned Message;
    uintptr_t WParam;
    std::string Text;  // the lParam read as a text, for the messages that carry one
  };
  std::mutex Mutex;
  std::vector<TMessage> Messages;
  // Called for every message, after it is recorded.
  std::function<intptr_t(unsigned message, const std::string& text)> OnMessage;

  static intptr_t QL_STDCALL Proc(void* context, void*, unsigned message, uintptr_t wParam, intptr_t lParam) {
    auto* self = static_cast<TMessageRecorder*>(context);
    bool hasText = message == 1335 || message == 1328 || message == 1332;
    std::string text = hasText && lParam != 0 ? std::string(reinterpret_cast<const char*>(lParam)) : std::string();
    {
      std::lock_guard<std::mutex> lock(self->Mutex);
      self->Messages.push_back({message, wParam, text});
    }
    return self->OnMessage ? self->OnMessage(message, text) : 0;
  }

  std::vector<TMessage> Taken() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Messages;
  }
};

}  // namespace kvtest
