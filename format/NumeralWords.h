#pragma once

#include "core/QLString.h"

// The Chinese words of the amount and date forms. Every word exists twice, in
// GB and in Big5; the caller gets the set of the system code page, so one
// conversion never mixes the two.
struct NumeralWords {
  const char* minus;               // 负
  const char* capitalDigits[10];   // 零 壹 贰 ...
  const char* plainDigits[10];     // 零 一 二 ...
  // Place units 10, 100, 1000, 10^4, 10^8.
  const char* capitalUnits[5];     // 拾 佰 仟 万 亿
  const char* plainUnits[5];       // 十 百 千 万 亿
  const char* whole;               // 整: an amount without fraction
  const char* year;                // 年
  const char* month;               // 月
  const char* day;                 // 日
  const char* hour;                // 时
  const char* minute;              // 分
  const char* second;              // 秒
  const char* months;              // 个月: a number of months
};

enum PlaceUnit { kUnitTen = 0, kUnitHundred, kUnitThousand, kUnitTenThousand, kUnitHundredMillion };

// Units of one currency; nullptr where the currency has no such unit.
struct CurrencyUnitWords {
  const char* main;
  const char* tenth;
  const char* hundredth;
};

// The words of the current system code page (GB, or Big5 when IsSystemBig5).
const NumeralWords& CurrentNumeralWords();

// The units of the server's currency code ("10" or "" is Renminbi); an
// unknown code gets 元 and 分.
const CurrencyUnitWords& CurrencyUnitsOf(const QLString& currencyCode);
