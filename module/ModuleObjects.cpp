#include "module/ModuleObjects.h"

#include <memory>

#include "core/TException.h"
#include "module/CryptWrapper.h"
#include "module/DLLWrapper.h"
#include "module/LibraryHandles.h"
#include "module/ModuleGlobals.h"
#include "module/ModuleSettings.h"
#include "module/Session.h"
#include "module/SysCmdWrapper.h"
#include "module/SysProperty.h"
#include "platform/BorrowedWindowSystem.h"
#ifdef KV_HAVE_COMM
#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#endif
#ifdef KV_HAVE_FILEIO
#include "fileio/TFileManage.h"
#endif

namespace {

// The owners. Held by a leaked object so that no static destructor runs
// them out of order at process exit; the unload path releases them.
struct TModuleObjects {
  std::unique_ptr<TSysCmdWrapper> SysCmd;
  std::unique_ptr<TCryptWrapper> Crypt;
  std::unique_ptr<TDLLWrapper> Ldb;
  std::unique_ptr<TSysProperty> SysProperty;
#ifdef KV_HAVE_FILEIO
  std::unique_ptr<TFileManage> FileManage;
#endif
#ifdef KV_HAVE_COMM
  std::unique_ptr<TQLCom> QLCom;
#endif
  std::unique_ptr<TModuleSettings> Settings;
  // The host lent its window system (platform/BorrowedWindowSystem.h).
  bool BorrowedWindowSystem = false;
};

TModuleObjects& Objects() {
  static TModuleObjects* objects = new TModuleObjects;
  return *objects;
}

template <typename T>
void Release(std::unique_ptr<T>& owner, T*& global) {
  global = nullptr;
  owner.reset();
}

void Build(void* sysCmdHandle) {
  TModuleObjects& o = Objects();
  TModuleGlobals& g = Globals();

  o.SysCmd = std::make_unique<TSysCmdWrapper>(sysCmdHandle);
  o.SysCmd->Start(kModuleName);
  g.SysCmd = o.SysCmd.get();

  // A host that draws the module's windows itself lends its window system;
  // without one the module keeps its own headless one.
  if (void* hostSystem = o.SysCmd->GetHandle(kHostWindowSystemKey)) {
    SetWindowSystem(std::make_unique<TBorrowedWindowSystem>(*static_cast<TWindowSystem*>(hostSystem)));
    o.BorrowedWindowSystem = true;
  }

  void* cryptHandle = GetLibraryHandle("Application.QLCrypt");
#ifdef KV_HAVE_FILEIO
  void* excelHandle = GetLibraryHandle("Application.QLExcel");
#endif
  QLString appName = GetSessionValue("BaseInfo.AppName");

  o.Crypt = std::make_unique<TCryptWrapper>(cryptHandle, appName);
  g.Crypt = o.Crypt.get();

  o.Ldb = std::make_unique<TDLLWrapper>();
  o.Ldb->LoadDLLs(appName);
  g.Ldb = o.Ldb.get();

  o.SysProperty = std::make_unique<TSysProperty>(appName, cryptHandle);
#ifdef KV_HAVE_COMM
  o.SysProperty->SetQuery([](const QLString& code, const QLString& section, const QLProperty& record) {
    QLIniPlus reply;
    CommQuery(code, section, record, reply);
    return reply;
  });
#endif
  g.SysProperty = o.SysProperty.get();
  o.SysProperty->Init();

#ifdef KV_HAVE_COMM
  void* comHandle = GetLibraryHandle("Application.QLCom");
#endif
#ifdef KV_HAVE_FILEIO
  // The file manager library reads spreadsheets through the spreadsheet
  // library; a library without its entries stops the initialisation.
  o.FileManage = std::make_unique<TFileManage>(GetLibraryHandle("Application.FileManage"), excelHandle);
  g.FileManage = o.FileManage.get();
#endif
#ifdef KV_HAVE_COMM
  o.QLCom = std::make_unique<TQLCom>(comHandle, appName);
  g.QLCom = o.QLCom.get();
#endif

  o.Settings = std::make_unique<TModuleSettings>(appName);
  g.Settings = o.Settings.get();
}

}  // namespace

void InitModuleObjects(void* sysCmdHandle) {
  ReleaseModuleObjects();
  try {
    Build(sysCmdHandle);
  } catch (...) {
    ReleaseModuleObjects();
    throw;
  }
}

void ReleaseModuleObjects() {
  TModuleObjects& o = Objects();
  TModuleGlobals& g = Globals();
  Release(o.SysProperty, g.SysProperty);
#ifdef KV_HAVE_COMM
  Release(o.QLCom, g.QLCom);
#endif
#ifdef KV_HAVE_FILEIO
  Release(o.FileManage, g.FileManage);
#endif
  Release(o.Settings, g.Settings);
  Release(o.Ldb, g.Ldb);
  Release(o.Crypt, g.Crypt);
  Release(o.SysCmd, g.SysCmd);
  // The host's window system may be gone after the unload.
  if (o.BorrowedWindowSystem) {
    SetWindowSystem(nullptr);
    o.BorrowedWindowSystem = false;
  }
}
