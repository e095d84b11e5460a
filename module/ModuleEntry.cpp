/*
 * Implements the exported entry points in C++. It copies the menu into a host-supplied or newly
 * allocated buffer, forwards initialisation and the application handle, and turns a CallFunc text
 * into a window opened through the command table and the window factory.
 */
#include "module/ModuleEntry.h"

#include <cstdlib>
#include <cstring>

#include "module/CommandTable.h"
#include "module/MenuText.h"
#include "module/ModuleObjects.h"
#include "session/ModuleApplication.h"
#include "session/WindowFactory.h"

void ModuleGetConfig(char** text) {
  if (text == nullptr) return;
  std::string_view menu = MenuText();
  if (*text == nullptr) {
    // calloc zero-fills the block, so the byte after the copied menu is the terminating zero.
    char* block = static_cast<char*>(std::calloc(menu.size() + 1, 1));
    if (block == nullptr) return;
    *text = block;
  } else {
    // Clearing length + 1 bytes also writes the terminator that memcpy below does not copy.
    std::memset(*text, 0, menu.size() + 1);
  }
  std::memcpy(*text, menu.data(), menu.size());
}

int ModuleFreeBuffer(char* text) {
  // The text must be null or a block from the calloc in ModuleGetConfig. free of null does
  // nothing.
  std::free(text);
  return 0;
}

void ModuleInitModule(void* sysCmdHandle) { InitModuleObjects(sysCmdHandle); }

void ModuleSetAppHandle(void* hwnd) { ModuleApplication().SetHandle(hwnd); }

void ModuleCallFunc(const char* text) {
  if (text == nullptr) return;
  TWindowChoice choice;
  if (!ChooseWindow(CommandOfCallText(text), ModuleFlagIsSet, choice)) return;
  std::unique_ptr<TWindowModel> window = CreateWindowOfClass(choice.ClassName, choice.BusinessType);
  // The factory returns null for a class that is not part of the module, and then nothing opens.
  if (window != nullptr) ModuleApplication().OpenWindow(std::move(window));
}

void ModuleDetach() {
  // The handle is reset and every window is closed before ReleaseModuleObjects destroys the
  // objects held in Globals().
  ModuleApplication().SetHandle(nullptr);
  ModuleApplication().CloseAllWindows();
  ReleaseModuleObjects();
}
