/*
 * A host written in C: loads libKVPayment.so with dlopen, takes the menu,
 * registers the reference service libraries with the system command
 * library and initialises the module, as any host that keeps the contract
 * does. Arguments: the module, the system command, crypto, communication and
 * resource libraries. Exit status 0 when every check holds.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contracts/KVPayment.h"
#include "contracts/SysCmdContract.h"

static int failures = 0;

#define CHECK(condition)                                                  \
  do {                                                                    \
    if (!(condition)) {                                                   \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                         \
    }                                                                     \
  } while (0)

typedef void*(QL_STDCALL* EntryFn)(int);
typedef void(QL_STDCALL* GetConfigFn)(char**);
typedef int(QL_STDCALL* FreeBufferFn)(char*);
typedef int(QL_STDCALL* InitModuleFn)(void*);
typedef void(QL_STDCALL* SetAppHandleFn)(void*);
typedef void(QL_STDCALL* CallFuncFn)(const char*, uint32_t);

static void* Load(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    exit(2);
  }
  return handle;
}

static void* Ordinal(void* library, int ordinal) {
  EntryFn entry = (EntryFn)dlsym(library, "QLEntry");
  return entry != NULL ? entry(ordinal) : NULL;
}

/* The host's main window: counts the requests to load a library. */
static int loadRequests = 0;
static char lastRequested[64];

static intptr_t QL_STDCALL MainWindowProc(void* context, void* hwnd, unsigned message, uintptr_t wParam,
                                          intptr_t lParam) {
  (void)context;
  (void)hwnd;
  (void)wParam;
  if (message == 1335) {
    ++loadRequests;
    snprintf(lastRequested, sizeof lastRequested, "%s", (const char*)lParam);
  }
  return 0;
}

