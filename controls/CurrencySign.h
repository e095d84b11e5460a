#pragma once

#include "controls/LanguageType.h"
#include "core/QLString.h"

// The currencies a money field knows by name: the letter code a window sets
// (MoneyName "RMB"), the server's currency number that chooses the units of
// the amount in words, and the sign shown in front of those words in each
// language.
struct TCurrencySign {
  const char* code;    // "RMB", "USD" ...
  const char* number;  // the server's currency number: "10", "32" ...
  const char* gb;      // sign in GB text
  const char* big5;    // sign in Big5 text
  const char* ansi;    // sign in English
};

// Finds a currency by letter code (case-insensitive) or by server number;
// "" finds Renminbi. Null when unknown.
const TCurrencySign* FindCurrencySign(const QLString& moneyName);

// The sign of `currency` in `language`.
QLString CurrencySignText(const TCurrencySign& currency, TLanguageType language);
