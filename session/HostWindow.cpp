/*
 * Reaches the host's main window through the system command wrapper in the module globals, looking
 * up the handle registered as "MainForm.Handle" on every call, so each helper gives null or 0 when
 * none is there.
 */
#include "session/HostWindow.h"

#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"

void* MainFormHandle() {
  TSysCmdWrapper* sysCmd = Globals().SysCmd;
  return sysCmd != nullptr ? sysCmd->GetHandle("MainForm.Handle") : nullptr;
}

intptr_t SendHostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  TSysCmdWrapper* sysCmd = Globals().SysCmd;
  if (sysCmd == nullptr) return 0;
  void* mainForm = sysCmd->GetHandle("MainForm.Handle");
  if (mainForm == nullptr) return 0;
  return sysCmd->SendMessage(mainForm, message, wParam, lParam);
}

intptr_t SendHostText(unsigned message, uintptr_t wParam, const QLString& text) {
  return SendHostMessage(message, wParam, reinterpret_cast<intptr_t>(text.c_str()));
}
