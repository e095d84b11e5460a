#pragma once

#include "core/QLString.h"

// The words of a message code for the operator, from the resource library;
// the code itself when no library is loaded or it has no words for it.
QLString FileMessageWords(const QLString& code);
