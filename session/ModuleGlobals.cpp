/*
 * Owns the one globals record and reads its system property pointer.
 */
#include "session/ModuleGlobals.h"

TModuleGlobals& Globals() {
  static TModuleGlobals globals;
  return globals;
}

#include "session/SysProperty.h"

TSysProperty* ModuleSysProperty() { return Globals().SysProperty; }
