/*
 * Opens the module library and resolves its five entry points once in the constructor, throwing
 * when the file cannot be opened or any export is missing, so later calls never meet a null
 * pointer.
 */
#include "host/ModuleLoader.h"

template <typename Fn>
Fn TModuleLoader::Export(const char* name) {
  auto entry = reinterpret_cast<Fn>(library_.ProcByName(name));
  if (entry == nullptr) throw std::runtime_error(path_ + " does not export " + name + ": not a module of this contract");
  return entry;
}

TModuleLoader::TModuleLoader(const std::string& path) : path_(path) {
  if (!library_.Open(path)) throw std::runtime_error("cannot load the module: " + library_.Error());
  getConfig_ = Export<decltype(getConfig_)>("GetConfig");
  freeBuffer_ = Export<decltype(freeBuffer_)>("FreeBuffer");
  initModule_ = Export<decltype(initModule_)>("InitModule");
  setAppHandle_ = Export<decltype(setAppHandle_)>("SetAppHandle");
  callFunc_ = Export<decltype(callFunc_)>("CallFunc");
}

QLString TModuleLoader::Menu() const {
  char* text = nullptr;
  getConfig_(&text);
  QLString menu = text != nullptr ? QLString(text) : QLString();
  // The buffer goes back to the module's own FreeBuffer, even when it is null.
  freeBuffer_(text);
  return menu;
}

void TModuleLoader::OpenCommand(int command) const { CallFunc("COMMAND=" + QLString::FromInt(command)); }
