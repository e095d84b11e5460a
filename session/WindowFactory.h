#pragma once

#include <functional>
#include <memory>

#include "core/Export.h"
#include "core/QLString.h"
#include "platform/WindowModel.h"

// Builds business windows by class name for CallFunc. Each window class
// registers itself where it is defined:
//
//   namespace {
//   const TWindowClassRegistration kRegistration("TPaymentFrm",
//       [](const QLString&) { return std::make_unique<TPaymentFrm>(); });
//   }
//
// A class nobody registered cannot be opened: CallFunc for its command does
// nothing. `businessType` is the text the command table gives the
// constructor ("201", "207"), empty for every other class.
using TWindowFactoryFn = std::function<std::unique_ptr<TWindowModel>(const QLString& businessType)>;

// A later registration of the same name replaces the earlier one.
void RegisterWindowClass(const QLString& className, TWindowFactoryFn factory);
void UnregisterWindowClass(const QLString& className);
// These two are exported for hosts that open a window by its class name
// (the scripted driver, screenshots); the caller owns the window.
bool IsWindowClassRegistered(const QLString& className);
// Null when the class is not registered; raises what the constructor raises.
KV_EXPORT std::unique_ptr<TWindowModel> CreateWindowOfClass(const QLString& className, const QLString& businessType);

struct TWindowClassRegistration {
  TWindowClassRegistration(const char* className, TWindowFactoryFn factory) {
    RegisterWindowClass(className, std::move(factory));
  }
};
