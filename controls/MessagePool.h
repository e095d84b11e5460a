#pragma once

#include "core/QLString.h"

// The fixed texts of the module's own controls (validation messages, menu
// captions, status counts), each in English, simplified Chinese (GB) and
// traditional Chinese (Big5). Business messages are not here: they come from
// the resource library.
//
// `language` is a control's TLanguageType: 0 English, 1 GB, 2 Big5. A code
// the pool does not hold gives the empty text; a language outside 0..2 gives
// "unknown message code:" followed directly by the code. Texts holding "%d"
// are formatted by the caller. The tables are built on first use, from any
// thread, and live until the module is unloaded.
QLString GetMessage(const QLString& code, int language);

// The number of codes the pool holds.
int MessagePoolSize();
