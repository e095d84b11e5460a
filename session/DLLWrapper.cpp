/*
 * Loads the resource library and binds its entries by name into the wrapper's function-pointer
 * members, then offers one free function per entry that forwards through the wrapper held in the
 * module globals. LoadDLLs finds the install path in the registry, builds the file path, loads the
 * file and calls the library's Init. LoadFile opens and resolves; Reset clears every pointer and
 * closes the library, so a failed load leaves nothing bound. The entry list macro drives both
 * resolving and clearing, so an entry added there is handled with the rest.
 */
#include "session/DLLWrapper.h"

#include "core/TException.h"
#include "platform/Registry.h"
#include "session/ModuleGlobals.h"

namespace {

// Windows spells the file "Bin\ldb.dll"; this platform keeps the folder and
// the library's name.
constexpr const char* kLdbFile = "Bin/libldb.so";

template <typename Fn>
void ResolveEntry(const QLLibrary& library, Fn& entry, const char* name) {
  entry = reinterpret_cast<Fn>(library.ProcByName(name));
  if (entry == nullptr) throw TException(QLString("Get procaddress failed for: ") + name + " in LDB.");
}

TDLLWrapper& Ldb() {
  TDLLWrapper* ldb = Globals().Ldb;
  // A wrapper that exists but failed to load counts the same as having none.
  if (ldb == nullptr || !ldb->IsLoaded()) throw TException("Load library for LDB failed.");
  return *ldb;
}

}  // namespace

TDLLWrapper::~TDLLWrapper() {
  // UnLoad is non-null only after a complete resolution, because Reset nulls every pointer when
  // resolving fails; the library is then closed.
  if (UnLoad != nullptr) UnLoad();
  Reset();
}

QLString TDLLWrapper::LibraryPath(const QLString& installPath) {
  QLString path = installPath;
  // Example: "/opt/app" and "/opt/app/" both give "/opt/app/Bin/libldb.so"; an empty path gives
  // the relative "Bin/libldb.so".
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kLdbFile;
}

void TDLLWrapper::LoadDLLs(const QLString& appName) {
  if (appName.empty()) throw TException("appName is NULL at TDLLWrapper::LoadDLLs.");
  QLString installPath;
  if (!ReadReg("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + appName + "\\Application", "InstallPath", installPath))
    throw TException("can't read registry at TDLLWrapper::LoadDLLs.");
  // A value made only of blanks counts as empty.
  if (installPath.Trim().empty()) throw TException("registry is not valid at TDLLWrapper::LoadDLLs.");
  LoadFile(LibraryPath(installPath));
  // The library finds its texts below the installation; without them it
  // still converts, so a failure here is not the module's to raise.
  Init(appName.c_str(), installPath.c_str());
}

void TDLLWrapper::LoadFile(const QLString& path) {
  // Any earlier load is dropped first, so a second call does not keep the old library or its
  // pointers.
  Reset();
  if (!library_.Open(path)) throw TException("Load library for LDB failed.");
  try {
    Resolve();
  } catch (...) {
    Reset();
    throw;
  }
}

void TDLLWrapper::Resolve() {
// The stringized member name is also the symbol looked up, so each member must carry the library's
// exported name. Resolving stops at the first missing entry.
#define KV_LDB_RESOLVE(type, name) ResolveEntry(library_, name, #name);
  KV_LDB_ENTRIES(KV_LDB_RESOLVE)
#undef KV_LDB_RESOLVE
}

void TDLLWrapper::Reset() {
#define KV_LDB_CLEAR(type, name) name = nullptr;
  KV_LDB_ENTRIES(KV_LDB_CLEAR)
#undef KV_LDB_CLEAR
  library_.Close();
}

// Each forwarder checks for a loaded library on every call, so a call made before loading raises
// an exception instead of calling through a null pointer.
int LDBInit(const char* appName, const char* installPath) { return Ldb().Init(appName, installPath); }
int LDBGetString(const char* text, int length, int charset, int kind, unsigned char flag, char** block,
                 int* blockLength) {
  return Ldb().GetString(text, length, charset, kind, flag, block, blockLength);
}
int LDBGetVCLString(const char* formName, int charset, char** block, int* length) {
  return Ldb().GetVCLString(formName, charset, block, length);
}
int LDBGetMappedString(const char* text, int length, int charset, char** block, int* blockLength) {
  return Ldb().GetMappedString(text, length, charset, block, blockLength);
}
int LDBGB2Big5(const char* text, int length, char** block, int* blockLength) {
  return Ldb().GB2Big5(text, length, block, blockLength);
}
int LDBBig52GB(const char* text, int length, char** block, int* blockLength) {
  return Ldb().Big52GB(text, length, block, blockLength);
}
int LDBGetFieldDef(const char* name, int charset, char** block, int* length) {
  return Ldb().GetFieldDef(name, charset, block, length);
}
int LDBGetInterfaceDef(const char* name, int charset, char** block, int* length) {
  return Ldb().GetInterfaceDef(name, charset, block, length);
}
int LDBGetRequestDef(const char* name, int charset, char** block, int* length) {
  return Ldb().GetRequestDef(name, charset, block, length);
}
int LDBGetInterfaceFieldDef(const char* name, int charset, char** block, int* length) {
  return Ldb().GetInterfaceFieldDef(name, charset, block, length);
}
int LDBGetRequestInterfaceDef(const char* name, int charset, char** block, int* length) {
  return Ldb().GetRequestInterfaceDef(name, charset, block, length);
}
int LDBGetFieldTransformDef(const char* name, int charset, char** block, int* length) {
  return Ldb().GetFieldTransformDef(name, charset, block, length);
}
int LDBGetImage(const char* name, char** block, int* length) { return Ldb().GetImage(name, block, length); }
int LDBUpdateResourceDB(const char* path) { return Ldb().UpdateResourceDB(path); }
int LDBGetLanguageName(int charset, char** block, int* length) {
  return Ldb().GetLanguageName(charset, block, length);
}
int LDBSetCurrentLanguage(int charset) { return Ldb().SetCurrentLanguage(charset); }
int LDBGetSupportedLanguages(char** block, int* length) { return Ldb().GetSupportedLanguages(block, length); }
int LDBGetCurrentCharset(int* charset) { return Ldb().GetCurrentCharset(charset); }
void LDBFreeBuffer(char* block) { Ldb().FreeBuffer(block); }
int LDBUnLoad() { return Ldb().UnLoad(); }
int LDBThread_Exit() { return Ldb().Thread_Exit(); }
