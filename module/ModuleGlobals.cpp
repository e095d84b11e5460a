/*
 * Keeps the single process-wide TModuleGlobals, built on first use.
 */
#include "module/ModuleGlobals.h"

TModuleGlobals& Globals() {
  static TModuleGlobals globals;
  return globals;
}

#include "module/SysProperty.h"

TSysProperty* ModuleSysProperty() { return Globals().SysProperty; }
