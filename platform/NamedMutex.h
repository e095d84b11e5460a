#pragma once

#include "core/QLString.h"

// A mutex known by its name within the process, in the manner of a named
// Windows mutex: whoever creates a name that is already held learns that it
// existed (AlreadyExisted), which is how two workers of the same window tell
// each other apart. The name is held while any object made for it lives;
// the last one to go frees it. Ownership is not taken: the object only
// marks the name.
class TNamedMutex {
 public:
  explicit TNamedMutex(const QLString& name);
  ~TNamedMutex();
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  const QLString& Name() const { return name_; }
  // True when another object held the name when this one was made.
  bool AlreadyExisted() const { return existed_; }

  // True while some object holds `name`.
  static bool Exists(const QLString& name);

 private:
  QLString name_;
  bool existed_ = false;
};
