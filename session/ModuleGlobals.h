#pragma once

// The module's process-wide objects. InitModule builds them in a fixed order
// and the unload path destroys them; in between every window reaches them
// through Globals(). The pointers here never own: ownership sits with the
// module's lifetime object (module/ModuleObjects.h). Each is null before it
// is built and after it is destroyed, so code must not keep a copy.
//
// Written only by InitModule and the unload path, on the host's thread;
// windows and the payee look-up worker only read.

class TSysCmdWrapper;
class TCryptWrapper;
class TSysProperty;
class TFileManage;
class TQLCom;
class TPrintWrapper;
class TModuleSettings;
class TDLLWrapper;

struct TModuleGlobals {
  TSysCmdWrapper* SysCmd = nullptr;     // system command library
  TCryptWrapper* Crypt = nullptr;       // crypto and property library
  TDLLWrapper* Ldb = nullptr;           // resource library
  TSysProperty* SysProperty = nullptr;  // system parameters and shared tables
  TFileManage* FileManage = nullptr;    // file manager library
  TQLCom* QLCom = nullptr;              // communication object
  TPrintWrapper* Print = nullptr;       // print library
  TModuleSettings* Settings = nullptr;  // number format and module strings
};

TModuleGlobals& Globals();
