/*
 * Keeps a process-wide count of live holders for each name under one mutex; constructors raise the
 * count, destructors lower it, and Exists asks whether a name is present.
 */
#include "platform/NamedMutex.h"

#include <map>
#include <mutex>
#include <string>

#include "core/NeverDestroyed.h"

namespace {

struct TNames {
  std::mutex Mutex;
  // A name is erased when its count falls to zero, so being in the map alone means some object
  // still holds it.
  std::map<std::string, unsigned, std::less<>> Holders;
};

TNames& Names() {
  static TNeverDestroyed<TNames> names;  // workers may outlive static destruction
  return *names;
}

}  // namespace

TNamedMutex::TNamedMutex(const QLString& name) : name_(name) {
  TNames& n = Names();
  std::lock_guard<std::mutex> lock(n.Mutex);
  // operator[] inserts a zero count for a new name, so the first holder reads 0 and AlreadyExisted
  // is false.
  unsigned& holders = n.Holders[std::string(name_.data(), name_.size())];
  existed_ = holders > 0;
  ++holders;
}

TNamedMutex::~TNamedMutex() {
  TNames& n = Names();
  std::lock_guard<std::mutex> lock(n.Mutex);
  auto it = n.Holders.find(std::string(name_.data(), name_.size()));
  if (it != n.Holders.end() && --it->second == 0) n.Holders.erase(it);
}

bool TNamedMutex::Exists(const QLString& name) {
  TNames& n = Names();
  std::lock_guard<std::mutex> lock(n.Mutex);
  return n.Holders.count(std::string(name.data(), name.size())) != 0;
}
