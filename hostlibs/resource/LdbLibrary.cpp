// The reference resource library: the entries of contracts/LdbContract.h,
// exported by name. Built as libldb.so.
//
// Settings:
// - current code page: SetCurrentLanguage, else $KV_CHARSET, else the
//   registry value "Charset" of HKEY_LOCAL_MACHINE\SOFTWARE\QOR\<app>\Application,
//   else 936. A value other than 936, 950 or 437 makes GetCurrentCharset fail.
// - texts: $KV_MESSAGES_FILE, else <install path>/Data/messages.tsv (the path
//   Init received), else Data/messages.tsv beside the folder of this library.
// - images: files of <install path>/Images, by plain file name only.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "contracts/LdbContract.h"
#include "core/CodePage.h"
#include "core/Export.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/resource/MessageTexts.h"
#include "platform/Registry.h"

namespace {

// Every entry returns kOk or kFailed; a caller gets no finer reason.
constexpr int kOk = 0;
constexpr int kFailed = 1;

// Shared by all entries and guarded by Mutex. Loaded says Texts are read from the current source;
// Init clears it when the install path changes.
struct TState {
  std::mutex Mutex;
  TMessageTexts Texts;
  bool Loaded = false;
  std::string AppName;
  std::string InstallPath;
  std::string LoadError;
  // Set by SetCurrentLanguage; UnLoad clears it.
  int ChosenCharset = 0;  // by SetCurrentLanguage; 0 = from the settings
};

TState& State() {
  static TState state;
  return state;
}

bool IsCharset(int value) { return value == 936 || value == 950 || value == 437; }

// dladdr on a function of this library gives the path of the loaded .so, and its folder part is
// returned. A bare file name gives "."; a failed lookup gives an empty string.
std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The order is: KV_MESSAGES_FILE if set and not empty, then the install path from Init, then a
// folder beside the library's own.
std::string TextsPath(const TState& state) {
  const char* explicitPath = std::getenv("KV_MESSAGES_FILE");
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  if (!state.InstallPath.empty()) return state.InstallPath + "/Data/messages.tsv";
  return LibraryFolder() + "/../Data/messages.tsv";
}

// Called with the state locked.
bool EnsureTexts(TState& state) {
  if (state.Loaded) return true;
  std::string error;
  if (!state.Texts.Load(TextsPath(state), error)) {
    state.LoadError = error;
    return false;
  }
  state.Loaded = true;
  return true;
}

// With no app name or no registry value the result is 936. A value from the environment or the
// registry that is not 936, 950 or 437 gives 0; for example, KV_CHARSET=1252 or a value that will
// not parse gives 0, and GetCurrentCharset reports that as failure.
int CurrentCharset(TState& state) {
  if (state.ChosenCharset != 0) return state.ChosenCharset;
  const char* env = std::getenv("KV_CHARSET");
  QLString setting;
  if (env != nullptr && *env != '\0') {
    setting = env;
  } else if (state.AppName.empty() ||
             !ReadReg("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + state.AppName + "\\Application", "Charset", setting)) {
    return 936;
  }
  long long value = setting.ToIntDef(0);
  return IsCharset(static_cast<int>(value)) ? static_cast<int>(value) : 0;
}

// Null out-parameters fail before anything is allocated.
int GiveBlock(const std::string& text, char** block, int* length) {
  if (block == nullptr || length == nullptr) return kFailed;
  return HandOutBlock(text, block, length) == THandOutResult::Done ? kOk : kFailed;
}

// A negative length means a NUL-terminated text; otherwise exactly `length` bytes, which may
// include NULs. Null gives an empty view.
std::string_view View(const char* text, int length) {
  if (text == nullptr) return {};
  return length < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
}

int Convert(const char* text, int length, char** block, int* blockLength, CodePage from, CodePage to) {
  std::string out;
  if (!ConvertCodePage(View(text, length), from, to, out)) return kFailed;
  return GiveBlock(out, block, blockLength);
}

// A plain file name: no folder part, nothing hidden, so no name can reach
// outside the images folder.
bool IsPlainFileName(std::string_view name) {
  // "logo.bmp" passes; ".hidden", "../x", "a/b" and "a\b" are refused.
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos;
}

}  // namespace

extern "C" {

// Trailing slashes are trimmed but a lone "/" is kept: "/opt/app//" becomes "/opt/app". A changed
// path forces the texts to load again; the same path keeps the texts already loaded.
KV_EXPORT int Init(const char* appName, const char* installPath) {
  TState& state = State();
  std::lock_guard<std::mutex> lock(state.Mutex);
  state.AppName = appName != nullptr ? appName : "";
  std::string path = installPath != nullptr ? installPath : "";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path != state.InstallPath) state.Loaded = false;
  state.InstallPath = path;
  return EnsureTexts(state) ? kOk : kFailed;
}

KV_EXPORT int GetString(const char* text, int length, int charset, int kind, unsigned char flag, char** block,
                        int* blockLength) {
  // Only message lookups are served. `charset` is passed on unchecked, unlike in GetVCLString.
  if (text == nullptr || kind != QL_LDB_KIND_MESSAGE) return kFailed;
  TState& state = State();
  std::lock_guard<std::mutex> lock(state.Mutex);
  if (!EnsureTexts(state)) return kFailed;
  std::string_view message = View(text, length);
  QLString words;
  if (!state.Texts.Message(message, charset, words)) return kFailed;
  // A nonzero flag puts the first 7 bytes of the key in front: the key "ABCDEFGHIJ" gives "ABCDEFG
  // " followed by the text.
  if (flag != 0) words = QLString(message.substr(0, 7)) + " " + words;
  return GiveBlock(words, block, blockLength);
}

KV_EXPORT int GetVCLString(const char* formName, int charset, char** block, int* length) {
  if (formName == nullptr || !IsCharset(charset)) return kFailed;
  TState& state = State();
  std::lock_guard<std::mutex> lock(state.Mutex);
  if (!EnsureTexts(state)) return kFailed;
  return GiveBlock(state.Texts.WindowTexts(formName, charset).ToString(), block, length);
}

KV_EXPORT int GetMappedString(const char* text, int length, int charset, char** block, int* blockLength) {
  if (text == nullptr) return kFailed;
  std::string_view gbk = View(text, length);
  // Code page 936 hands the input back unchanged, without the lock or any loaded texts.
  if (charset == 936) return GiveBlock(std::string(gbk), block, blockLength);
  TState& state = State();
  std::lock_guard<std::mutex> lock(state.Mutex);
  if (!EnsureTexts(state)) return kFailed;
  QLString mapped;
  if (!state.Texts.Mapped(gbk, charset, mapped)) return kFailed;
  return GiveBlock(mapped, block, blockLength);
}

// Big5 has no simplified characters: the operator reads the server's and
// the windows' simplified texts in their traditional forms.
KV_EXPORT int GB2Big5(const char* text, int length, char** block, int* blockLength) {
  std::string out;
  std::string error;
  // Unlike Big52GB, which is a plain code page conversion, this goes through a
  // simplified-to-traditional mapping.
  if (!GbkToTraditionalBig5(View(text, length), out, error)) return kFailed;
  return GiveBlock(out, block, blockLength);
}

KV_EXPORT int Big52GB(const char* text, int length, char** block, int* blockLength) {
  return Convert(text, length, block, blockLength, CodePage::Big5, CodePage::Gbk);
}

// This library keeps no field, interface or request definitions: every
// name is unknown.
KV_EXPORT int GetFieldDef(const char*, int, char**, int*) { return kFailed; }
KV_EXPORT int GetInterfaceDef(const char*, int, char**, int*) { return kFailed; }
KV_EXPORT int GetRequestDef(const char*, int, char**, int*) { return kFailed; }
KV_EXPORT int GetInterfaceFieldDef(const char*, int, char**, int*) { return kFailed; }
KV_EXPORT int GetRequestInterfaceDef(const char*, int, char**, int*) { return kFailed; }
KV_EXPORT int GetFieldTransformDef(const char*, int, char**, int*) { return kFailed; }

// The install path is copied under the lock, and the file is read after the lock is released, so a
// large image does not hold up other entries. Before Init the path is empty and the call fails.
KV_EXPORT int GetImage(const char* name, char** block, int* length) {
  if (name == nullptr || !IsPlainFileName(name)) return kFailed;
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(State().Mutex);
    folder = State().InstallPath;
  }
  if (folder.empty()) return kFailed;
  std::ifstream in(folder + "/Images/" + name, std::ios::binary);
  if (!in) return kFailed;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return GiveBlock(content, block, length);
}

