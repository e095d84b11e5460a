#pragma once

#include "contracts/LdbContract.h"
#include "core/QLString.h"
#include "platform/Library.h"

// Every entry of the resource library: its type and its name.
#define KV_LDB_ENTRIES(X)                        \
  X(QLLdbInit, Init)                             \
  X(QLLdbGetString, GetString)                   \
  X(QLLdbGetVCLString, GetVCLString)             \
  X(QLLdbGetMappedString, GetMappedString)       \
  X(QLLdbConvert, GB2Big5)                       \
  X(QLLdbConvert, Big52GB)                       \
  X(QLLdbGetDef, GetFieldDef)                    \
  X(QLLdbGetDef, GetInterfaceDef)                \
  X(QLLdbGetDef, GetRequestDef)                  \
  X(QLLdbGetDef, GetInterfaceFieldDef)           \
  X(QLLdbGetDef, GetRequestInterfaceDef)         \
  X(QLLdbGetDef, GetFieldTransformDef)           \
  X(QLLdbGetImage, GetImage)                     \
  X(QLLdbUpdateResourceDB, UpdateResourceDB)     \
  X(QLLdbGetLanguageName, GetLanguageName)       \
  X(QLLdbSetCurrentLanguage, SetCurrentLanguage) \
  X(QLLdbGetSupportedLanguages, GetSupportedLanguages) \
  X(QLLdbGetCurrentCharset, GetCurrentCharset)   \
  X(QLLdbFreeBuffer, FreeBuffer)                 \
  X(QLLdbUnLoad, UnLoad)                         \
  X(QLLdbThreadExit, Thread_Exit)

// The resource library, found through the registry: the value "InstallPath"
// of HKEY_LOCAL_MACHINE\SOFTWARE\QOR\<application>\Application, and the file
// "Bin/libldb.so" below it. The module owns this load (unlike the libraries
// the host registers) and frees it with the wrapper.
class TDLLWrapper {
 public:
  TDLLWrapper() = default;
  ~TDLLWrapper();
  TDLLWrapper(const TDLLWrapper&) = delete;
  TDLLWrapper& operator=(const TDLLWrapper&) = delete;

  // Locates, loads and resolves every entry. Raises TException:
  // "appName is NULL at TDLLWrapper::LoadDLLs." for an empty name,
  // "can't read registry at TDLLWrapper::LoadDLLs." when the key or value is
  // absent, "registry is not valid at TDLLWrapper::LoadDLLs." for an empty
  // install path, "Load library for LDB failed." when the file does not
  // load, "Get procaddress failed for: NAME in LDB." for a missing entry.
  // On failure nothing stays loaded. A loaded library is readied for the
  // application and its installation (entry Init).
  void LoadDLLs(const QLString& appName);
  // Loads the library file directly (tests, hosts with their own layout).
  void LoadFile(const QLString& path);
  bool IsLoaded() const { return library_.IsOpen(); }
  // The library file below an installation path.
  static QLString LibraryPath(const QLString& installPath);

#define KV_LDB_ENTRY_MEMBER(type, name) type name = nullptr;
  KV_LDB_ENTRIES(KV_LDB_ENTRY_MEMBER)
#undef KV_LDB_ENTRY_MEMBER

 private:
  void Resolve();
  void Reset();
  QLLibrary library_;
};

// The module's calls into the resource library, one per entry, through the
// wrapper in Globals().Ldb. Each raises TException("Load library for LDB
// failed.") when no resource library is loaded, and otherwise returns the
// entry's own result.
int LDBInit(const char* appName, const char* installPath);
int LDBGetString(const char* text, int length, int charset, int kind, unsigned char flag, char** block,
                 int* blockLength);
int LDBGetVCLString(const char* formName, int charset, char** block, int* length);
int LDBGetMappedString(const char* text, int length, int charset, char** block, int* blockLength);
int LDBGB2Big5(const char* text, int length, char** block, int* blockLength);
int LDBBig52GB(const char* text, int length, char** block, int* blockLength);
int LDBGetFieldDef(const char* name, int charset, char** block, int* length);
int LDBGetInterfaceDef(const char* name, int charset, char** block, int* length);
int LDBGetRequestDef(const char* name, int charset, char** block, int* length);
int LDBGetInterfaceFieldDef(const char* name, int charset, char** block, int* length);
int LDBGetRequestInterfaceDef(const char* name, int charset, char** block, int* length);
int LDBGetFieldTransformDef(const char* name, int charset, char** block, int* length);
int LDBGetImage(const char* name, char** block, int* length);
int LDBUpdateResourceDB(const char* path);
int LDBGetLanguageName(int charset, char** block, int* length);
int LDBSetCurrentLanguage(int charset);
int LDBGetSupportedLanguages(char** block, int* length);
int LDBGetCurrentCharset(int* charset);
void LDBFreeBuffer(char* block);
int LDBUnLoad();
int LDBThread_Exit();
