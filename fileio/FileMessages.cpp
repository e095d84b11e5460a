/*
 * Turns a message code into operator text, falling back to the code itself.
 */
#include "fileio/FileMessages.h"

#include "comm/ResourceText.h"
#include "core/TException.h"

QLString FileMessageWords(const QLString& code) {
  try {
    return GetMessageText(code);
  } catch (const TException&) {
    return code;
  }
}
