#pragma once

#include <exception>

#include "core/QLString.h"

// The module's one exception. Its text is either a message code of seven
// characters ("BLCOM01"), optionally followed by two blanks, ";" and
// parameters separated by " ;", or a literal text; the display side turns a
// code into words.
class TException : public std::exception {
 public:
  explicit TException(QLString message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  QLString Message;
};