// Reads the texts again, from `path` when given (it then stays the source
// until UnLoad), else from the configured place.
KV_EXPORT int UpdateResourceDB(const char* path) {
  TState& state = State();
  std::lock_guard<std::mutex> lock(state.Mutex);
  std::string error;
  TMessageTexts texts;
  // The texts load into a fresh object and are swapped in only on success, so a failed reload
  // keeps the old texts in use.
  std::string source = path != nullptr && *path != '\0' ? std::string(path) : TextsPath(state);
  if (!texts.Load(source, error)) {
    state.LoadError = error;
    return kFailed;
  }
  state.Texts = std::move(texts);
  state.Loaded = true;
  return kOk;
}

KV_EXPORT int GetLanguageName(int charset, char** block, int* length) {
  switch (charset) {
    case 936: return GiveBlock("简体中文", block, length);
    case 950: {
      std::string big5;
      // The name is kept as UTF-8 bytes and converted to Big5 on each call; if that conversion
      // fails, the entry fails.
      if (!ConvertCodePage("\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87", CodePage::Utf8, CodePage::Big5, big5))
        return kFailed;
      return GiveBlock(big5, block, length);
    }
    case 437: return GiveBlock("English", block, length);
    default: return kFailed;
  }
}

KV_EXPORT int SetCurrentLanguage(int charset) {
  // Invalid values are refused, and the earlier choice stays in force.
  if (!IsCharset(charset)) return kFailed;
  std::lock_guard<std::mutex> lock(State().Mutex);
  State().ChosenCharset = charset;
  return kOk;
}

// A fixed list; each code is followed by " ;" except the last.
KV_EXPORT int GetSupportedLanguages(char** block, int* length) { return GiveBlock("936 ;950 ;437", block, length); }

KV_EXPORT int GetCurrentCharset(int* charset) {
  if (charset == nullptr) return kFailed;
  std::lock_guard<std::mutex> lock(State().Mutex);
  int value = CurrentCharset(State());
  // On failure `*charset` is left untouched.
  if (value == 0) return kFailed;
  *charset = value;
  return kOk;
}

KV_EXPORT void FreeBuffer(char* block) { std::free(block); }

// Drops the texts and the language choice but keeps AppName and InstallPath, so the next text
// entry reloads from the same place.
KV_EXPORT int UnLoad() {
  TState& state = State();
  std::lock_guard<std::mutex> lock(state.Mutex);
  state.Texts = TMessageTexts();
  state.Loaded = false;
  state.ChosenCharset = 0;
  return kOk;
}

// No per-thread data is kept, so there is nothing to release.
KV_EXPORT int Thread_Exit() { return kOk; }

}  // extern "C"
