#include "module/ModuleObjects.h"

#include <memory>

#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"
#include "core/NeverDestroyed.h"
#include "core/TException.h"
#include "fileio/TFileManage.h"
#include "platform/BorrowedWindowSystem.h"
#include "session/CryptWrapper.h"
#include "session/DLLWrapper.h"
#include "session/LibraryHandles.h"
#include "session/ModuleGlobals.h"
#include "session/ModuleSettings.h"
#include "session/PrintWrapper.h"
#include "session/Session.h"
#include "session/SysCmdWrapper.h"
#include "session/SysProperty.h"

namespace {

// The owners. Held by an object that is never destroyed, so that no static
// destructor runs them out of order at process exit; the unload path
// releases them.
struct TModuleObjects {
  std::unique_ptr<TSysCmdWrapper> SysCmd;
  std::unique_ptr<TCryptWrapper> Crypt;
  std::unique_ptr<TDLLWrapper> Ldb;
  std::unique_ptr<TSysProperty> SysProperty;
  std::unique_ptr<TFileManage> FileManage;
  std::unique_ptr<TQLCom> QLCom;
  std::unique_ptr<TModuleSettings> Settings;
  // The host lent its window system (platform/BorrowedWindowSystem.h).
  bool BorrowedWindowSystem = false;
};

TModuleObjects& Objects() {
  static TNeverDestroyed<TModuleObjects> objects;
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
  void* excelHandle = GetLibraryHandle("Application.QLExcel");
  QLString appName = GetSessionValue("BaseInfo.AppName");

  o.Crypt = std::make_unique<TCryptWrapper>(cryptHandle, appName);
  g.Crypt = o.Crypt.get();

  o.Ldb = std::make_unique<TDLLWrapper>();
  o.Ldb->LoadDLLs(appName);
  g.Ldb = o.Ldb.get();

  o.SysProperty = std::make_unique<TSysProperty>(appName, cryptHandle);
  o.SysProperty->SetQuery([](const QLString& code, const QLString& section, const QLProperty& record) {
    QLIniPlus reply;
    CommQuery(code, section, record, reply);
    return reply;
  });
  g.SysProperty = o.SysProperty.get();
  o.SysProperty->Init();

  void* comHandle = GetLibraryHandle("Application.QLCom");
  // The file manager library reads spreadsheets through the spreadsheet
  // library; a library without its entries stops the initialisation.
  o.FileManage = std::make_unique<TFileManage>(GetLibraryHandle("Application.FileManage"), excelHandle);
  g.FileManage = o.FileManage.get();
  o.QLCom = std::make_unique<TQLCom>(comHandle, appName);
  g.QLCom = o.QLCom.get();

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
  Release(o.QLCom, g.QLCom);
  ReleaseModulePrint();
  Release(o.FileManage, g.FileManage);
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