static char* SessionValue(void* sysc, const char* key) {
  char err[QL_ERROR_TEXT_SIZE] = {0};
  char* block = NULL;
  int length = 0;
  static char value[256];
  value[0] = '\0';
  if (((QLSysCmdGetValue)Ordinal(sysc, kSysCmdGetValue))(key, &block, &length, err) && block != NULL) {
    snprintf(value, sizeof value, "%.*s", length, block);
    ((QLSysCmdFreeBlock)Ordinal(sysc, kSysCmdFreeBlock))(block);
  }
  return value;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: %s MODULE SYSCMD CRYPT COM LDB EXCEL FILEMANAGE\n", argv[0]);
    return 2;
  }
  /* An installation whose resource library is the reference one. */
  char root[] = "/tmp/kvchost-XXXXXX";
  if (mkdtemp(root) == NULL) return 2;
  char path[512], registry[512];
  snprintf(path, sizeof path, "%s/Bin", root);
  mkdir(path, 0700);
  snprintf(path, sizeof path, "%s/Bin/libldb.so", root);
  char ldb[PATH_MAX];
  if (realpath(argv[5], ldb) == NULL || symlink(ldb, path) != 0) return 2;
  snprintf(registry, sizeof registry, "%s/registry.ini", root);
  FILE* file = fopen(registry, "w");
  if (file == NULL) return 2;
  fprintf(file, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application]\nInstallPath=%s\n", root);
  fclose(file);
  setenv("KV_REGISTRY", registry, 1);

  void* module = Load(argv[1]);
  GetConfigFn getConfig = (GetConfigFn)dlsym(module, "GetConfig");
  FreeBufferFn freeBuffer = (FreeBufferFn)dlsym(module, "FreeBuffer");
  InitModuleFn initModule = (InitModuleFn)dlsym(module, "InitModule");
  SetAppHandleFn setAppHandle = (SetAppHandleFn)dlsym(module, "SetAppHandle");
  CallFuncFn callFunc = (CallFuncFn)dlsym(module, "CallFunc");
  CHECK(getConfig && freeBuffer && initModule && setAppHandle && callFunc);
  if (failures) return 1;

  /* Only the exports (and the classes for hosts) are visible. */
  const char* internals[] = {"_Z7Globalsv", "_Z14ModuleCallFuncPKc", "_Z17InitModuleObjectsPv",
                             "_ZN14TSysCmdWrapperC1EPv", "_Z16GetLibraryHandleRK8QLString"};
  for (size_t i = 0; i < sizeof internals / sizeof internals[0]; ++i) CHECK(dlsym(module, internals[i]) == NULL);

  /* The menu: two new blocks, then the host's own buffer. */
  char* first = NULL;
  char* second = NULL;
  getConfig(&first);
  getConfig(&second);
  CHECK(first != NULL && second != NULL && first != second);
  CHECK(strlen(first) == 2198);
  CHECK(strcmp(first, second) == 0);
  CHECK(strncmp(first, "[ONLINE-MENU]\r\nMENU=", 20) == 0);
  CHECK(strstr(first, ";NAME=AP000036 ;COMMAND=19 ;STATUS=ENABLE\r\n") != NULL);
  char buffer[2300];
  memset(buffer, 'x', sizeof buffer);
  char* given = buffer;
  getConfig(&given);
  CHECK(given == buffer && strcmp(buffer, first) == 0 && buffer[2199] == 'x');
  CHECK(freeBuffer(first) == 0);
  CHECK(freeBuffer(second) == 0);
  CHECK(freeBuffer(NULL) == 0);

  /* The service libraries, registered as a host does. */
  void* sysc = Load(argv[2]);
  void* crypt = Load(argv[3]);
  void* com = Load(argv[4]);
  void* excel = Load(argv[6]);
  void* fileManage = Load(argv[7]);
  char err[QL_ERROR_TEXT_SIZE] = {0};
  QLSysCmdRegisterHandle registerHandle = (QLSysCmdRegisterHandle)Ordinal(sysc, kSysCmdRegisterHandle);
  QLSysCmdSetValue setValue = (QLSysCmdSetValue)Ordinal(sysc, kSysCmdSetValue);
  QLSysCmdHasValue hasValue = (QLSysCmdHasValue)Ordinal(sysc, kSysCmdHasValue);
  static int mainWindow;
  CHECK(registerHandle("Application.QLCrypt", crypt, err));
  CHECK(registerHandle("Application.QLCom", com, err));
  CHECK(registerHandle("Application.QLExcel", excel, err));
  CHECK(registerHandle("Application.FileManage", fileManage, err));
  CHECK(registerHandle("MainForm.Handle", &mainWindow, err));
  CHECK(((QLSysCmdRegisterWindowProc)Ordinal(sysc, kSysCmdRegisterWindowProc))(&mainWindow, MainWindowProc, NULL,
                                                                               err));
  CHECK(setValue("BaseInfo.AppName", "Counter", 7, err));

  CHECK(initModule(sysc) == 0);
  CHECK(!hasValue("KVPayment.InitError"));
  CHECK(loadRequests == 0);
  static int appWindow;
  setAppHandle(&appWindow);
  callFunc("COMMAND=29", 0);
  callFunc("COMMAND=NONE", 0);
  callFunc(NULL, 0);

  /* Without the crypto library: the host is asked to load it, then the
     module reports the library's message code. */
  CHECK(registerHandle("Application.QLCrypt", NULL, err));
  CHECK(initModule(sysc) != 0);
  CHECK(strcmp(SessionValue(sysc, "KVPayment.InitError"), "BLCPT01") == 0);
  CHECK(loadRequests == 1 && strcmp(lastRequested, "QLCrypt") == 0);

  /* Registered again, the module initialises and the failure is gone. */
  CHECK(registerHandle("Application.QLCrypt", crypt, err));
  CHECK(initModule(sysc) == 0);
  CHECK(!hasValue("KVPayment.InitError"));

  /* Unload: the module releases what it built while its libraries live. */
  CHECK(dlclose(module) == 0);
  dlclose(fileManage);
  dlclose(excel);
  dlclose(com);
  dlclose(crypt);
  dlclose(sysc);

  unlink(path);
  snprintf(path, sizeof path, "%s/Bin", root);
  rmdir(path);
  unlink(registry);
  rmdir(root);
  if (failures == 0) printf("C host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
