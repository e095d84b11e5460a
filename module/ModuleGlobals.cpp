#include "module/ModuleGlobals.h"

TModuleGlobals& Globals() {
  static TModuleGlobals globals;
  return globals;
}
