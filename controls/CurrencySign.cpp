#include "controls/CurrencySign.h"

namespace {

// Where GB and Big5 have a symbol (￥, ￡) the sign is that symbol; the other
// currencies are signed with their letter code, which every font shows.
const TCurrencySign kCurrencies[] = {
    {"RMB", "10", "￥", "\xA2\x44", "RMB"},  // Big5 ￥
    {"HKD", "21", "HK$", "HK$", "HKD"},
    {"USD", "32", "US$", "US$", "USD"},
    {"EUR", "35", "EUR", "EUR", "EUR"},
    {"GBP", "43", "￡", "\xA2\x47", "GBP"},  // Big5 ￡
    {"JPY", "65", "J￥", "J\xA2\x44", "JPY"},  // Big5 J￥
    {"DKK", "85", "DKK", "DKK", "DKK"},
    {"CHF", "87", "CHF", "CHF", "CHF"},
    {"SEK", "88", "SEK", "SEK", "SEK"},
};

}  // namespace

const TCurrencySign* FindCurrencySign(const QLString& moneyName) {
  QLString name = moneyName.Trim().UpperCase();
  if (name.empty() || name == "CNY") name = "RMB";
  for (const TCurrencySign& c : kCurrencies) {
    if (name == c.code || name == c.number) return &c;
  }
  return nullptr;
}

QLString CurrencySignText(const TCurrencySign& currency, TLanguageType language) {
  switch (language) {
    case ltBIG:
      return currency.big5;
    case ltAnsi:
      return currency.ansi;
    case ltGB:
      break;
  }
  return currency.gb;
}
