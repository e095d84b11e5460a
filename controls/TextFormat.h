#pragma once

#include "core/QLString.h"

// What a typed input field holds. The order of the values is fixed: stored
// window definitions refer to them by number.
enum TTextType {
  ttAny,
  ttString,
  ttDigit,
  ttInteger,
  ttNumber,
  ttCurrency,
  ttAccountNo,
  ttInterestRate,
  ttDateTime,
  ttDate,
  ttTime,
  ttPassword,
  ttTelephone,
  ttMobilePhone,
  ttEmail,
  ttBankName,
  ttSwift,
  ttCltnbr,
};

// How a field that must not be empty is marked beside its caption.
enum TEmptyOption { epNone, epDisplayAsterisk, epLabelRed };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// The format of a typed field. Setting the field's type overwrites part of it
// with the type's defaults; a window may widen or narrow any value after that.
struct TTextFormat {
  int MaxLength = 0;  // bytes; 0 = no limit
  int MinLength = 0;  // bytes; checked by the window's panel check
  int IntLength = 0;  // most digits before the point; 0 = no limit
  int DecLength = 0;  // most digits after the point; 0 = no limit
  bool CanBeNegative = false;
  bool ContainsLetter = true;
  bool ContainsNumber = true;
  bool ContainsChinese = true;
  bool ContainsExtraChar = false;
  QLString ExtraChar;  // the further characters allowed, one byte each

  bool operator==(const TTextFormat&) const = default;
};
