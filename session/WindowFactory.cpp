/*
 * Keeps one map, for the whole process, from window class name to factory, guarded by one mutex,
 * so registrations made by static objects and lookups made later see the same entries.
 */
#include "session/WindowFactory.h"

#include <map>
#include <mutex>

namespace {

struct TFactories {
  std::mutex Mutex;
  std::map<QLString, TWindowFactoryFn, QLStringLess> ByName;
};

// Built on first use, so registrations from static objects of any
// translation unit find it ready.
TFactories& Factories() {
  static TFactories factories;
  return factories;
}

}  // namespace

void RegisterWindowClass(const QLString& className, TWindowFactoryFn factory) {
  std::lock_guard<std::mutex> lock(Factories().Mutex);
  Factories().ByName[className] = std::move(factory);
}

void UnregisterWindowClass(const QLString& className) {
  std::lock_guard<std::mutex> lock(Factories().Mutex);
  Factories().ByName.erase(className);
}

bool IsWindowClassRegistered(const QLString& className) {
  std::lock_guard<std::mutex> lock(Factories().Mutex);
  return Factories().ByName.count(className) != 0;
}

// The factory is copied out under the lock and called after the lock is released, so a constructor
// that registers or looks up a class does not wait on the same mutex.
std::unique_ptr<TWindowModel> CreateWindowOfClass(const QLString& className, const QLString& businessType) {
  TWindowFactoryFn factory;
  {
    std::lock_guard<std::mutex> lock(Factories().Mutex);
    auto it = Factories().ByName.find(className);
    if (it == Factories().ByName.end()) return nullptr;
    factory = it->second;
  }
  return factory(businessType);
}
